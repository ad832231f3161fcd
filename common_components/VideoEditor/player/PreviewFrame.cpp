// The preview pane: construction, the task pointers, play, pause and stop,
// the controls, the 200 ms timer, the volume and the player's callbacks.
// Seeking lies in PreviewFrame_seek.cpp, snapshots in
// PreviewFrame_snapshot.cpp, drawing the pictures with the task's subtitle
// in PreviewFrame_subtitle.cpp.
#include "PreviewFrame.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QToolButton>
#include <cmath>

#include "AVBased/image.h"
#include "AVBased/player.h"
#include "AVBased/subtitle.h"
#include "MyPlayerCtrWidget.h"
#include "MySliderWidget.h"
#include "PlayTimeText.h"
#include "PlayerTracker.h"
#include "PlayerView.h"
#include "RawFrameHolder.h"
#include "TaskItem.h"
#include "mediavalues.h"
#include "ui_PreviewFrame.h"

namespace {

constexpr int kControlsIntervalMs = 200;
// Writers of the pane state wait at most this long for the lock.
constexpr int kStateLockMs = 500;

}  // namespace

PreviewFrame::PreviewFrame(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui_PreviewFrameClass>()) {
    ui->setupUi(this);
    m_pView = ui->player;
    m_pVolumePopup = new MySliderWidget(this);
    m_pVolumePopup->hide();
    m_pView->installEventFilter(this);
    ui->playerSlider->installEventFilter(this);
    ui->playerSlider->setMouseTracking(true);

    AVBased::IPlayer* player = GetPlayer();
    if (player != nullptr) {
        player->SetVideoCallback(&PreviewFrame::videoCallback, this);
        player->SetAudioCallback(&PreviewFrame::audioCallback, this);
    }
    connect(ui->playerSlider, &PlayerSlider::signal_mousePress_begin, this,
            &PreviewFrame::slt_playerSlider_sliderPressed);
    connect(ui->playerSlider, &PlayerSlider::signal_mouseRelease_begin, this,
            &PreviewFrame::slt_playerSlider_sliderReleased);
    connect(ui->playerSlider, &PlayerSlider::signal_mouseRelease_end, this,
            &PreviewFrame::slt_startTimerAndOtherThread);

    m_pTracker = new Internal::PlayerTracker(player);
    connect(m_pTracker, &Internal::PlayerTracker::sig_playTimeChange, this,
            &PreviewFrame::slt_updateSliderValue);
    connect(m_pTracker, &Internal::PlayerTracker::sig_playTimeChange, this,
            &PreviewFrame::slt_updatePlayTimeStr);
    m_pTracker->start(QThread::InheritPriority);
    m_threads.append(m_pTracker);

    connect(m_pView, &PlayerView::changePlayState, this, &PreviewFrame::autoPlayOrPause);
    m_nSnapshotFormat = 2;
    m_bSnapshotDeinterlace = false;

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kControlsIntervalMs);
    connect(m_pTimer, &QTimer::timeout, this, &PreviewFrame::onTimeUpdate);
    connect(m_pTimer, &QTimer::timeout, this, &PreviewFrame::onTimeDetect);
    m_pTimer->start();

    ui->playButton->show();
    ui->pauseButton->hide();

    MyPlayerCtrWidget* bar = m_pView->GetControlBar();
    connect(bar, &MyPlayerCtrWidget::btnStopClicked, this, &PreviewFrame::on_stopButton_clicked);
    connect(bar, &MyPlayerCtrWidget::btnPlayClicked, this, &PreviewFrame::on_playButton_clicked);
    connect(bar, &MyPlayerCtrWidget::btnPauseClicked, this, &PreviewFrame::on_pauseButton_clicked);
    bar->setPlayer(player);

    // The full-screen bar inside the view has a "btnVolume" too, found
    // first by the connection by name: the pane's own button is meant.
    disconnect(bar->findChild<QToolButton*>(QStringLiteral("btnVolume")), &QToolButton::clicked,
               this, &PreviewFrame::on_btnVolume_clicked);
    connect(ui->btnVolume, &QToolButton::clicked, this, &PreviewFrame::on_btnVolume_clicked,
            Qt::UniqueConnection);
    ui->btnVolume->setCheckable(true);
    connect(m_pVolumePopup->slider(), &QSlider::valueChanged, this,
            &PreviewFrame::slot_sliderVolume_valueChanged);
    connect(m_pVolumePopup->muteButton(), &QToolButton::clicked, this,
            &PreviewFrame::slot_btnVolumeControl_clicked);
    resetSliderAndLabel();

    m_pFrameHolder = std::make_unique<RawFrameHolder>();
    m_pDeinterlace = CreateImageDeinterlace();
    m_nVolume = 100;
    connect(m_pVolumePopup->slider(), &QSlider::valueChanged, this,
            &PreviewFrame::PlayerVolumeChanged);
    connect(bar->GetVolumeSlider(), &QSlider::valueChanged, this,
            &PreviewFrame::PlayerVolumeChanged);
    m_pImageConverter = CreateImageConverter(AVBased::PIXEL_FORMAT_RGB32);
    UpdateControls();
}

