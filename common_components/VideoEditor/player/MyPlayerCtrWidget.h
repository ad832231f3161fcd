// MyPlayerCtrWidget: the floating, semi-transparent control bar of a
// PlayerView in full screen: elapsed and total time around a position
// slider, play/pause, stop, a volume button and slider, and the button that
// leaves full screen. It follows the player through its own position
// tracker while a task is set.
//
// A child of its view (a frameless, stay-on-top dialog), hidden except in
// full screen. The player and the task are not owned. GUI thread.
#pragma once

#include <QDialog>

#include <memory>

class PlayerTimeTracker;
class QToolButton;
class QSlider;
class TaskItem;
class Ui_MyPlayerCtrWidgetClass;
namespace AVBased {
class IPlayer;
}

class MyPlayerCtrWidget : public QDialog {
    Q_OBJECT
public:
    explicit MyPlayerCtrWidget(QWidget* parent);
    ~MyPlayerCtrWidget() override;

    // The player the bar follows; replaces (and stops) the tracker of the
    // previous one.
    void setPlayer(AVBased::IPlayer* player);
    // The task shown; its start and duration place the slider. A task
    // starts the tracker, null stops it.
    void setPlayingItem(TaskItem* task);
    QSlider* GetVolumeSlider() const;
    PlayerTimeTracker* tracker() const { return m_pTracker; }
    int volume() const { return m_nVolume; }

signals:
    void btnPlayClicked();
    void btnPauseClicked();
    void btnStopClicked();
    void btnPrScrnClicked();
    void btnFullScreenClicked();

public slots:
    void slt_updateSliderValue(quint64 position);
    void slt_updatePlayTimeStr(quint64 position);

private slots:
    void on_btnVolume_clicked();
    void on_btnPlay_clicked();
    void on_btnStop_clicked();
    void on_btnFullScreen_clicked();
    void on_btnPrScrn_clicked();
    void on_volumeSlider_valueChanged(int value);

private:
    std::unique_ptr<Ui_MyPlayerCtrWidgetClass> ui;
    PlayerTimeTracker* m_pTracker = nullptr;
    AVBased::IPlayer* m_pPlayer = nullptr;
    TaskItem* m_pTask = nullptr;
    int m_nSliderPosition = 0;
    // Restored by the volume button after a mute.
    int m_nSavedVolume = 100;
    int m_nVolume = 100;
};
