// PreviewFrame: the main window's preview pane ("playerFrame"). It shows one
// task at a time in a PlayerView, with play, pause and stop, a seek slider,
// the elapsed/total time, a volume button with a pop-up slider, a snapshot
// button that saves the current picture and a button that opens the
// snapshot folder.
//
// It opens no media itself: when it needs the current task's source it
// emits sendGetAvSouceSignal, and the main window (directly connected) opens
// the selected task's source on the pane's player before the emit returns.
//
// Three tasks are kept (none owned): the current task (shown and played),
// the selected task (the task list's selection; play requests start from
// it) and the last started task. The pane state is 0 playing, 1 paused,
// 2 stopped, 3 positioned (a seek succeeded while not playing).
//
// Threads: every slot runs in the GUI thread, with a 200 ms timer that
// refreshes the controls and stops at the task's end. The play-time tracker
// (Internal::PlayerTracker) reads the position every 42 ms in a thread of
// its own. The player calls the video callback (which draws through the
// view's driver into the view's display rectangle, both read from the view
// under its locks) and the audio callback (which scales the samples by the
// volume, an atomic value) in its own threads; the destructor closes the
// player before anything they use goes. The subtitle file the shown task
// burns into its output is painted on each picture by a subtitle painter
// that the video callback uses and the GUI thread loads, under one lock.
#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QReadWriteLock>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class MySliderWidget;
class PlayerView;
class QThread;
class RawFrameHolder;
class TaskItem;
class Ui_PreviewFrameClass;
namespace AVBased {
class IImageConverter;
class IImageDeinterlace;
class IPlayer;
class IRawVideoFrame;
class ISubtitlePainter;
}  // namespace AVBased
namespace Internal {
class PlayerTracker;
}

class PreviewFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QPixmap btnImage READ btnImage WRITE setBtnImage)
public:
    enum PaneState { PANE_PLAYING = 0, PANE_PAUSED = 1, PANE_STOPPED = 2, PANE_POSITIONED = 3 };

    explicit PreviewFrame(QWidget* parent = nullptr);
    ~PreviewFrame() override;

    // The view's player; null when the player library made none.
    AVBased::IPlayer* GetPlayer() const;
    PlayerView* GetView() const;
    // Stops, closes the player's source and resets the slider and label.
    void playerClose();
    // Lets go of item (and, with withChildren, of everything below it):
    // when the current task is among them the player is closed and the view
    // cleared; the selected and last started tasks are forgotten when they
    // lie there.
    void removeItem(TaskItem* item, bool withChildren);
    // As on_setPlayingItem, clearing the previous current task's mark.
    void SetCurPlayTask(TaskItem* item);
    TaskItem* GetCurPlayTask() const { return m_pCurPlayTask; }
    TaskItem* GetSelectedTask() const { return m_pSelectedTask; }
    TaskItem* GetLastStartedTask() const { return m_pPreTask; }
    int GetPaneState() const { return m_nPaneState; }

    // Snapshot format codes 0 TIFF, 1 PNG, 2 JPG (default), 3 BMP.
    void SetSnapshotFormat(int format) { m_nSnapshotFormat = format; }
    void SetSnapshotPath(const QString& path) { m_strSnapshotPath = path; }
    void SetSnapshotDeinterlace(bool on) { m_bSnapshotDeinterlace = on; }
    int GetSnapshotFormat() const { return m_nSnapshotFormat; }
    QString GetSnapshotPath() const { return m_strSnapshotPath; }
    bool GetSnapshotDeinterlace() const { return m_bSnapshotDeinterlace; }
    // The file suffix (with its dot) and the writer's format name of a
    // snapshot format code; both empty for an unknown code.
    static QString snapshotSuffix(int format);
    static QString snapshotFormatName(int format);
    // The file the next snapshot of a task named destName goes to in
    // folder: folder, destName, "_" and the next number of the counter the
    // whole process shares (from 1, skipping numbers whose file exists),
    // then the suffix. Advances the counter.
    static QString nextSnapshotPath(const QString& folder, const QString& destName, int format);
    // The last path a snapshot was written to (empty before the first).
    QString lastSnapshotPath() const { return m_strLastSnapshot; }

    // Volume in percent applied to the samples the player plays.
    int GetVolume() const { return m_nVolume.load(); }
    // Paints the subtitle file (.srt, .ssa, .ass) on the pictures shown, as
    // the conversion burns it in; an empty path paints none. False when the
    // file cannot be read (none is painted then).
    bool SetPreviewSubtitle(const QString& path);
    MySliderWidget* volumePopup() const { return m_pVolumePopup; }

    // Re-reads the controls from the player and pane state.
    void UpdateControls();
    // Pause and play for the main window.
    void PlayerPause();
    void PlayerPlay();
    // The main window was activated by event: the volume pop-up hides.
    void onWindowActivated(QEvent* event);
    void hideVolumePopup();

    QPixmap btnImage() const { return m_btnImage; }
    void setBtnImage(const QPixmap& picture) { m_btnImage = picture; }