PreviewFrame::~PreviewFrame() {
    // The tracker reads the player and the callbacks read this pane: both
    // end before the player and the pane do.
    while (!m_threads.isEmpty()) {
        QThread* thread = m_threads.takeFirst();
        thread->quit();
        thread->wait();
        delete thread;
    }
    m_pTracker = nullptr;
    if (AVBased::IPlayer* player = GetPlayer()) {
        player->Close();
        player->SetVideoCallback(nullptr, nullptr);
        player->SetAudioCallback(nullptr, nullptr);
    }
    m_pFrameHolder.reset();
    if (m_pSubtitlePainter != nullptr) {
        m_pSubtitlePainter->Release();
    }
    if (m_pDeinterlace != nullptr) {
        m_pDeinterlace->Release();
    }
    if (m_pImageConverter != nullptr) {
        m_pImageConverter->Release();
    }
}

AVBased::IPlayer* PreviewFrame::GetPlayer() const {
    return m_pView != nullptr ? m_pView->GetPlayer() : nullptr;
}

PlayerView* PreviewFrame::GetView() const {
    return m_pView;
}

// ---- Player callbacks (player threads) ----------------------------------------

int PreviewFrame::videoCallback(void* user, AVBased::IRawVideoFrame* frame) {
    auto* pane = static_cast<PreviewFrame*>(user);
    std::lock_guard<std::mutex> lock(pane->m_subtitleLock);
    return pane->drawPicture(frame);
}

void PreviewFrame::audioCallback(void* user, int16_t* samples, int byteCount, int, int, int) {
    auto* pane = static_cast<PreviewFrame*>(user);
    if (samples != nullptr && byteCount > 0) {
        scalePcmVolume(samples, static_cast<unsigned>(byteCount),
                       static_cast<unsigned>(pane->m_nVolume.load()));
    }
}

// ---- State and controls -------------------------------------------------------

void PreviewFrame::setPaneState(int state) {
    if (m_stateLock.tryLockForWrite(kStateLockMs)) {
        m_nPaneState = state;
        // The buttons follow the new state at once: until the timer's next
        // refresh, Play and Pause share one place and the one shown would
        // be the state's just left, so a Play pressed right after a pause
        // would pause again and leave the paused clip on screen. A held
        // slider gets them on its release.
        if (m_bSliderHeld) {
            m_bControlsDirty = true;
        } else {
            UpdateControls();
            m_bControlsDirty = false;
        }
        m_stateLock.unlock();
    } else {
        qWarning("%s: the state lock is busy; state %d not written", Q_FUNC_INFO, state);
    }
}

void PreviewFrame::resetSliderAndLabel() {
    {
        const QSignalBlocker quiet(ui->playerSlider);
        ui->playerSlider->setValue(0);
    }
    ui->playTimeLabel->setText(emptyPlayTimeLabel());
}

