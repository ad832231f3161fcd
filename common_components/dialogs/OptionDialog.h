// OptionDialog: the options window: what to do when an output file exists,
// where and how preview snapshots are saved, how updates are looked for,
// whether the media libraries may use the graphics card, and how many
// processor cores and simultaneous conversions a conversion may use.
//
// The dialog keeps no settings store of its own: the main window pushes the
// stored values in through the setters at start-up, reads them back through
// the getters when the user presses OK, and writes them to the per-user
// settings when it shuts down. The only values the dialog writes itself
// are the two GPU switches of the application settings (on OK). Between
// openings the widgets hold the last accepted (or restored) values; the
// conversion reads the file-exists rule from them (getNameFileMode).
//
// Each opening: the main window shows it modally and calls
// saveCurrentOptions, which remembers the values Cancel puts back
// (restoreCurrentOptions, called by the main window on rejected()).
//
// Owned by the main window (Qt parent), hidden rather than closed between
// uses. GUI thread only. Nothing throws; an unusable snapshot folder chosen
// with Browse is refused with a message box and the shown folder stays.
#pragma once

#include <QString>

#include "MyWidget.h"

class QListWidgetItem;
class QPushButton;
class Ui_MyOptionDialogClass;

class OptionDialog : public MyWidget {
    Q_OBJECT
public:
    // Pages in list order (setCurrentPage).
    enum Page { PAGE_GENERAL = 0, PAGE_SNAPSHOT = 1, PAGE_ACCELERATION = 2, PAGE_CONVERSION = 3 };
    // File-exists rules (getNameFileMode).
    enum NameFileMode { NAME_RENAME = 0, NAME_OVERWRITE = 1, NAME_SKIP = 2 };

    explicit OptionDialog(QWidget* parent);
    ~OptionDialog() override;

    // 0 rename with "(n)", 1 overwrite, 2 skip; 0 when no button is
    // checked. The setter ignores other values.
    int getNameFileMode() const;
    void setNameFileMode(int mode);
    // Snapshot format codes 0 TIFF, 1 PNG, 2 JPG, 3 BMP (the list shows JPG,
    // PNG, TIFF, BMP). The getter remembers the code it returns (2 when
    // nothing is selected); the setter remembers the code, then selects it
    // (other codes leave the list alone).
    int getSnapFormat();
    void setSnapFormat(int format);
    // The shown snapshot folder; the setter also remembers it for Cancel.
    QString getSnapSavePath() const;
    void setSnapSavePath(const QString& path);
    bool getSnapDeinterlace() const;
    void setSnapDeinterlace(bool on);
    // mode: 0 automatic, 1 manual, 2 every *days days. The getter leaves
    // *mode alone when no button is checked; either pointer may be null. The
    // setter (null mode: no button touched) does not touch the remembered
    // values.
    void getUpdateActMode(int* mode, int* days) const;
    void setUpdateActMode(const int* mode, int days);
    // mode: 0 all cores (count = processor count), 1 the least (count 1),
    // 2 custom (count from the list). The getter remembers and writes both;
    // either pointer may be null. The setter remembers both and selects
    // them; a count outside 1 .. processor count selects the nearest entry,
    // a mode outside 0 .. 2 chooses all cores.
    void getCPUUseMode(int* mode, unsigned* count);
    void setCPUUseMode(int mode, int count);
    // 1 .. 4 simultaneous conversions; the getter remembers, the setter
    // remembers and selects (out-of-range counts select the nearest).
    int getProcessCount();
    void setProcessCount(int count);

    // The pages stay in the stack (rows and pages stay aligned); their list
    // rows and widgets are hidden.
    void RemoveSnapshotPage();
    void RemoveConversionPage();
    void setCurrentPage(int page);
    void setStackIndex(int index);
    // Shows or hides the " Update Setting " group and enables or disables it.
    void setUpdateSettingVisible(bool visible, bool enabled);
    void setProcessGroupVisible(bool visible);
    void setCPUGroupVisible(bool visible);
    // Whether folder exists as a folder and a file can be created in it.
    static bool isWritableFolder(const QString& folder);

    // Remembers what Cancel puts back and sets the GPU boxes from the
    // application settings and the machine's capabilities.
    void saveCurrentOptions();
    // Puts back the values remembered by saveCurrentOptions and the setters.
    void restoreCurrentOptions();

    // A folder chosen with Browse: made when missing, then shown when it is
    // writable. False, with a message box and the shown folder kept,
    // otherwise; an empty folder (the chooser was cancelled) changes
    // nothing and answers false.
    bool takeChosenSnapFolder(const QString& folder);

public slots:
    void RemoveDecoderPage();
    // Remembers the shown snapshot folder, stores the GPU switches (a
    // disabled box counts as off) and closes as accepted.
    void accept() override;

private slots:
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);
    void on_browseButton_clicked();
    void on_rbtnAutoUpdate_clicked(bool checked);
    void on_rbtnManualUpdate_clicked(bool checked);
    void on_rbtnUpdateDay_clicked(bool checked);
    void on_rbAllCores_clicked(bool checked);
    void on_rbLeastCores_clicked(bool checked);
    void on_rbCustomCores_clicked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateLearnMoreLink();
    void removePage(QWidget* page);
    void showFolderMessage(const QString& text);
    static int processorCount();

    int m_nNameFileMode = NAME_RENAME;
    int m_nSnapFormat = 2;
    QString m_strSnapSavePath;
    int m_nUpdateMode = 2;
    int m_nUpdateDays = 7;
    int m_nCPUUseMode = 0;
    unsigned m_nCPUCount = 1;
    int m_nProcessCount = 4;
    bool m_bSnapDeinterlace = false;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    // The generated form, owned; its widgets belong to the content widget.
    Ui_MyOptionDialogClass* ui;
};
