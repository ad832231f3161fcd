/*
 * Shows the playing position of a task and turns clicks on the bar into signals; it never starts,
 * pauses or stops the player itself. A tracker made for the current player reports positions, and
 * two slots turn each report into the slider position and the time labels, using the task's start
 * and duration. The player has to be set before the task, because setting a task is what starts
 * the tracker. Volume is kept here as a number next to the slider, so that muting can be undone.
 */
#include "MyPlayerCtrWidget.h"

#include "ui_MyPlayerCtrWidget.h"

#include "AVBased/player.h"
#include "PlayTimeText.h"
#include "PlayerTimeTracker.h"
#include "TaskItem.h"

namespace {

constexpr qreal kBarOpacity = 0.8;

}  // namespace

MyPlayerCtrWidget::MyPlayerCtrWidget(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui_MyPlayerCtrWidgetClass>()) {
    ui->setupUi(this);
    setWindowOpacity(kBarOpacity);
}

// Defined here, where the ui type is complete; the header only declares it, and unique_ptr could
// not delete it there.
MyPlayerCtrWidget::~MyPlayerCtrWidget() = default;

QSlider* MyPlayerCtrWidget::GetVolumeSlider() const {
    return ui->volumeSlider;
}

void MyPlayerCtrWidget::setPlayer(AVBased::IPlayer* player) {
    m_pPlayer = player;
    // Deleting the old tracker also drops its connections, so no stale position arrives. A pointer
    // obtained earlier from tracker() is invalid from here on.
    delete m_pTracker;
    m_pTracker = new PlayerTimeTracker(player, this);
    connect(m_pTracker, &PlayerTimeTracker::sig_playTimeChange, this,
            &MyPlayerCtrWidget::slt_updateSliderValue);
    connect(m_pTracker, &PlayerTimeTracker::sig_playTimeChange, this,
            &MyPlayerCtrWidget::slt_updatePlayTimeStr);
}

void MyPlayerCtrWidget::setPlayingItem(TaskItem* task) {
    m_pTask = task;
    // The task is stored even without a tracker, but a later setPlayer() does not call run(), so
    // the task has to be set again then.
    if (m_pTracker == nullptr) {
        return;
    }
    if (task == nullptr) {
        m_pTracker->stop();
    } else {
        m_pTracker->run();
    }
}

void MyPlayerCtrWidget::slt_updateSliderValue(quint64 position) {
    if (m_pPlayer == nullptr || m_pTask == nullptr) {
        return;
    }
    m_nSliderPosition = sliderPositionOf(position, m_pTask->GetStartTime(), m_pTask->GetDuration(),
                                         ui->playSlider->maximum());
    ui->playSlider->setValue(m_nSliderPosition);
}

void MyPlayerCtrWidget::slt_updatePlayTimeStr(quint64 position) {
    if (m_pPlayer == nullptr || m_pTask == nullptr) {
        return;
    }
    ui->startTimeLabel->setText(playTimeText(elapsedOf(position, m_pTask->GetStartTime())));
    ui->totalTimeLabel->setText(playTimeText(static_cast<qint64>(m_pTask->GetDuration() * 1000)));
}

void MyPlayerCtrWidget::on_btnPlay_clicked() {
    if (m_pPlayer == nullptr) {
        return;
    }
    // The player's state, not the button's toggled state, decides the signal: playing asks for a
    // pause, paused or no source asks for play, and other states emit nothing.
    switch (m_pPlayer->GetState()) {
        case AVBased::PLAYER_PLAYING:
            ui->btnPlay->setChecked(true);
            emit btnPauseClicked();
            break;
        case AVBased::PLAYER_PAUSED:
        case AVBased::PLAYER_NO_SOURCE:
            ui->btnPlay->setChecked(false);
            emit btnPlayClicked();
            break;
        default:
            break;
    }
}

void MyPlayerCtrWidget::on_btnStop_clicked() {
    emit btnStopClicked();
}

void MyPlayerCtrWidget::on_btnFullScreen_clicked() {
    emit btnFullScreenClicked();
}

void MyPlayerCtrWidget::on_btnPrScrn_clicked() {
    emit btnPrScrnClicked();
}

void MyPlayerCtrWidget::on_volumeSlider_valueChanged(int value) {
    ui->volumeSlider->setValue(value);
    m_nVolume = value;
}

void MyPlayerCtrWidget::on_btnVolume_clicked() {
    // The volume is saved before the slider moves, because setValue(0) runs the valueChanged slot,
    // which overwrites m_nVolume. From 70, one click gives 0 and the next gives 70 again.
    if (m_nVolume != 0) {
        ui->btnVolume->setChecked(true);
        m_nSavedVolume = m_nVolume;
        m_nVolume = 0;
        ui->volumeSlider->setValue(0);
    } else {
        ui->btnVolume->setChecked(false);
        m_nVolume = m_nSavedVolume;
        ui->volumeSlider->setValue(m_nSavedVolume);
    }
}
