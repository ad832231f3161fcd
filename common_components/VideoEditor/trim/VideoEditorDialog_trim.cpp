// Playback and the Trim page: playing the task in the editor's player,
// following the position on the trim bar, seeking by clicking or dragging
// the bar, stepping frame by frame, the trim points by button, key or typed
// time, the play time and the trim times, and the trim points in the
// milliseconds the main window stores.
#include <QDebug>
#include <QEvent>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "TaskItem.h"
#include "TrimBar.h"
#include "TrimTimes.h"
#include "VideoEditorDialog.h"

namespace {

constexpr int kPlayTimeMs = 500;
constexpr int kEditorTimeMs = 100;
// A drag seeks when the thumb moved this far in task time since the last.
constexpr double kDragSeekMs = 150.0;
// A seek the player refuses is asked again at most this often.
constexpr int kSeekAttempts = 20;
// An end of -1 held in a uint32_t has this value.
constexpr uint32_t kToTheEndMs = 0xFFFFFFFFu;

}  // namespace

// Takes milliseconds of the source and keeps the trim as the bar's ratios, which GetTrim turns
// back. With a start offset of 10 s and a duration of 40 s, startMs 20000 becomes ratio 0.25.
void VideoEditorDialog::SetTrim(uint32_t startMs, uint32_t endMs, int startFeature,
                                int endFeature) {
    qDebug() << "startTime = " << startMs;
    qDebug() << "endTime = " << endMs;
    qDebug("pPlayer->Seek(trimStartTime)");
    if (AVBased::IPlayer* player = GetPlayer()) {
        player->Seek(startMs);
    }
    double endRatio = 1.0;
    // The marker is tested before the conversion, which would read it as a time. An end that runs
    // to the end carries no feature value.
    if (endMs == kToTheEndMs) {
        m_nTrimEndFeature = 0;
    } else {
        endRatio = TrimTimes::RatioOfSourceMs(endMs, m_dStartOffset, m_dDuration);
        m_nTrimEndFeature = endFeature;
    }
    const double startRatio = TrimTimes::RatioOfSourceMs(startMs, m_dStartOffset, m_dDuration);
    ui->trimBar->setStartRatio(startRatio);
    ui->trimBar->setEndRatio(endRatio);
    m_nTrimStartFeature = startFeature;
    m_bTrimLabelsDue = true;
}

// Computed from the bar at each call, so a handle being dragged counts at once. An end ratio near
// 1 comes back as kToTheEnd, with end feature 0.
VideoEditorDialog::Trim VideoEditorDialog::GetTrim() const {
    Trim trim;
    trim.startMs = static_cast<uint32_t>(
        TrimTimes::SourceMsOfRatio(ui->trimBar->startRatio(), m_dStartOffset, m_dDuration));
    trim.startFeature = m_nTrimStartFeature;
    trim.endMs = TrimTimes::EndMsOfRatio(ui->trimBar->endRatio(), m_dStartOffset, m_dDuration);
    trim.endFeature = trim.endMs == TrimTimes::kToTheEnd ? 0 : m_nTrimEndFeature;
    return trim;
}

// Both outputs are zeroed before anything can fail, so callers that ignore the result store 0 when
// the player gives no value.
bool VideoEditorDialog::trimFeature(int32_t& first, int32_t& second) {
    first = 0;
    second = 0;
    if (GetPlayer() == nullptr || m_pPlayerAdvanced == nullptr) {
        return false;
    }
    int a = 0;
    int b = 0;
    if (!m_pPlayerAdvanced->GetTrimFeature(1, a, b)) {
        return false;
    }
    first = a;
    second = b;
    return true;
}

void VideoEditorDialog::ParsePlayerCurrentTrimFeatureValue(int32_t& first, int32_t& second) {
    trimFeature(first, second);
}

// A type that is neither start nor end changes nothing; handleSeek relies on this when no handle
// was dragged.
void VideoEditorDialog::UpdateCurrentItemTrimFeatureValue(EM_TRIM_TYPE type) {
    int32_t first = 0;
    int32_t second = 0;
    if (type == TRIM_TYPE_START) {
        trimFeature(first, second);
        m_nTrimStartFeature = first;
    } else if (type == TRIM_TYPE_END) {
        trimFeature(first, second);
        m_nTrimEndFeature = first;
    }
}

