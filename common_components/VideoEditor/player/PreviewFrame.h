// PreviewFrame: the main window's preview pane ("playerFrame"): the picture
// area above a control bar with the play and stop buttons, the position
// slider ("playerSlider") and the snapshot button. So far it is the pane's
// frame with its controls, which the main window enables, disables and
// wires; the player behind it is not built yet, so GetPlayer answers null
// and the controls do nothing.
//
// A child of the main window's form. GUI thread.
#pragma once

#include <QFrame>
#include <QString>

class QSlider;
class QToolButton;
class TaskItem;
namespace AVBased {
class IPlayer;
}

class PreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit PreviewFrame(QWidget* parent = nullptr);
    ~PreviewFrame() override;

    // The pane's player; null while none is open.
    AVBased::IPlayer* GetPlayer() const { return nullptr; }
    void playerClose();
    // Stops and forgets the playing item when it is item or lies below it.
    void removeItem(TaskItem* item, bool withChildren);
    void SetCurPlayTask(TaskItem* item) { m_pCurPlayTask = item; }
    TaskItem* GetCurPlayTask() const { return m_pCurPlayTask; }
    // 0 TIFF, 1 PNG, 2 JPG, 3 BMP.
    void SetSnapshotFormat(int format) { m_nSnapshotFormat = format; }
    void SetSnapshotPath(const QString& path) { m_strSnapshotPath = path; }
    void SetSnapshotDeinterlace(bool on) { m_bSnapshotDeinterlace = on; }
    int GetSnapshotFormat() const { return m_nSnapshotFormat; }
    QString GetSnapshotPath() const { return m_strSnapshotPath; }
    bool GetSnapshotDeinterlace() const { return m_bSnapshotDeinterlace; }

signals:
    void sendGetAvSouceSignal();
    void sendStopSignal();
    void sendPauseSignal();
    void sendPlaySignal();
    void MakeNoise(QString name);

public slots:
    void on_playButton_clicked();
    void forceRepaint();
    void on_deleteCurTaskItem(TaskItem* item);
    void on_setPlayingItem(TaskItem* item);
    void on_setNextItem(TaskItem* item);
    void autoPlayOrPause();

private:
    QFrame* m_pScreen;
    QToolButton* m_pPlayButton;
    QToolButton* m_pStopButton;
    QSlider* m_pSlider;
    QToolButton* m_pCaptureButton;
    TaskItem* m_pCurPlayTask = nullptr;
    int m_nSnapshotFormat = 2;
    QString m_strSnapshotPath;
    bool m_bSnapshotDeinterlace = false;
};
