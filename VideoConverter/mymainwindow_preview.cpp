// The preview's source: the pane asks for the selected task's source and
// this window opens it on the pane's player (or the editor's), reusing it
// while the task's stream choice stays, remaking it when the choice changed;
// the small preview commands (stop, double-click, pause, play, the window's
// activation) and the subtitles' font setting and font-cache wait.
#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProgressDialog>

#include "AVBased/avmanager.h"
#include "AVBased/fontcache.h"
#include "AVBased/player.h"
#include "BDItem.h"
#include "DVDItem.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "UpdateFontCacheThread.h"
#include "VideoItem.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// The player's output format: channels, sample rate, signed 16-bit
// samples, and the two further values the player expects.
constexpr int kOpenChannels = 2;
constexpr int kOpenSampleRate = 44100;
constexpr int kOpenSampleFormat = 3;
constexpr int kOpenReserved = 0;
constexpr int kOpenMode = 3;

// The font cache is waited for quietly this long before a progress dialog
// shows, which then advances by a step after each wait.
constexpr int kFontCacheQuietMs = 200;
// With a step of 5 after each wait of 1.5 seconds, the bar needs about 20 waits, or 30 seconds, to
// reach its limit of 99.
constexpr unsigned long kFontCacheWaitMs = 1500;
constexpr int kFontCacheStep = 5;
constexpr int kFontCacheDialogWidth = 500;

// The source is set first because Open() works on the source the player holds. The result is that
// of Open().
bool openSource(AVBased::IPlayer* player, AVBased::IAVSource* source) {
    player->SetAVSource(source);
    return player->Open(kOpenChannels, kOpenSampleRate, kOpenSampleFormat, kOpenReserved,
                        kOpenMode);
}

}  // namespace

// Prepares the player for the selected task: it filters out tasks that cannot be opened, waits for
// the font cache if needed, then leaves the choice between reusing and remaking the source to
// SetPlayerAVSource. Playback itself is not started here.
void MyMainWindow::on_playerFrame_play() {
    qDebug("%s", Q_FUNC_INFO);
    TaskItem* task = m_pSelectedItem;
    if (task == nullptr || !task->IsPreviewable()) {
        return;
    }
    const int kind = task->GetKind();
    // These three kinds stand for a whole disc, for which no source is opened here.
    if (kind == TaskItem::KIND_BD_TITLE_MODE_DISC || kind == TaskItem::KIND_BD_FILE_MODE_DISC ||
        kind == TaskItem::KIND_DVD_DISC) {
        return;
    }
    // Emitted before the player is looked up, so the signal goes out even when the pane has no
    // player.
    emit sendSetPlayTaskItem(task);
    AVBased::IPlayer* player = ui->playerFrame->GetPlayer();
    if (player == nullptr) {
        return;
    }
    ui->TaskTreeView->viewport()->update();
    // The same task already playing needs nothing more. If it is paused or stopped, it goes on and
    // has its source checked again.
    if (task == m_pPlayingItem && player->GetState() == AVBased::PLAYER_PLAYING) {
        return;
    }
    if (m_bMKV && !waitForFontCache()) {
        // Another request is waiting for the cache already; it plays.
        return;
    }
    // The wait pumps events: the task may have gone meanwhile.
    if (task != m_pSelectedItem) {
        // The pointers are only compared here. The old task may have been deleted during the wait,
        // so it must not be dereferenced before this test.
        return;
    }
    if (!SetPlayerAVSource(player)) {
        return;
    }
    enableSAAImmediately(task);
    // Set only after SetPlayerAVSource succeeded, so a failed request leaves the previous playing
    // item recorded.
    m_pPlayingItem = task;
    emit sendUpdateUIControlStateSignal();
}

// Runs the cache update in a thread and keeps the window responsive until it ends. False means
// that an outer call is still waiting; true means that the thread has finished, and says nothing
// about whether the update succeeded.
bool MyMainWindow::waitForFontCache() {
    if (m_bFontCacheBusy) {
        return false;
    }
    // Events handled during the wait can lead back into this method, and the flag turns such a
    // nested call away. A new early return below would have to clear it, or each later wait would
    // be refused.
    m_bFontCacheBusy = true;
    const QString folder = QCoreApplication::applicationDirPath();
    // The thread object lives on the stack, and destroying a running QThread aborts the program.
    // The method must therefore not be left before the thread has finished.
    QCThread::UpdateFontCacheThread thread(
        folder + QStringLiteral("/fonts.conf"),
        folder + QLatin1Char('/') + QLatin1String(AVBased::FONTCACHE_LIBRARY));
    thread.start(QThread::InheritPriority);
    QElapsedTimer clock;
    clock.start();
    while (!thread.isFinished() && clock.elapsed() < kFontCacheQuietMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kFontCacheQuietMs);
        // Sleeps for up to 10 ms when there are no events, so that the loop does not spin at full
        // load.
        thread.wait(10);
    }
    if (!thread.isFinished()) {
        QProgressDialog progress(this, Qt::Sheet | Qt::FramelessWindowHint);
        progress.setWindowModality(Qt::WindowModal);
        // A null button removes Cancel, since this wait cannot be broken off.
        progress.setCancelButton(nullptr);
        progress.setFixedWidth(kFontCacheDialogWidth);
        progress.setLabelText(
            tr("Updating font cache ... Please wait!", "正在更新字体缓存……请稍候！"));
        // Auto close acts on a reset, which is switched off here, so the dialog is closed
        // explicitly at the end.
        progress.setAutoReset(false);
        progress.setAutoClose(true);
        progress.setRange(0, 100);
        progress.show();
        while (!thread.wait(kFontCacheWaitMs)) {
            // The progress is an estimate by time. It stops at 99 so that 100 appears only when
            // the thread is done.
            progress.setValue(qMin(progress.value() + kFontCacheStep, 99));
            QCoreApplication::processEvents();
        }
        progress.setValue(100);
        progress.close();
    }
    m_bFontCacheBusy = false;
    return true;
}