// One pass of following the player: it redraws a standing picture, stops at the end of the kept
// part, moves the bar and refreshes the trim times. The bar's slots also call it directly.
void VideoEditorDialog::UpdateEditor() {
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    const int state = player->GetState();
    if (state == AVBased::PLAYER_PAUSED) {
        player->Refresh();
    } else if (state == AVBased::PLAYER_STOPPED) {
        showEditsWhileStopped();
    }
    if (player->IsEndOfMedia()) {
        on_stopButton_clicked();
        return;
    }
    if (state == AVBased::PLAYER_PLAYING && m_nPlayEndMs.load() >= 0) {
        // Play ends where what is kept ends (a handle may have moved).
        const int64_t end = endPointMs();
        // processFrame compares frames with this value in the player's threads. The check above
        // leaves a negative value alone, so playback that handleSeek sent past the end point is
        // not stopped here.
        m_nPlayEndMs = end;
        if (end >= 0 && player->GetPosition() >= end) {
            on_stopButton_clicked();
            return;
        }
    }
    const double relative = static_cast<double>(player->GetPosition()) - m_dStartOffset * 1000.0;
    const int maximum = ui->trimBar->maximum();
    double shown = 0.0;
    // While the user drags or a click waits for its seek, the player still stands at the old
    // position, and following it would pull the bar back.
    if (!m_bDragging && !m_bClickSeekPending) {
        const double whole = m_dDuration * 1000.0;
        const int bar = whole > 0 ? static_cast<int>(std::trunc(relative * maximum / whole)) : 0;
        shown = ui->trimBar->sliderPosition() == 0 ? 0.0 : relative;
        if (state == AVBased::PLAYER_PLAYING || state == AVBased::PLAYER_PAUSED) {
            // Following is not a user's move: with signals on, the bar could report it to the
            // slots that seek.
            ui->trimBar->blockSignals(true);
            ui->trimBar->setSliderPosition(bar);
            ui->trimBar->blockSignals(false);
            m_nTrimBarPosition = bar;
            m_nLastSeekPosition = bar;
        }
    } else {
        // The bar's scale backwards, so the time follows the pointer: 2500 of 10000 in a task of
        // 40 s is 10000 ms.
        shown = m_nTrimBarPosition * m_dDuration * 1000.0 / maximum;
    }
    // A negative time would wrap in the unsigned type, so it becomes 0.
    m_nPlayedSeconds = shown > 0 ? static_cast<uint64_t>(shown) / 1000 : 0;
    // Otherwise the fields are left alone, so that a time being typed is not overwritten.
    if (m_bTrimLabelsDue || ui->trimBar->isHandlePressed()) {
        UpdateTrimTime();
    }
}

void VideoEditorDialog::UpdatePlayTime() {
    showPlayTime(m_nPlayedSeconds);
}

void VideoEditorDialog::showPlayTime(uint64_t playedSeconds) {
    // The task's length as the task list shows it.
    ui->playTimeLabel->setText(TrimTimes::SecondsText(static_cast<int64_t>(playedSeconds)) +
                               QLatin1Char('/') + TaskItem::LengthText(m_dDuration));
}

void VideoEditorDialog::UpdateTrimTime() {
    const int64_t start =
        static_cast<int64_t>(std::trunc(m_dDuration * ui->trimBar->startRatio() * 1000.0));
    const int64_t end =
        static_cast<int64_t>(std::trunc(ui->trimBar->endRatio() * m_dDuration * 1000.0));
    if (end >= start) {
        // setText clears the field's undo history and modified flag, so the undo in
        // setTrimFromEntry cannot go back past this text and an untouched field is not applied.
        ui->trimStartLineEdit->setText(TrimTimes::ClockText(start));
        ui->trimEndLineEdit->setText(TrimTimes::ClockText(end));
        ui->trimLengthShowLabel->setText(TrimTimes::ClockText(end - start));
    }
    m_bTrimLabelsDue = false;
}

void VideoEditorDialog::showPlay() {
    if (ui->playButton->isVisible() && ui->pauseButton->isHidden()) {
        return;
    }
    ui->pauseButton->hide();
    ui->playButton->show();
}

