// Import of media files into tasks: the format rule, the reading of each
// file by the AV manager and the tasks made from what it reports, under a
// progress dialog that can be cancelled. The files are read on worker
// threads (Internal::ImportProber) while this thread turns the results into
// tasks in list order and keeps the window painted.
#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>

#include <vector>

#include "AVBased/avmanager.h"
#include "AVBased/player.h"
#include "CAppSettings.h"
#include "ImportFailures.h"
#include "ImportFormatRule.h"
#include "ImportNaming.h"
#include "ImportProber.h"
#include "PreviewFrame.h"
#include "QCMultiStream.h"
#include "QCMultiStreamInfo.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

constexpr int kProgressWidth = 500;
// How long the loop may go without handling the window's events.
constexpr qint64 kEventIntervalMs = 15;
constexpr Qt::WindowFlags kProgressFlags =
    Qt::Sheet | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;

// What the import does with one path of the list.
enum class PathRoute { Probe, Unrecognised, Program, DiscImage };

struct PlannedPath {
    QString path;  // native separators
    QString fileName;
    PathRoute route = PathRoute::Probe;
    int probeIndex = -1;
};

int audioStreamCount(const VideoItem* item) {
    return item->GetCurrentStreamSelection().GetAudioStreamCount();
}

}  // namespace

VideoItem* MyMainWindow::NewVideoTask(AVBased::IAVImporter* importer, QString path, QString name,
                                      QString destName, double duration, double start,
                                      bool isChapter) {
    return m_videoTasks.NewVideoTask(importer, path, name, destName, duration, start, isChapter);
}

bool MyMainWindow::CreateAVSourceByVideoItem(TaskItem* item) {
    const bool made = m_videoTasks.CreateAVSourceByVideoItem(item);
    m_pPreviewSource = m_videoTasks.GetPreviewSource();
    return made;
}

bool MyMainWindow::isPermitFormat(QString& suffix) {
    const bool permitted = ImportFormatRule::fromAppSettings().permits(suffix);
    suffix = QStringLiteral("*.") + suffix;
    return permitted;
}

bool MyMainWindow::isEncryption(AVBased::IAVImporter* importer) {
    if (importer == nullptr) {
        return false;
    }
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    return movie != nullptr && (movie->flags & AVBased::MovieInfo::MOVIE_FLAG_ENCRYPTED) != 0;
}

void MyMainWindow::importTaskList(QStringList paths) {
    if (paths.isEmpty()) {
        return;
    }
    if (m_bImporting) {
        // A request that arrives while an import runs (the progress dialog
        // keeps the event loop going) waits for its turn instead of running
        // inside the other.
        m_queuedImportPaths.append(paths);
        return;
    }
    m_bImporting = true;
    importPathList(paths);
    while (!m_queuedImportPaths.isEmpty()) {
        const QStringList next = m_queuedImportPaths;
        m_queuedImportPaths.clear();
        importPathList(next);
    }
    m_bImporting = false;
}