// Takes one of three ways: remake importer and source, remake the source alone, or keep both.
// False means a missing task or player, or a failed creation; the result of opening the player is
// logged and does not change the return value.
bool MyMainWindow::SetPlayerAVSource(AVBased::IPlayer* player) {
    qDebug("%s", Q_FUNC_INFO);
    TaskItem* task = m_pSelectedItem;
    if (task == nullptr || player == nullptr) {
        return false;
    }
    const bool panePlayer = player == ui->playerFrame->GetPlayer();
    if (IsNeedCreateImportByTaskItem(task)) {
        // The player lets go of any source before the old one is freed.
        if (panePlayer) {
            ui->playerFrame->playerClose();
        } else {
            player->Close();
        }
        ReleaseAVImport();
        if (!CreateImportByTaskItem(task)) {
            qDebug("%s %d: CreateImportByTaskItem return false!", Q_FUNC_INFO, __LINE__);
            return false;
        }
        if (!CreateAVSourceByTaskItem(task)) {
            ReleaseAVImport();
            qDebug("%s %d: CreateAVSourceByTaskItem return false!", Q_FUNC_INFO, __LINE__);
            return false;
        }
        const bool opened = openSource(player, m_pPreviewSource);
        qDebug("%s %d, call player open function openSuccess=%d", Q_FUNC_INFO, __LINE__, opened);
    } else if (IsNeedCreateAVSourceByTaskItem(task)) {
        // The importer stays and only the source is replaced. The player is closed first because
        // ReleaseAVSource frees the source it may still be using.
        player->Close();
        if (panePlayer) {
            ui->playerFrame->playerClose();
        }
        ReleaseAVSource();
        if (!CreateAVSourceByTaskItem(task)) {
            qDebug("%s %d: CreateAVSourceByTaskItem return false!", Q_FUNC_INFO, __LINE__);
            return false;
        }
        const bool opened = openSource(player, m_pPreviewSource);
        qDebug("%s, call player open function openSuccess=%d", Q_FUNC_INFO, opened);
    }
    // Covers the reuse case, where neither branch above opened anything but the player has lost
    // its source or never had one.
    if (player->GetState() == AVBased::PLAYER_NO_SOURCE && m_pPreviewSource != nullptr) {
        const bool opened = openSource(player, m_pPreviewSource);
        qDebug("%s, call player open function openSuccess=%d", Q_FUNC_INFO, opened);
    }
    SavePlayTaskItemInfo(task);
    return true;
}

bool MyMainWindow::IsNeedCreateImportByTaskItem(TaskItem* task) {
    return task != nullptr && !task->IsPlaying();
}

bool MyMainWindow::CreateImportByTaskItem(TaskItem* task) {
    qDebug("%s", Q_FUNC_INFO);
    if (task == nullptr) {
        return false;
    }
    if (task->IsVideoFileKind()) {
        // The cast guards against an item that reports a video file kind but is of another class;
        // it then yields no importer and the result is false.
        auto* video = dynamic_cast<VideoItem*>(task);
        m_pPreviewImporter = video != nullptr ? video->GetSharedImporter() : nullptr;
        return m_pPreviewImporter != nullptr;
    }
    if (auto* bd = dynamic_cast<BDItem*>(task)) {
        return bd->IsBDKind() && createBDImporter(bd);
    }
    if (task->IsDVDKind()) {
        auto* dvd = dynamic_cast<DVDItem*>(task);
        m_pPreviewImporter = dvd != nullptr ? dvd->getImporter() : nullptr;
        return m_pPreviewImporter != nullptr;
    }
    return false;
}

bool MyMainWindow::CreateAVSourceByTaskItem(TaskItem* task) {
    qDebug("%s", Q_FUNC_INFO);
    if (task != nullptr && task->IsVideoFileKind()) {
        return CreateAVSourceByVideoItem(task);
    }
    if (task != nullptr && task->IsBDKind()) {
        return CreateAVSourceByBDItem(task);
    }
    if (task != nullptr && task->IsDVDKind()) {
        return CreateAVSourceByDVDItem(task);
    }
    return false;
}