void VideoEditorDialog::showPause() {
    if (ui->pauseButton->isVisible() && ui->playButton->isHidden()) {
        return;
    }
    ui->playButton->hide();
    ui->pauseButton->show();
}

void VideoEditorDialog::UpdatePlayOrPauseButtonUI(AVBased::PlayerState state) {
    if (state == AVBased::PLAYER_PLAYING) {
        showPause();
    } else {
        showPlay();
    }
}

void VideoEditorDialog::AutoPlayOrPause() {
    AVBased::IPlayer* player = GetPlayer();
    if (m_pCurrentTask == nullptr || player == nullptr) {
        return;
    }
    const int state = player->GetState();
    if (state == AVBased::PLAYER_PLAYING) {
        on_pauseButton_clicked();
    } else if (state == AVBased::PLAYER_PAUSED || state == AVBased::PLAYER_NO_SOURCE) {
        on_playButton_clicked();
    }
}

uint32_t VideoEditorDialog::startPointMs() const {
    return GetTrim().startMs;
}

// The end as a source time to compare with the player's position: with offset 10 s and duration 40
// s, an open end gives 50000. It is -1 when the task has no duration.
int64_t VideoEditorDialog::endPointMs() const {
    const Trim trim = GetTrim();
    if (trim.endMs != TrimTimes::kToTheEnd) {
        return trim.endMs;
    }
    if (!(m_dDuration > 0)) {
        return -1;
    }
    return TrimTimes::SourceMsOfRatio(1.0, m_dStartOffset, m_dDuration);
}

void VideoEditorDialog::reSeekToStartPoint(bool rewind) {
    const uint32_t start = startPointMs();
    qDebug() << "weatherReStart = " << rewind;
    qDebug() << " pPlayer->Seek() = " << start;
    AVBased::IPlayer* player = GetPlayer();
    if (rewind && player != nullptr) {
        player->Seek(start);
    }
}

// Puts bar, time and picture at the trim start together. The bar shows the start rounded down to
// one of its steps, while the player is sent to the start point itself.
void VideoEditorDialog::standAtStartPoint() {
    const double relative = startPointMs() - m_dStartOffset * 1000.0;
    const double whole = m_dDuration * 1000.0;
    const int bar = relative > 0 && whole > 0
                        ? static_cast<int>(std::trunc(relative * ui->trimBar->maximum() / whole))
                        : 0;
    {
        // Placed, not clicked: no seek to the bar's rounded position.
        const QSignalBlocker quiet(ui->trimBar);
        ui->trimBar->setValue(bar);
        ui->trimBar->setSliderPosition(bar);
    }
    m_nTrimBarPosition = bar;
    m_nLastSeekPosition = bar;
    m_nPlayedSeconds = relative > 0 ? static_cast<uint64_t>(relative) / 1000 : 0;
    showPlayTime(m_nPlayedSeconds);
    // The stopped player lets its picture go: the previews show the start
    // point's, where the bar and the time are.
    reSeekToStartPoint(true);
    ui->btnPreFrame->setEnabled(true);
    ui->btnNextFrame->setEnabled(true);
    // The timer keeps running while stopped, since UpdateEditor then shows changed edits. An
    // active one is left alone, because start would begin its interval anew.
    if (!m_pEditorTimer->isActive()) {
        m_pEditorTimer->start(kEditorTimeMs);
    }
}

void VideoEditorDialog::on_playButton_clicked() {
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr || player->GetState() == AVBased::PLAYER_PLAYING) {
        return;
    }
    m_pOriginalPreview->SetDisplayMode(m_bEditEnabled ? PlayerView::DISPLAY_VIDEO
                                                      : PlayerView::DISPLAY_PICTURE);
    m_pOutputPreview->SetStopped(false);
    // What plays is what the trim keeps: from the start point, unless the
    // player stands (paused) inside the trim.
    const uint32_t at = player->GetPosition();
    const int64_t end = endPointMs();
    // With a trim from 10000 to 30000 ms, a player paused at 15000 goes on from there, while one
    // at 8000 or 30000 starts again at 10000.
    reSeekToStartPoint(m_bRewindOnPlay || at < startPointMs() || (end >= 0 && at >= end));
    // Set before Play, because processFrame reads it as frames arrive. This also brings back an
    // end that handleSeek had put at -1.
    m_nPlayEndMs = end;
    player->Play();
    showPause();
    m_pEditorTimer->start(kEditorTimeMs);
    m_pPlayTimeTimer->start(kPlayTimeMs);
}