void MyMainWindow::importPathList(const QStringList& paths) {
    qDebug("%s: %d file(s)", Q_FUNC_INFO, static_cast<int>(paths.size()));
    if (AVBased::IPlayer* player = ui->playerFrame->GetPlayer()) {
        if (player->GetState() == AVBased::PLAYER_PLAYING) {
            MainUiPlayerClose();
        }
    }

    // Every decision that needs no reading is made first, so that the
    // workers read only the files the format rule lets through.
    const ImportFormatRule rule = ImportFormatRule::fromAppSettings();
    std::vector<PlannedPath> plan;
    std::vector<QByteArray> probePaths;
    plan.reserve(static_cast<size_t>(paths.size()));
    for (const QString& original : paths) {
        PlannedPath planned;
        planned.path = QDir::toNativeSeparators(original);
        const QFileInfo info(planned.path);
        planned.fileName = info.fileName();
        const QString suffix = info.suffix();
        // A file named twice is read twice and becomes two tasks.
        if (ImportFormatRule::isDiscImageSuffix(suffix) &&
            g_appSettings.GetProductKind() != kVideo) {
            planned.route = PathRoute::DiscImage;
        } else if (!rule.permits(suffix)) {
            planned.route = PathRoute::Unrecognised;
        } else if (ImportFormatRule::isProgramSuffix(suffix)) {
            planned.route = PathRoute::Program;
        } else {
            planned.probeIndex = static_cast<int>(probePaths.size());
            probePaths.push_back(planned.path.toUtf8());
        }
        plan.push_back(planned);
    }

    const int total = static_cast<int>(plan.size());
    QProgressDialog progress(tr("Loading files...", "正在加载文件..."), tr("Cancel", "取消"), 0,
                             total, this, kProgressFlags);
    progress.setLabel(new QLabel(tr("Loading files...", "正在加载文件...")));
    progress.setWindowModality(Qt::WindowModal);
    progress.resize(kProgressWidth, progress.height());
    progress.show();

    const int probeCount = static_cast<int>(probePaths.size());
    // The window's child: files still being read when the import ends are
    // finished on their threads without the import waiting for them.
    auto* prober = new Internal::ImportProber(m_pAVManager, std::move(probePaths),
                                              Internal::ImportProber::threadsFor(probeCount), this);
    prober->start();

    ImportFailures failures;
    // When the workers are ahead, results are taken without waiting; the
    // window still repaints and sees a cancel between files.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int i = 0; i < total; ++i) {
        progress.setValue(i);
        if (sinceEvents.elapsed() >= kEventIntervalMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (progress.wasCanceled()) {
            break;
        }
        const PlannedPath& planned = plan[static_cast<size_t>(i)];
        if (i == 0) {
            m_strLastOpenFileDir = QDir::toNativeSeparators(QFileInfo(planned.path).absolutePath());
        }
        switch (planned.route) {
            case PathRoute::Unrecognised:
                failures.unrecognised.append(planned.fileName);
                continue;
            case PathRoute::Program:
                failures.unreadable.append(planned.fileName);
                continue;
            case PathRoute::DiscImage:
                // The disc import takes it at its place in the list, so the
                // tasks keep the order the user gave.
                importBDDVDTask(planned.path);
                continue;
            case PathRoute::Probe:
                break;
        }
        if (!waitForImporter(*prober, planned.probeIndex, progress)) {
            break;
        }
        qDebug("%s %d: CreateImporterByFile(%s)", Q_FUNC_INFO, __LINE__,
               qUtf8Printable(planned.path));
        const Internal::ImportProber::Result read = prober->take(planned.probeIndex);
        if (read.importer == nullptr) {
            qDebug("%s %d: Fail to create importer. %s", Q_FUNC_INFO, __LINE__,
                   qUtf8Printable(read.error));
            failures.unreadable.append(planned.fileName);
            continue;
        }
        addImportedFile(read.importer, planned.path, &failures);
    }
    // Files still being read after a cancel are finished on their threads
    // (the prober frees their importers): the import never waits on a
    // source that does not answer, and the next import starts at once.
    prober->cancel();
    letProberEnd(prober);
    progress.setValue(total);

    if (!failures.isEmpty()) {
        fatalErrorText(tr("Import Error", "导入错误"),
                       failures.text(g_appSettings.GetProductKind()), QMessageBox::Ok,
                       QMessageBox::Critical, QString());
    } else {
        VoiceControlSystem(QStringLiteral("Import"));
    }

    switchoverItemMode(m_bdFileMode);
    ResetWhenHasNoTask();
    m_focusRow = ui->TaskTreeView->GetTaskCount() - 1;
    if (m_focusRow >= 0) {
        ui->TaskTreeView->SelectRow(m_focusRow);
    } else {
        ui->TaskTreeView->SelectIndex(QModelIndex());
        shouldSelectItem();
    }
}

bool MyMainWindow::waitForImporter(Internal::ImportProber& prober, int index,
                                   QProgressDialog& progress) {
    while (!prober.isReady(index)) {
        if (progress.wasCanceled()) {
            return false;
        }
        QEventLoop loop;
        connect(&prober, &Internal::ImportProber::ready, &loop, &QEventLoop::quit);
        connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        // The worker's notice is queued to this thread, so it cannot slip
        // between the test above and the loop.
        loop.exec();
    }
    return true;
}