// Besides answering, this may set m_pPreviewSource. An item that is neither a DVDItem nor a video
// of file kind gets false, which keeps the current source.
bool MyMainWindow::IsNeedCreateAVSourceByTaskItem(TaskItem* task) {
    qDebug("%s", Q_FUNC_INFO);
    if (auto* dvd = dynamic_cast<DVDItem*>(task)) {
        return IsNeedCreateAVSourceByDVDItem(dvd);
    }
    auto* video = dynamic_cast<VideoItem*>(task);
    if (video == nullptr || !video->IsVideoFileKind()) {
        return false;
    }
    if (m_pPreviewSource == nullptr || video->GetAVSource() == nullptr) {
        // Nothing of this task is open to be reused.
        return true;
    }
    // Movie, audio and video are compared with the choice saved at the last opening. The subtitle
    // is saved in slot 3 but not compared: with a saved choice of 0, 1, 0, 2, changing only the 2
    // to 3 keeps the source.
    if (video->GetCurrentMovie() != m_previewKey[0] ||
        video->GetCurrentAudio() != m_previewKey[1] ||
        video->GetCurrentVideo() != m_previewKey[2]) {
        return true;
    }
    // The preview pointer may still refer to another task's source, so it is pointed at this
    // task's own.
    m_pPreviewSource = video->GetAVSource();
    return false;
}

void MyMainWindow::SavePlayTaskItemInfo(TaskItem* task) {
    qDebug("%s", Q_FUNC_INFO);
    if (auto* video = dynamic_cast<VideoItem*>(task)) {
        if (video->IsVideoFileKind()) {
            m_previewKey[0] = video->GetCurrentMovie();
            m_previewKey[1] = video->GetCurrentAudio();
            m_previewKey[2] = video->GetCurrentVideo();
            m_previewKey[3] = video->GetCurrentSubtitle();
        }
    }
}

void MyMainWindow::ReleaseAVSource() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pPreviewSource != nullptr) {
        // The preview holds either a disc item's source or a media file's.
        const QList<TaskItem*> discItems = m_discSources.keys(m_pPreviewSource);
        if (discItems.isEmpty()) {
            m_videoTasks.FreeOpenSources();
        } else {
            freeDiscSources(discItems);
        }
        m_pPreviewSource = nullptr;
    }
    // Forgets the saved stream choice, even when no source was held.
    m_previewKey[0] = -1;
    m_previewKey[1] = -1000;
    m_previewKey[2] = -1000;
    m_previewKey[3] = -1;
}

void MyMainWindow::ReleaseAVImport() {
    qDebug("%s", Q_FUNC_INFO);
    // Only the window's pointer is dropped; the importer itself is not freed here.
    m_pPreviewImporter = nullptr;
}

void MyMainWindow::on_StopPreview() {
    qDebug("%s", Q_FUNC_INFO);
    m_pPlayingItem = nullptr;
    shouldSelectItem();
    ui->TaskTreeView->viewport()->update();
}

void MyMainWindow::slt_treeViewDoubleClick() {
    qDebug("%s", Q_FUNC_INFO);
    TaskItem* task = shouldSelectItem();
    // A missing task passes this test, so the signal below can carry null.
    if (task != nullptr && !task->IsPreviewable()) {
        return;
    }
    emit sendSetPlayTaskItem(task);
    ui->playerFrame->PlayerPlay();
}

void MyMainWindow::MainUiPlayerPause() {
    qDebug("%s", Q_FUNC_INFO);
    AVBased::IPlayer* player = ui->playerFrame != nullptr ? ui->playerFrame->GetPlayer() : nullptr;
    if (player != nullptr && player->GetState() == AVBased::PLAYER_PLAYING) {
        ui->playerFrame->PlayerPause();
    }
}

void MyMainWindow::MainUiPlayerPlay() {
    qDebug("%s", Q_FUNC_INFO);
    if (ui->playerFrame != nullptr) {
        ui->playerFrame->PlayerPlay();
    }
}

void MyMainWindow::resetFontsPath() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pAVManager == nullptr) {
        return;
    }
    // This is the same fonts.conf that waitForFontCache gives to its thread; both paths must
    // change together.
    const QByteArray value =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/fonts.conf")).toUtf8();
    qDebug("%s optName = %s optVal = %s", Q_FUNC_INFO, AVBased::AVMANAGER_OPTION_FONT_CONFIG,
           value.constData());
    if (!m_pAVManager->SetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, value.constData())) {
        qWarning("%s: the AV manager refused %s: %s", Q_FUNC_INFO,
                 AVBased::AVMANAGER_OPTION_FONT_CONFIG, GetTarvoException()->GetMessage());
    }
}

void MyMainWindow::slt_onActived(QEvent* event) {
    qDebug("%s", Q_FUNC_INFO);
    if (event != nullptr && ui->playerFrame != nullptr) {
        ui->playerFrame->onWindowActivated(event);
    }
}

void MyMainWindow::mousePressEvent(QMouseEvent* event) {
    // The event is valid only while it is being handled, so a receiver has to use it directly and
    // not keep the pointer. The base class then handles the press as usual.
    emit sig_active(event);
    MyWidget::mousePressEvent(event);
}