void VideoEditorDialog::on_pauseButton_clicked() {
    m_bRewindOnPlay = false;
    AVBased::IPlayer* player = GetPlayer();
    if (player != nullptr && player->GetState() == AVBased::PLAYER_PLAYING) {
        player->Pause();
        showPlay();
    }
}

void VideoEditorDialog::on_stopButton_clicked() {
    // Besides the next Play, showStillPictureAgain reads this flag to know that the editor stands
    // at the start point.
    m_bRewindOnPlay = true;
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    const int state = player->GetState();
    if (state == AVBased::PLAYER_PLAYING || state == AVBased::PLAYER_PAUSED) {
        // Stop comes before standAtStartPoint, whose seek brings a picture back; in the other
        // order the stop would let that picture go.
        player->Stop();
        showPlay();
    }
    // Stopped, the editor stands where the next Play starts.
    standAtStartPoint();
    ui->trimBar->repaint();
    m_pOriginalPreview->SetDisplayMode(PlayerView::DISPLAY_BLACK);
    m_pOutputPreview->SetStopped(true);
    m_pOutputPreview->repaint();
    m_pPlayTimeTimer->stop();
}

void VideoEditorDialog::on_btnNextFrame_clicked() {
    m_bRewindOnPlay = false;
    if (m_pPlayerAdvanced == nullptr) {
        return;
    }
    // A refused step disables its own button. A step that succeeds enables the opposite one, as
    // there is now a frame to return to; a seek enables both.
    if (!m_pPlayerAdvanced->NextFrame()) {
        ui->btnNextFrame->setEnabled(false);
    } else if (!ui->btnPreFrame->isEnabled()) {
        ui->btnPreFrame->setEnabled(true);
    }
    showPlay();
}

void VideoEditorDialog::on_btnPreFrame_clicked() {
    m_bRewindOnPlay = false;
    if (m_pPlayerAdvanced == nullptr) {
        return;
    }
    if (!m_pPlayerAdvanced->PreviousFrame()) {
        ui->btnPreFrame->setEnabled(false);
    } else if (!ui->btnNextFrame->isEnabled()) {
        ui->btnNextFrame->setEnabled(true);
    }
    showPlay();
}

void VideoEditorDialog::on_trimBar_valueChanged(int value) {
    m_bRewindOnPlay = false;
    m_nTrimBarPosition = value;
    m_bTrimLabelsDue = true;
    // During a drag the sliderMoved and sliderReleased handlers do the seeking.
    if (m_bDragging) {
        return;
    }
    // Makes UpdateEditor show the clicked position instead of the player's old one; handleSeek
    // clears it.
    m_bClickSeekPending = true;
    m_pEditorTimer->stop();
    UpdateEditor();
    handleSeek();
}

void VideoEditorDialog::on_trimBar_sliderMoved(int value) {
    m_nTrimBarPosition = value;
    m_bDragging = true;
    m_bRewindOnPlay = false;
    m_bTrimLabelsDue = true;
    // A move too short to seek leaves the timer stopped; the seek on release starts it again.
    m_pEditorTimer->stop();
    UpdateEditor();
    // In a task of 40 s one step of the bar is 4 ms, so 38 steps (152 ms) seek and 37 (148 ms) do
    // not.
    const double moved = m_dDuration * 1000.0 / ui->trimBar->maximum() *
                         std::abs(m_nTrimBarPosition - m_nLastSeekPosition);
    if (moved >= kDragSeekMs) {
        handleSeek();
    }
    // Taken on each move, sought or not, so the distance above is that of a single move. The
    // release then seeks to the final position.
    m_nLastSeekPosition = m_nTrimBarPosition;
}

void VideoEditorDialog::on_trimBar_sliderReleased() {
    m_bRewindOnPlay = false;
    m_bTrimLabelsDue = true;
    if (m_bDragging) {
        // Cleared before the seek, so that UpdateEditor inside handleSeek follows the player
        // again.
        m_bDragging = false;
        if (GetPlayer() != nullptr) {
            handleSeek();
            m_nLastSeekPosition = m_nTrimBarPosition;
        }
    }
}