void PreviewFrame::UpdateControls() {
    ui->playButton->hide();
    ui->pauseButton->hide();
    ui->stopButton->hide();
    ui->captureButton->hide();
    ui->pauseButton->setEnabled(false);
    ui->stopButton->setEnabled(false);
    ui->captureButton->setEnabled(false);
    if (m_pCurPlayTask == nullptr) {
        if (m_pSelectedTask != nullptr) {
            ui->playButton->setEnabled(true);
        }
        ui->playButton->show();
        ui->stopButton->show();
        ui->captureButton->show();
        ui->playerSlider->setEnabled(false);
        return;
    }
    AVBased::IPlayer* player = GetPlayer();
    const int state = player != nullptr ? player->GetState() : AVBased::PLAYER_NO_SOURCE;
    switch (state) {
        case AVBased::PLAYER_PLAYING:
            for (QToolButton* button : {ui->pauseButton, ui->stopButton, ui->captureButton}) {
                button->show();
                button->setEnabled(true);
            }
            break;
        case AVBased::PLAYER_PAUSED:
            ui->playButton->show();
            ui->playButton->setEnabled(true);
            ui->stopButton->show();
            ui->captureButton->show();
            ui->stopButton->setEnabled(m_nPaneState != PANE_STOPPED);
            ui->captureButton->setEnabled(m_nPaneState != PANE_STOPPED);
            break;
        case AVBased::PLAYER_NO_SOURCE:
            ui->playButton->show();
            ui->stopButton->show();
            ui->captureButton->show();
            break;
        case AVBased::PLAYER_STOPPED:
            ui->playButton->show();
            ui->playButton->setEnabled(true);
            ui->stopButton->show();
            ui->captureButton->show();
            break;
        default:
            return;
    }
    ui->playerSlider->setEnabled(ui->stopButton->isEnabled() && m_pCurPlayTask->IsSeekable());
}

void PreviewFrame::onTimeUpdate() {
    if (m_bSliderHeld || !m_bControlsDirty) {
        return;
    }
    if (m_stateLock.tryLockForWrite(kStateLockMs)) {
        UpdateControls();
        m_bControlsDirty = false;
        m_stateLock.unlock();
    }
}

void PreviewFrame::onTimeDetect() {
    AVBased::IPlayer* player = GetPlayer();
    if (m_pCurPlayTask == nullptr || player == nullptr || m_nPaneState == PANE_STOPPED) {
        return;
    }
    // Whole seconds of the task's start and length, as the task list
    // shows them.
    const qint64 start = static_cast<qint64>(std::trunc(m_pCurPlayTask->GetStartTime())) * 1000;
    const qint64 length = static_cast<qint64>(std::trunc(m_pCurPlayTask->GetDuration())) * 1000;
    const qint64 position = player->GetPosition();
    const qint64 elapsed = position > start ? position - start : 0;
    // A task of unknown length (0) plays until the player reports its end.
    if (player->IsEndOfMedia() || (length > 0 && elapsed >= length)) {
        on_stopButton_clicked();
    }
}

void PreviewFrame::forceRepaint() {
    m_pView->repaint();
}

// ---- Tasks --------------------------------------------------------------------

void PreviewFrame::on_setPlayingItem(TaskItem* item) {
    m_pCurPlayTask = item;
    applyTaskSubtitle(item);
    m_pView->GetControlBar()->setPlayingItem(item);
    on_stopButton_clicked();
}

void PreviewFrame::SetCurPlayTask(TaskItem* item) {
    if (m_pCurPlayTask != nullptr && m_pCurPlayTask != item) {
        m_pCurPlayTask->SetPlaying(false);
    }
    on_setPlayingItem(item);
}

void PreviewFrame::on_setNextItem(TaskItem* item) {
    m_pSelectedTask = item;
    m_pView->GetControlBar()->setPlayingItem(item);
    UpdateControls();
}

void PreviewFrame::on_setPreItem(TaskItem* item) {
    m_pPreTask = item;
    m_pView->GetControlBar()->setPlayingItem(item);
}

