// The preview pane's position: the tracker's reports, the seek slider and
// its hover tip.
#include <QDebug>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QToolTip>
#include <cmath>
#include <exception>

#include "AVBased/player.h"
#include "PlayTimeText.h"
#include "PlayerTracker.h"
#include "PlayerView.h"
#include "MySliderWidget.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "ui_PreviewFrame.h"

namespace {

// A seek is made only to a place at least this far from the position, and
// refused seeks are tried again for at most this long.
constexpr qint64 kSeekToleranceMs = 500;
constexpr qint64 kSeekRetryMs = 500;
constexpr unsigned long kSeekRetryPauseMs = 10;

qint64 distance(qint64 a, qint64 b) {
    return a > b ? a - b : b - a;
}

}  // namespace

size_t PreviewFrame::getCurPlayerTimeRT() {
    AVBased::IPlayer* player = GetPlayer();
    return player != nullptr ? player->GetPosition() : 0;
}

void PreviewFrame::slt_updateSliderValue(quint64 position) {
    if (GetPlayer() == nullptr || m_pCurPlayTask == nullptr || m_bSliderHeld) {
        return;
    }
    if (m_nPaneState == PANE_PLAYING) {
        const QSignalBlocker quiet(ui->playerSlider);
        ui->playerSlider->setValue(sliderPositionOf(position, m_pCurPlayTask->GetStartTime(),
                                                    m_pCurPlayTask->GetDuration(),
                                                    ui->playerSlider->maximum()));
    } else if (m_nPaneState == PANE_STOPPED) {
        resetSliderAndLabel();
    }
}

void PreviewFrame::slt_updatePlayTimeStr(quint64 position) {
    if (m_nPaneState == PANE_STOPPED) {
        return;
    }
    if (m_pCurPlayTask == nullptr) {
        ui->playTimeLabel->setText(emptyPlayTimeLabel());
        return;
    }
    const qint64 elapsed = elapsedOf(position, m_pCurPlayTask->GetStartTime());
    const qint64 total = static_cast<qint64>(m_pCurPlayTask->GetDuration() * 1000);
    ui->playTimeLabel->setText(playTimeText(elapsed) + QLatin1Char('/') + playTimeText(total));
}

void PreviewFrame::slt_playerSlider_sliderPressed() {
    if (m_pTracker != nullptr) {
        m_pTracker->setEnabled(false);
    }
    m_pTimer->stop();
    m_bSliderHeld = true;
}

void PreviewFrame::on_playerSlider_sliderMoved(int value) {
    if (m_pCurPlayTask != nullptr && GetPlayer() != nullptr) {
        m_nChosenSliderValue = value;
        m_bSeekToStart = false;
    }
}

void PreviewFrame::on_playerSlider_valueChanged(int value) {
    on_playerSlider_sliderMoved(value);
}

void PreviewFrame::slt_playerSlider_sliderReleased() {
    qDebug("[%s: %d]", Q_FUNC_INFO, __LINE__);
    if (m_pCurPlayTask != nullptr && GetPlayer() != nullptr) {
        handleSeek();
        m_bSeekToStart = false;
    }
}

void PreviewFrame::slt_startTimerAndOtherThread() {
    if (m_pTracker != nullptr) {
        m_pTracker->setEnabled(true);
    }
    m_pTimer->start();
    m_bSliderHeld = false;
}

void PreviewFrame::handleSeek() {
    AVBased::IPlayer* player = GetPlayer();
    if (m_pCurPlayTask == nullptr || player == nullptr || !m_bSeekAllowed) {
        return;
    }
    try {
        const double duration = m_pCurPlayTask->GetDuration();
        const double start = m_pCurPlayTask->GetStartTime();
        const int maximum = ui->playerSlider->maximum() > 0 ? ui->playerSlider->maximum() : 1;
        const qint64 target = static_cast<qint64>(
            std::trunc((m_nChosenSliderValue * duration / maximum + start) * 1000));
        // One accepted seek is enough: the player gets there on its own
        // threads, so asking again while it does would only pile up seeks.
        bool sought = false;
        QElapsedTimer clock;
        clock.start();
        qint64 away = distance(player->GetPosition(), target);
        while (away >= kSeekToleranceMs && clock.elapsed() < kSeekRetryMs) {
            sought = player->Seek(static_cast<uint32_t>(target));
            if (sought) {
                break;
            }
            QThread::msleep(kSeekRetryPauseMs);
            away = distance(player->GetPosition(), target);
        }
        if (sought) {
            const int before = m_nPaneState;
            setPaneState(PANE_POSITIONED);
            if (before == PANE_PLAYING) {
                on_playButton_clicked();
            }
        }
        UpdateControls();
        qDebug("%s: %d handleSeek success!", Q_FUNC_INFO, __LINE__);
    } catch (const std::exception& error) {
        qWarning("%s: seek process error! %s", Q_FUNC_INFO, error.what());
    } catch (...) {
        qWarning("%s: seek process error!", Q_FUNC_INFO);
    }
}

bool PreviewFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_pVolumePopup->isVisible() &&
        isOutsideVolumePopup(watched)) {
        hideVolumePopup();
    }
    if (watched == ui->playerSlider && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (m_pCurPlayTask != nullptr && ui->playerSlider->isEnabled() &&
            ui->playerSlider->width() > 0) {
            const double duration = m_pCurPlayTask->GetDuration();
            const double seconds = duration / ui->playerSlider->width() * move->x();
            if (seconds >= 0 && seconds <= duration) {
                QToolTip::showText(move->globalPos(),
                                   playTimeText(static_cast<qint64>(seconds * 1000)),
                                   ui->playerSlider);
            }
        }
    } else if (watched == m_pView && event->type() == QEvent::MouseButtonPress) {
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