void MyMainWindow::letProberEnd(Internal::ImportProber* prober) {
    if (prober->isFinished()) {
        delete prober;
        return;
    }
    connect(prober, &Internal::ImportProber::finished, prober, &QObject::deleteLater);
}

void MyMainWindow::endProbers() {
    // The workers use the AV manager: each prober waits for its own.
    qDeleteAll(findChildren<Internal::ImportProber*>(QString(), Qt::FindDirectChildrenOnly));
}

void MyMainWindow::addImportedFile(AVBased::IAVImporter* importer, const QString& path,
                                   ImportFailures* failures) {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    qDebug("%s: Succeed to create importer. Importer is: %s", Q_FUNC_INFO,
           importer->GetImporterInfo()->name);
    VideoItem* item = NewVideoTask(importer, path, fileName, info.completeBaseName(), 0, 0, false);
    if (item == nullptr) {
        importer->Free();
        failures->unreadable.append(fileName);
        return;
    }
    if (isEncryption(importer)) {
        qDebug("%s %d: File is encryption.", Q_FUNC_INFO, __LINE__);
        failures->protectedFiles.append(fileName);
        delete item;  // the last holder of the importer frees it
        return;
    }
    if (m_bMKV) {
        appendChapterTasks(item, importer, path, info.completeBaseName());
        updateUIInfoForMKV();
    }
    // The MXF products convert each stream of a file by its own record.
    if (m_bMXF) {
        addStreamRecords(item, importer);
    }
    const int kind = g_appSettings.GetProductKind();
    if (ImportFormatRule::isMxfSuffix(info.suffix()) && (kind == kUltimate || kind == kVideo) &&
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_MOVIE_INFO_EXT) != nullptr) {
        const int audioCount = audioStreamCount(item);
        if (audioCount > 1) {
            item->SetMultiStream(true);
        }
        item->SetCurrentAudio(audioCount > 0 ? 0 : -1);
    }

    item->SetKind(item->HasVideo() ? TaskItem::KIND_VIDEO_FILE : TaskItem::KIND_AUDIO_FILE);
    qDebug("%s %d: TreeView AddTask.", Q_FUNC_INFO, __LINE__);
    ui->TaskTreeView->AddTask(item);
    m_taskItems.append(item);
    m_itemSourcePaths.insert(item, path);
    addPathToFileSystemWatcher(m_pFileWatcher, path);
}

void MyMainWindow::appendChapterTasks(VideoItem* item, AVBased::IAVImporter* importer,
                                      const QString& path, const QString& baseName) {
    auto* chapters = static_cast<AVBased::IChapterInfoName*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_CHAPTERS));
    const int count = chapters != nullptr ? chapters->GetChapterCount() : 0;
    for (int i = 0; i < count; ++i) {
        const AVBased::ChapterInfo* chapter = chapters->GetChapter(i);
        if (chapter == nullptr) {
            continue;
        }
        const QString name = QString::fromUtf8(chapter->name != nullptr ? chapter->name : "");
        const QString destination = chapterDestName(baseName, name);
        const double start = chapter->startMs == -1 ? 0.0 : chapter->startMs / 1000.0;
        const double length =
            chapter->endMs != -1 ? (chapter->endMs / 1000) - start : item->GetDuration() - start;
        VideoItem* child = NewVideoTask(importer, path, name, destination, length, start, true);
        if (child == nullptr) {
            continue;
        }
        child->SetChecked(false);
        item->AppendChild(child);
    }
}

void MyMainWindow::addStreamRecords(VideoItem* item, AVBased::IAVImporter* importer) {
    if (const AVBased::MovieInfo* movie = importer->GetMovieInfo(0)) {
        for (uint32_t s = 0; s < movie->streamCount; ++s) {
            auto* record = new QCMultiStreamInfo(&movie->streams[s]);
            record->SetSourceType(QCMultiStreamInfo::SOURCE_MEDIA_FILE);
            item->AddStreamInfo(record);
            if (m_pMultiStreamManager != nullptr) {
                m_pMultiStreamManager->FillStreamInfo(record);
            }
        }
    }
    item->SetMultiStream(true);
    item->SetMergeTracksAvailable(true);
}
