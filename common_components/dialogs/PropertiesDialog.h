// PropertiesDialog: what a media-file task holds, and the choice of the
// movie and of that movie's video and audio streams the task uses. It shows
// the source file, one entry per movie and per stream, and for the chosen
// video and audio stream their format, size or sampling, frame rate or
// channels, bit rate and the task's duration. OK writes the three choices
// into the task; Cancel after a change asks whether to save them.
//
// One instance for the whole run, hidden between uses. setTaskItem binds a
// task (not owned; it must outlive the binding) until OK or Cancel; without
// a task every field is empty and OK only closes. Cancel, Escape and the
// title bar's close run the same steps. The form keeps its size. Owned by
// the main window (Qt parent). GUI thread only.
#pragma once

#include <memory>

#include "MyWidget.h"

class Ui_PropertiesDialogClass;
class VideoItem;

class PropertiesDialog : public MyWidget {
    Q_OBJECT
public:
    explicit PropertiesDialog(QWidget* parent);
    ~PropertiesDialog() override;

    // Binds task, takes its current movie, video and audio stream and fills
    // the dialog with them. Null unbinds and empties the dialog.
    void setTaskItem(VideoItem* task);
    VideoItem* taskItem() const { return m_pTask; }

    // Fills every field for the movie at position movie of the task and the
    // audio and video streams at those positions of the movie's audio and
    // video lists; -1 chooses none. A stream position the movie does not
    // have chooses its first stream.
    void fillProperties(int movie, int audio, int video);
    // Empties the file name, every detail field and the three lists.
    void clearProperties();
    // Limits both stream lists to n entries.
    void setStreamComboMaxCount(int n);
    // Whether a list shows another entry than the task had when bound.
    bool isSelectionChanged() const;
    void retranslate();

    // The texts of the detail fields ("%1kbps", or "%1mbps" above 100
    // Mbit/s, whole parts).
    static QString videoBitRateText(int bitsPerSecond);
    // "N/A" when the denominator is 0.
    static QString frameRateText(uint32_t numerator, uint32_t denominator);
    // "hh:mm:ss", as the task list shows lengths.
    static QString durationText(double seconds);

public slots:
    void reject() override;

protected:
    // Escape: reject().
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_cbbMovieID_activated(int index);
    void on_cbbaStreamID_activated(int index);
    void on_cbbvStreamID_activated(int index);

private:
    // The OK steps: the choices into the task, then unbind and close.
    void saveAndClose();
    void unbind();

    std::unique_ptr<Ui_PropertiesDialogClass> ui;
    VideoItem* m_pTask = nullptr;
    int m_nMovie = 0;
    int m_nVideo = 0;
    int m_nAudio = 0;
};
