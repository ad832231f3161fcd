// frmProfileSettings: the Profile Settings dialog, in which the user adjusts
// the output profile of the selected task. So far it is the window the main
// window creates at start-up and hands the node manager, the chooser panel
// and the AV manager; it has its pop button ("framePop") and its OK and
// Cancel buttons, while its parameter editors, its information panel and its
// Save As, Reset and Delete handling are not built yet.
//
// Created by the main window (Qt parent), deleted by its Release. GUI thread
// only.
#pragma once

#include <QString>

#include "MyWidget.h"
#include "profile_data.h"

class ProfileListFrame;
class ProfileNodeManager;
class ProfilePopFrame;
class ProfileTask;
class QDialogButtonBox;
class QPushButton;
namespace AVBased {
class IAVManager;
}

class frmProfileSettings : public MyWidget {
    Q_OBJECT
    Q_PROPERTY(QString IconNameList READ iconNameList WRITE setIconNameList)
public:
    explicit frmProfileSettings(QWidget* parent);
    ~frmProfileSettings() override;

    // Makes panel the pop-up of the dialog's pop button and listens to its
    // choices; not owned.
    void setProfileListFrame(ProfileListFrame* panel);
    void setNodeManager(ProfileNodeManager* manager) { m_pNodeManager = manager; }
    void setAVManager(AVBased::IAVManager* manager) { m_pAVManager = manager; }
    void setComboStyleSheet(const QString& styleSheet) { m_strComboStyleSheet = styleSheet; }
    QString comboStyleSheet() const { return m_strComboStyleSheet; }
    // The OK button of the button box "btnBox".
    QPushButton* okButton() const;
    // Binds the dialog to task (not owned).
    void setProfileTask(ProfileTask* task) { m_pBoundTask = task; }

    // The skin's six 3D pictures, "|"-separated; reading gives "".
    QString iconNameList() const { return QString(); }
    void setIconNameList(const QString& names) { m_strIconNames = names; }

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
    ProfileNodeManager* m_pNodeManager = nullptr;
    ProfileListFrame* m_pListFrame = nullptr;
    ProfileTask* m_pBoundTask = nullptr;
    AVBased::IAVManager* m_pAVManager = nullptr;
    QString m_strComboStyleSheet;
    QString m_strIconNames;
    ProfilePopFrame* m_pPopFrame;
    QDialogButtonBox* m_pButtonBox;
};
