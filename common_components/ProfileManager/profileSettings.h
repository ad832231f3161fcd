// frmProfileSettings: the Profile Settings dialog, in which the user adjusts
// the output profile of the selected task: the video and audio parameters
// within their limits, the 3D settings of a 3D profile, and, beside them, a
// table comparing the task's source with what the profile will make of it.
// The dialog can switch to another profile through the shared chooser, save
// the settings as a new custom profile (Save As), delete a custom profile,
// reset the parameters to the profile's defaults and step to the previous or
// next task.
//
// The main window creates one dialog and reuses it. For each opening it
// fills a task descriptor (ProfileTask: a clone of the current profile and
// a description of the selected task), binds the dialog with
// setProfileTask and shows it modally; when the dialog finishes, whatever
// its result, the descriptor's profile is the new current profile.
//   - The editors show and edit the task's own profile object (or the one
//     picked in the chooser or made by Save As); OK validates the editors,
//     writes them into that profile and hands it to the task. A changed
//     profile is also stored in the user's custom folder under its ID, so
//     that it shadows the installed file the next time it is chosen.
//   - Cancel gives the task back the profile it had when it was bound
//     (Reset included); a task whose custom profile was deleted gets the
//     profile it was made from, with that profile's own settings.
//   - A profile file that cannot be written is said so; the typed values
//     stay in the editors.
//
// Split over several files: binding, buttons and OK/Cancel here; the
// editors and their limits (profileSettings_editors.cpp), the 3D page
// (profileSettings_3d.cpp), the Video-for-Windows codec items
// (profileSettings_vfw.cpp) and the information table
// (profileSettings_info.cpp).
//
// Owned by the main window (Qt parent). GUI thread only.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <memory>

#include "MyWidget.h"
#include "profile_data.h"

class ProfileListFrame;
class ProfileNodeManager;
class ProfileTask;
class QComboBox;
class QPushButton;
class frmProfileSaveDialog;
namespace AVBased {
class IAVManager;
class IDeviceProfile;
class IProfile;
class IProfileChoices;
}  // namespace AVBased
namespace Ui {
class frmProfileSettings;
}

// A Video-for-Windows codec offered as a video codec item.
struct VfwCodecRecord {
    enum Flag { HasAbout = 0x1, HasConfigure = 0x4 };
    int flags = 0;
    QString displayName;
    QString codecName;
};

class frmProfileSettings : public MyWidget {
    Q_OBJECT
    Q_PROPERTY(QString IconNameList READ iconNameList WRITE setIconNameList)
public:
    // Bits of fillCombo's flags.
    enum FillFlag { fcChannels = 0x2, fcFreeEntry = 0x4, fcBitrate = 0x8, fc3DMode = 0x10 };

    explicit frmProfileSettings(QWidget* parent);
    ~frmProfileSettings() override;

    // Makes panel the pop-up of the dialog's pop button and takes its picks
    // while the dialog shows; not owned.
    void setProfileListFrame(ProfileListFrame* panel);
    void setNodeManager(ProfileNodeManager* manager) { m_pNodeManager = manager; }
    ProfileNodeManager* nodeManager() const { return m_pNodeManager; }
    void setAVManager(AVBased::IAVManager* manager) { m_pAVManager = manager; }
    // Given to every combo the dialog fills.
    void setComboStyleSheet(const QString& styleSheet) { m_strComboStyleSheet = styleSheet; }
    QString comboStyleSheet() const { return m_strComboStyleSheet; }
    // The OK button of the button box "btnBox".
    QPushButton* okButton() const;

    // Binds the dialog to task (not owned) and shows its profile: clears
    // the task's changed flag and keeps a copy of its profile for Cancel
    // and change detection. Throws CBaseException (ERR_UNEXPECTED, or
    // ERR_STD_EXCEPTION) when the profile cannot be shown.
    void setProfileTask(ProfileTask* task);
    ProfileTask* profileTask() const { return m_pBoundTask; }

    // Fills every editor from profile, which becomes the shown profile.
    // Throws CBaseException as setProfileTask.
    void showProfile(AVBased::IProfile* profile);
    AVBased::IProfile* shownProfile() const { return m_pShownProfile; }

    // Validates the editors and writes them into profile. With ask, a value
    // out of its limits asks (OK: keep editing, false; Cancel: the profile's
    // value) and a broken channel rule refuses (false); without ask nothing
    // is shown, values out of their limits keep the profile's and the
    // channel rules are not enforced. Throws CBaseException as
    // setProfileTask.
    bool applyToProfile(AVBased::IProfile* profile, bool ask);
    // Writes each parameter's default choice into profile.
    void resetToDefaults(AVBased::IProfile* profile);
    // Whether profile's counted parameters differ from reference's (null:
    // from profile's own defaults).
    bool isProfileChanged(AVBased::IProfile* profile, AVBased::IProfile* reference);
    // Fills combo from choices (values and default), showing current.
    // Throws CBaseException ERR_BAD_POINTER for null choices.
    void fillCombo(AVBased::IProfileChoices* choices, QComboBox* combo, QVariant current,
                   int flags);
    // Rebuilds the information table.
    void updateTaskInfo();
    // 0 reads the codec's state, 1 writes it, 2 opens its configuration,
    // 3 its About box; nothing without a codec item.
    void vfwCodecAction(int action);