// Position 2500 of 10000 with duration 40 s and offset 10 s is (0.25 * 40 + 10) * 1000 = 20000 ms.
uint32_t VideoEditorDialog::trimBarSourceMs() const {
    return static_cast<uint32_t>(std::trunc(
        (double(m_nTrimBarPosition) / ui->trimBar->maximum() * m_dDuration + m_dStartOffset) *
        1000.0));
}

void VideoEditorDialog::showStillPictureAgain() {
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    const int state = player->GetState();
    if (state != AVBased::PLAYER_STOPPED && state != AVBased::PLAYER_PAUSED) {
        return;
    }
    // A stopped player may hold no picture (it stopped at the end): the
    // one at the trim bar's position is shown instead, the start point's
    // itself while the editor stands there (the bar only comes near it).
    if (!player->Refresh()) {
        player->Seek(m_bRewindOnPlay ? startPointMs() : trimBarSourceMs());
    }
}

void VideoEditorDialog::showEditsWhileStopped() {
    const uint64_t version = m_snapshot.version();
    const EffectValues effects = GetEffect();
    // The effects are compared on their own beside the snapshot's version. Without this test each
    // pass of UpdateEditor would refresh or seek the stopped player.
    if (version == m_nStillSnapshotVersion && effects == m_stillEffects) {
        return;
    }
    m_nStillSnapshotVersion = version;
    m_stillEffects = effects;
    showStillPictureAgain();
}

// Sends the player to the bar's position and brings the end point, the step buttons, the trim
// features and the timer in line with it. Clicks, drags and released handles all end here.
void VideoEditorDialog::handleSeek() {
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    const uint32_t target = trimBarSourceMs();
    m_bClickSeekPending = false;
    // Sought at or past the end point (the end handle dragged), the player
    // shows that picture and plays on from there as asked.
    const int64_t end = endPointMs();
    if (end >= 0 && target >= end) {
        m_nPlayEndMs = -1;
    }
    // A player that keeps refusing is not asked for ever: the GUI thread
    // would hang.
    bool sought = false;
    for (int attempt = 0; attempt < kSeekAttempts && !sought; ++attempt) {
        sought = player->Seek(target);
    }
    qDebug() << "seek bSeekSucces ====== " << target << sought;
    ui->btnPreFrame->setEnabled(true);
    ui->btnNextFrame->setEnabled(true);
    // Read after the seek, so that the value belongs to the picture where a released handle
    // stopped. The cast needs the trim types to have the same numbers as the bar's handles.
    UpdateCurrentItemTrimFeatureValue(static_cast<EM_TRIM_TYPE>(ui->trimBar->lastDraggedHandle()));
    // Forgotten at once, or the next click on the bar would overwrite that handle's feature.
    ui->trimBar->setLastDraggedHandle(TrimBar::HANDLE_NONE);
    m_pEditorTimer->stop();
    UpdateEditor();
    showPlay();
    m_pEditorTimer->start(kEditorTimeMs);
}

void VideoEditorDialog::on_trimStartButton_clicked() {
    const double p = double(m_nTrimBarPosition) / ui->trimBar->maximum();
    // With the end at 0.5, position 7500 sets the start to 0.5 and leaves an empty trim; the end
    // is not pushed along.
    ui->trimBar->setStartRatio(std::min(p, ui->trimBar->endRatio()));
    int32_t first = 0;
    int32_t second = 0;
    trimFeature(first, second);
    m_nTrimStartFeature = first;
    m_nLastSeekPosition = m_nTrimBarPosition;
    m_bTrimLabelsDue = true;
}

void VideoEditorDialog::on_trimEndButton_clicked() {
    const double p = double(m_nTrimBarPosition) / ui->trimBar->maximum();
    ui->trimBar->setEndRatio(std::max(p, ui->trimBar->startRatio()));
    int32_t first = 0;
    int32_t second = 0;
    trimFeature(first, second);
    m_nTrimEndFeature = first;
    m_nLastSeekPosition = m_nTrimBarPosition;
    m_bTrimLabelsDue = true;
}