signals:
    void sendGetAvSouceSignal();
    void sendPauseSignal();
    void sendStopSignal();
    void sendPlaySignal();
    void MakeNoise(QString name);

public slots:
    void forceRepaint();
    void on_deleteCurTaskItem(TaskItem* item);
    void on_setPlayingItem(TaskItem* item);
    void on_setNextItem(TaskItem* item);
    void on_setPreItem(TaskItem* item);
    void PlayerVolumeChanged(int volume);
    void on_playButton_clicked();
    void on_pauseButton_clicked();
    void on_stopButton_clicked();
    void on_captureButton_clicked();
    void on_openCaptureButton_clicked();
    void autoPlayOrPause();

private slots:
    void slot_sliderVolume_valueChanged(int value);
    void slot_btnVolumeControl_clicked();
    void on_btnVolume_clicked();
    void on_playerSlider_sliderMoved(int value);
    void on_playerSlider_valueChanged(int value);
    void slt_playerSlider_sliderReleased();
    void slt_playerSlider_sliderPressed();
    void slt_updatePlayTimeStr(quint64 position);
    void slt_updateSliderValue(quint64 position);
    void slt_startTimerAndOtherThread();
    void onTimeUpdate();
    void onTimeDetect();
    size_t getCurPlayerTimeRT();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static int videoCallback(void* user, AVBased::IRawVideoFrame* frame);
    static void audioCallback(void* user, int16_t* samples, int byteCount, int sampleRate,
                              int channels, int reserved);

    // Has the main window open the selected task's source when the player
    // does not already play it.
    void autoGetAVSouce();
    // Seeks to the slider's chosen place; see the source for the rules.
    void handleSeek();
    // The subtitle file task burns into its output, or none.
    void applyTaskSubtitle(TaskItem* task);
    // Draws frame, with the subtitle painted on it, through the view's
    // driver; the subtitle lock is held.
    int drawPicture(AVBased::IRawVideoFrame* frame);
    // Writes the pane state and marks the controls for the next refresh.
    void setPaneState(int state);
    void resetSliderAndLabel();
    // Whether a press on watched (an application-wide filter sees every
    // press while the volume pop-up shows) lands outside the pop-up and its
    // button.
    bool isOutsideVolumePopup(QObject* watched) const;
    // The snapshot of the current picture; false when no file was written,
    // with the reason in *reason (left empty when no picture is shown).
    bool takeSnapshot(QString* reason);

    std::unique_ptr<Ui_PreviewFrameClass> ui;
    PlayerView* m_pView = nullptr;
    AVBased::IImageDeinterlace* m_pDeinterlace = nullptr;
    AVBased::IImageConverter* m_pImageConverter = nullptr;
    std::unique_ptr<RawFrameHolder> m_pFrameHolder;
    int m_nSnapshotFormat = 2;
    QString m_strSnapshotPath;
    bool m_bSnapshotDeinterlace = false;
    QString m_strLastSnapshot;
    int m_nChosenSliderValue = 0;
    bool m_bSeekToStart = true;
    bool m_bControlsDirty = false;
    std::atomic<int> m_nVolume{100};
    bool m_bSliderHeld = false;
    bool m_bSeekAllowed = false;
    Internal::PlayerTracker* m_pTracker = nullptr;
    QTimer* m_pTimer = nullptr;
    QReadWriteLock m_stateLock;
    MySliderWidget* m_pVolumePopup = nullptr;
    QPixmap m_btnImage;
    QList<QThread*> m_threads;
    std::mutex m_subtitleLock;  // the painter and whether a file is loaded
    AVBased::ISubtitlePainter* m_pSubtitlePainter = nullptr;
    bool m_bSubtitleLoaded = false;

    TaskItem* m_pCurPlayTask = nullptr;
    TaskItem* m_pSelectedTask = nullptr;
    TaskItem* m_pPreTask = nullptr;
    int m_nPaneState = PANE_STOPPED;
};