    // The skin's six 3D pictures, "|"-separated; reading gives "".
    QString iconNameList() const { return QString(); }
    void setIconNameList(const QString& names);
    // Shows the 3D picture of mode and full; any other mode changes nothing.
    void showModePicture(int mode, int full);

    // A modal warning with buttons; true when closed with OK.
    static bool showWarning(QWidget* parent, const QString& title, const QString& text,
                            int buttons);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

public slots:
    void reject() override;

private slots:
    void slt_rbtn3Dclicked();
    void on_cmb3DType_currentIndexChanged(int index);
    void on_sld3DDepth_valueChanged(int value);
    void _selectLnkData(LnkData& link);
    void _box_accept();
    void _box_reject();
    void cbb_editTextChanged(QString text);
    void cbb_currentIndexChanged(int index);
    void cbbVCodec_currentIndexChanged(int index);
    void cbbFilter_currentIndexChanged(int index);
    void on_btnSaveAs_clicked();
    void on_btnReset_clicked();
    void on_btnDelete_clicked();
    void on_btnPrevTask_clicked();
    void on_btnNextTask_clicked();
    void btnVFWAbout_clicked();
    void btnVFWConfig_clicked();

private:
    // The form's texts and the parameter tooltips.
    void retranslateUi();
    void applyParameterTooltips();
    // The steps of showProfile and applyToProfile, without the conversion
    // of exceptions.
    void showProfileSteps(AVBased::IProfile* profile);
    bool applySteps(AVBased::IProfile* profile, bool ask);
    void fillAudioEditors(AVBased::IProfile* profile);
    void fillVideoEditors(AVBased::IProfile* profile);
    // False when the profile has no options object (it cannot be shown).
    bool fill3DEditors(AVBased::IProfile* profile);
    void clearAudioEditors();
    void clearVideoEditors();
    void apply3D(AVBased::IProfile* profile);
    // The video codec and FourCC to write (VFW codec items included).
    void videoCodecTexts(AVBased::IProfile* profile, QString* codec, QString* fourcc);
    void offerVfwCodecs(AVBased::IProfile* profile);
    // The codec record of a video codec item; null for the profile's own
    // codec items.
    const VfwCodecRecord* vfwCodecOfItem(int index) const;
    // The codec and FourCC texts of the current codec item's record.
    void vfwCodecTexts(QString* codec, QString* fourcc) const;
    // The codec state into an AVI profile's options when a codec item is
    // current.
    void storeVfwState(AVBased::IProfile* profile);
    // The title of the dialog's message boxes.
    QString productName() const;
    // What a task using the deleted custom profile custom gets instead: the
    // profile it was made from as the library opens it, with its own
    // settings, or, when that cannot be opened, a copy of custom at its
    // default choices under the base ID. Owned by the caller.
    AVBased::IProfile* baseProfileOf(AVBased::IProfile* custom);
    // The message box of a failed load of the chooser's pick, with the
    // reason (when known) under its text.
    void showLoadError(const QString& reason = QString());
    // The message box of a profile file that could not be written; true
    // when the user goes on without it.
    bool askAfterSaveFailure(const QString& reason, bool canGoOn);
    // Frees what the dialog owns of the current opening and unbinds it.
    void releaseOpening();
    // Puts the task's profile back as it was bound, or as the last Reset or
    // Delete left it.
    void restoreTaskProfile();
    // What Cancel gives the task back from now on: its profile as it is.
    void keepForCancel();
    // The 3D picture at index; nothing for a missing one.
    void showPicture(int index);

    std::unique_ptr<Ui::frmProfileSettings> ui;
    ProfileNodeManager* m_pNodeManager = nullptr;
    AVBased::IProfile* m_pLoadedProfile = nullptr;
    AVBased::IProfile* m_pShownProfile = nullptr;
    ProfileListFrame* m_pListFrame = nullptr;
    ProfileTask* m_pBoundTask = nullptr;
    AVBased::IDeviceProfile* m_pDeviceProfile = nullptr;
    AVBased::IProfile* m_pWorkingCopy = nullptr;
    frmProfileSaveDialog* m_pSaveDialog = nullptr;
    AVBased::IProfile* m_pSnapshot = nullptr;
    // The task's profile as Cancel leaves it: as bound, or as the last Reset
    // or Delete made it (values an OK wrote before its file could not be
    // saved are not kept).
    AVBased::IProfile* m_pCancelPoint = nullptr;
    QList<QPixmap> m_modePictures;
    QString m_strComboStyleSheet;
    AVBased::IAVManager* m_pAVManager = nullptr;
    bool m_bVfwEnabled = false;
    QString m_strVfwState;
    QList<VfwCodecRecord*> m_vfwCodecs;
};
