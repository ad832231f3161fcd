// The editor's Image/Video Watermark page: the switch, the picture or video
// file with its Browse button, and the left, top, width and height, each a
// slider with a line edit kept in step (width and height never below 64).
// The page takes a task's values (SetImgWatermark) and reads them back
// (GetImgWatermark). The output preview's drags reach the four values
// through the fields' slider slots.
//
// A chosen name that is no file, or a file the file check refuses (a
// damaged picture, a text file), is refused with a message and the field
// keeps its file. A task's file that the check refuses (moved, damaged
// since it was chosen) is kept; the run log names it and why. GUI thread
// only.
#pragma once

#include <QWidget>
#include <functional>

#include "WatermarkSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class SliderField;

class ImageWatermarkPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumSize = 64;

    // Why a file cannot be a watermark, "" when it can.
    using FileCheck = std::function<QString(const QString& path)>;
    // The watermark file the current task holds, "" when none.
    using TaskFile = std::function<QString()>;

    explicit ImageWatermarkPage(QWidget* parent = nullptr);

    // The folder Browse starts in when the task holds no watermark file.
    void SetPicturesFolder(const QString& folder) { m_strPicturesFolder = folder; }
    // Where the page asks for the current task's watermark file.
    void SetTaskFile(TaskFile taskFile) { m_taskFile = std::move(taskFile); }
    // Checks every chosen file (none: every file is taken).
    void SetFileCheck(FileCheck check) { m_check = std::move(check); }
    // The source picture's size: the validators' ranges.
    void SetSourceSize(int width, int height);
    // Fills the page with a task's values; the sliders range over the
    // source picture (width x height).
    void SetImgWatermark(const ImageWatermarkSettings& settings, int width, int height);
    ImageWatermarkSettings GetImgWatermark() const;

    // The folder Browse starts in: the folder of the task's watermark file,
    // else the pictures folder.
    QString browseFolder() const;
    // Takes a name the file dialog gave back: a file that passes the check
    // goes into the path field; anything else is refused with the invalid
    // picture message (window-modal). An empty name changes nothing. True
    // when the field took the name.
    bool takeChosenFile(const QString& name);

    SliderField* leftField() const { return m_pLeft; }
    SliderField* topField() const { return m_pTop; }
    SliderField* widthField() const { return m_pWidth; }
    SliderField* heightField() const { return m_pHeight; }

    void retranslateUi();

signals:
    void imgWatermarkApplyToAll();
    // The check box turned the watermark on or off (the editor's marker).
    void enabledChanged(bool on);
    // Any value of the page changed.
    void settingsChanged();

private slots:
    void on_imgWatermarkEnableCheckBox_stateChanged(int state);
    void on_imgWatermarkBrowseButton_clicked();

private:
    void build();
    // Logs why the shown file cannot be drawn, when the check refuses it.
    void logShownFileProblem() const;

    QCheckBox* m_pCheck;
    QLineEdit* m_pPath;
    QToolButton* m_pBrowse;
    QLabel* m_pLabels[4];
    QLineEdit* m_pEdits[4];
    QSlider* m_pSliders[4];
    QToolButton* m_pApplyToAll;
    SliderField* m_pLeft;
    SliderField* m_pTop;
    SliderField* m_pWidth;
    SliderField* m_pHeight;
    QString m_strPicturesFolder;
    FileCheck m_check;
    TaskFile m_taskFile;
};