void PreviewFrame::on_deleteCurTaskItem(TaskItem* item) {
    if (item == nullptr) {
        m_pCurPlayTask = nullptr;
        m_pSelectedTask = nullptr;
        m_pPreTask = nullptr;
        m_pView->GetControlBar()->setPlayingItem(nullptr);
        UpdateControls();
        return;
    }
    if (item == m_pCurPlayTask) {
        playerClose();
        m_pCurPlayTask = nullptr;
        on_stopButton_clicked();
    }
    if (item == m_pSelectedTask) {
        m_pSelectedTask = nullptr;
        m_pView->GetControlBar()->setPlayingItem(nullptr);
        UpdateControls();
    }
    if (item == m_pPreTask) {
        m_pPreTask = nullptr;
        m_pView->GetControlBar()->setPlayingItem(nullptr);
    }
}

void PreviewFrame::removeItem(TaskItem* item, bool withChildren) {
    if (item == nullptr) {
        return;
    }
    const auto removed = [item, withChildren](TaskItem* kept) {
        return kept != nullptr && (kept == item || (withChildren && item->ContainsItem(kept)));
    };
    if (removed(m_pCurPlayTask)) {
        // Closed while the task is still known, so that its mark and the
        // view are cleared too.
        playerClose();
        m_pCurPlayTask = nullptr;
        m_pView->GetControlBar()->setPlayingItem(nullptr);
    }
    // The control bar shows the last of the three that was set: it lets go
    // with any of them.
    if (removed(m_pSelectedTask)) {
        m_pSelectedTask = nullptr;
        m_pView->GetControlBar()->setPlayingItem(nullptr);
    }
    if (m_pPreTask != nullptr && item->ContainsItem(m_pPreTask)) {
        m_pPreTask = nullptr;
        m_pView->GetControlBar()->setPlayingItem(nullptr);
    }
    UpdateControls();
}

void PreviewFrame::playerClose() {
    on_stopButton_clicked();
    if (AVBased::IPlayer* player = GetPlayer()) {
        player->Close();
    }
    resetSliderAndLabel();
}

// ---- Play, pause, stop --------------------------------------------------------

void PreviewFrame::autoGetAVSouce() {
    // A paused or positioned task goes on from where it is, unless another
    // task has been selected since: play always plays the selected task.
    const bool selectedIsShown = m_pSelectedTask == nullptr || m_pSelectedTask == m_pCurPlayTask;
    if (selectedIsShown &&
        (m_nPaneState == PANE_POSITIONED ||
         (m_nPaneState == PANE_PAUSED && m_pCurPlayTask != nullptr && m_pCurPlayTask->IsPlaying()))) {
        return;
    }
    AVBased::IPlayer* player = GetPlayer();
    if (player != nullptr && player->GetAVSource() != nullptr) {
        const int state = player->GetState();
        if (state != AVBased::PLAYER_NO_SOURCE && state != AVBased::PLAYER_STOPPED &&
            m_pPreTask == m_pCurPlayTask && m_pCurPlayTask == m_pSelectedTask) {
            return;
        }
    }
    emit sendGetAvSouceSignal();
}

void PreviewFrame::on_playButton_clicked() {
    autoGetAVSouce();
    TaskItem* task = m_pCurPlayTask;
    if (task == nullptr) {
        return;
    }
    m_pView->SetDisplayMode(task->HasVideo() ? PlayerView::DISPLAY_VIDEO
                                             : PlayerView::DISPLAY_PICTURE);
    // The picture's shape as it is seen: its pixels may be wide or tall.
    m_pView->SetPlayItemWidthAndHeight(std::trunc(task->GetSourceShownWidth()),
                                       std::trunc(task->m_dSourceVideoHeight));
    bool seekToStart = m_nPaneState != PANE_POSITIONED && m_nPaneState != PANE_PAUSED;
    if (task != m_pPreTask) {
        seekToStart = true;
    }
    AVBased::IPlayer* player = GetPlayer();
    if (player != nullptr && seekToStart) {
        player->Seek(static_cast<uint32_t>(std::trunc(task->GetStartTime() * 1000)));
    }
    m_pView->Play();
    ui->playerSlider->setEnabled(true);
    m_bSeekAllowed = true;
    if (player != nullptr && player->GetState() == AVBased::PLAYER_PLAYING) {
        task->SetPlaying(true);
        if (m_pPreTask != nullptr && m_pPreTask != task) {
            m_pPreTask->SetPlaying(false);
        }
        setPaneState(PANE_PLAYING);
        emit sendPlaySignal();
    }
    m_pPreTask = task;
}