// Applies the typed time of either field. A text that is no time, or that breaks the order of the
// two, is undone and the trim stays as it was.
void VideoEditorDialog::setTrimFromEntry(bool start) {
    // A due refresh would overwrite the typed text; it is asked for again once the entry is
    // accepted.
    m_bTrimLabelsDue = false;
    QLineEdit* edit = start ? ui->trimStartLineEdit : ui->trimEndLineEdit;
    QLineEdit* other = start ? ui->trimEndLineEdit : ui->trimStartLineEdit;
    int64_t ms = 0;
    int64_t otherMs = 0;
    if (!TrimTimes::ParseClockText(edit->text(), ms) ||
        !TrimTimes::ParseClockText(other->text(), otherMs)) {
        edit->undo();
        return;
    }
    const bool afterEnd = start ? ms > otherMs : otherMs > ms;
    // Equal times pass. The start needs no check against the duration, since it may not exceed the
    // end field.
    if (afterEnd || (!start && ms > m_dDuration * 1000.0)) {
        edit->undo();
        return;
    }
    // Typed times count from the task's start, as UpdateTrimTime shows them, so no offset is taken
    // off: 10000 ms of 40 s is 0.25.
    const double ratio = m_dDuration > 0 ? ms / (m_dDuration * 1000.0) : 0.0;
    int32_t first = 0;
    int32_t second = 0;
    trimFeature(first, second);
    if (start) {
        ui->trimBar->setStartRatio(ratio);
        m_nTrimStartFeature = first;
    } else {
        ui->trimBar->setEndRatio(ratio);
        m_nTrimEndFeature = first;
    }
    m_bTrimLabelsDue = true;
}

void VideoEditorDialog::on_trimStartSetButton_clicked() {
    setTrimFromEntry(true);
}

void VideoEditorDialog::on_trimStartLineEdit_returnPressed() {
    setTrimFromEntry(true);
}

void VideoEditorDialog::on_trimStartLineEdit_editingFinished() {
    // editingFinished also comes when the field merely loses the focus, so the flag limits this to
    // a changed text. Clearing it keeps the next signal from applying the same text again.
    if (ui->trimStartLineEdit->isModified()) {
        setTrimFromEntry(true);
        ui->trimStartLineEdit->setModified(false);
    }
}

void VideoEditorDialog::on_trimEndSetButton_clicked() {
    setTrimFromEntry(false);
}

void VideoEditorDialog::on_trimEndLineEdit_returnPressed() {
    setTrimFromEntry(false);
}

void VideoEditorDialog::on_trimEndLineEdit_editingFinished() {
    if (ui->trimEndLineEdit->isModified()) {
        setTrimFromEntry(false);
        ui->trimEndLineEdit->setModified(false);
    }
}

void VideoEditorDialog::on_trimStartLineEdit_cursorPositionChanged(int, int) {
    // The cursor moving in a focused field means the user is working in it, so a due refresh is
    // dropped.
    if (ui->trimStartLineEdit->hasFocus()) {
        m_bTrimLabelsDue = false;
    }
}

void VideoEditorDialog::on_trimEndLineEdit_cursorPositionChanged(int, int) {
    if (ui->trimEndLineEdit->hasFocus()) {
        m_bTrimLabelsDue = false;
    }
}

void VideoEditorDialog::on_trimResetButton_clicked() {
    m_bTrimLabelsDue = true;
    // Moves the handles alone; the play position stays where it is.
    ui->trimBar->resetRange();
}

bool VideoEditorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->trimBar && event->type() == QEvent::HoverMove) {
        const auto* hover = static_cast<QHoverEvent*>(event);
        const int groove = ui->trimBar->grooveRect().width();
        if (groove > 0) {
            // In a groove of 800 pixels and a task of 40 s, x 200 is 10 s. Like the trim fields,
            // the tip counts from the task's start.
            const double t = m_dDuration / groove * hover->pos().x();
            if (t > 0 && t < m_dDuration) {
                const int64_t ms = static_cast<int64_t>(std::trunc(t * 1000.0));
                QToolTip::showText(ui->trimBar->mapToGlobal(hover->pos()), TrimTimes::ClockText(ms),
                                   ui->trimBar);
            }
        }
    }
    return MyWidget::eventFilter(watched, event);
}