void PreviewFrame::on_pauseButton_clicked() {
    if (m_pCurPlayTask == nullptr || GetPlayer() == nullptr) {
        return;
    }
    m_bSeekToStart = false;
    ui->playerSlider->setEnabled(true);
    m_bSeekAllowed = true;
    m_pView->Pause();
    setPaneState(PANE_PAUSED);
    emit sendPauseSignal();
}

void PreviewFrame::on_stopButton_clicked() {
    if (m_nPaneState == PANE_STOPPED) {
        return;
    }
    m_bSeekToStart = true;
    m_bSeekAllowed = false;
    if (m_pCurPlayTask == nullptr || GetPlayer() == nullptr) {
        return;
    }
    m_pView->Stop();
    m_pView->SetDisplayMode(PlayerView::DISPLAY_BLACK);
    m_pCurPlayTask->SetPlaying(false);
    setPaneState(PANE_STOPPED);
    resetSliderAndLabel();
    emit sendStopSignal();
}

void PreviewFrame::autoPlayOrPause() {
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    m_pCurPlayTask = m_pSelectedTask;
    if (m_pCurPlayTask != nullptr && m_pCurPlayTask->IsPlaying() &&
        player->GetState() == AVBased::PLAYER_PLAYING) {
        on_pauseButton_clicked();
    } else {
        on_playButton_clicked();
    }
}

void PreviewFrame::PlayerPause() {
    on_pauseButton_clicked();
}

void PreviewFrame::PlayerPlay() {
    on_playButton_clicked();
}

// ---- Volume -------------------------------------------------------------------

void PreviewFrame::PlayerVolumeChanged(int volume) {
    m_nVolume = volume;
}

void PreviewFrame::slot_sliderVolume_valueChanged(int) {
    ui->btnVolume->setIcon(QIcon());
}

void PreviewFrame::slot_btnVolumeControl_clicked() {
    ui->btnVolume->setIcon(m_pVolumePopup->muteButton()->isChecked() ? QIcon(m_btnImage) : QIcon());
}

void PreviewFrame::on_btnVolume_clicked() {
    if (m_pVolumePopup->isHidden()) {
        const QPoint corner = ui->btnVolume->mapToGlobal(QPoint(0, 0));
        m_pVolumePopup->move(corner.x(), corner.y() - m_pVolumePopup->height());
        m_pVolumePopup->show();
        // A press anywhere else in the program hides it again.
        qApp->installEventFilter(this);
        setFocus();
        ui->btnVolume->setChecked(true);
    } else {
        hideVolumePopup();
    }
}

void PreviewFrame::hideVolumePopup() {
    qApp->removeEventFilter(this);
    if (m_pVolumePopup->isVisible()) {
        m_pVolumePopup->hide();
    }
    ui->btnVolume->setChecked(false);
}

bool PreviewFrame::isOutsideVolumePopup(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && widget != ui->btnVolume && widget != m_pVolumePopup &&
           !m_pVolumePopup->isAncestorOf(widget);
}

void PreviewFrame::onWindowActivated(QEvent* event) {
    if (event != nullptr) {
        hideVolumePopup();
    }
}

void PreviewFrame::mousePressEvent(QMouseEvent* event) {
    hideVolumePopup();
    QFrame::mousePressEvent(event);
}

void PreviewFrame::moveEvent(QMoveEvent* event) {
    hideVolumePopup();
    QFrame::moveEvent(event);
}

void PreviewFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
    }
    QFrame::changeEvent(event);
}
