#include "mymainwindow_tasks.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "AVBased/avimporter.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"

QString MyMainWindowTasks::durationText(double seconds) {
    return TaskItem::LengthText(seconds);
}

VideoItem* MyMainWindowTasks::NewVideoTask(AVBased::IAVImporter* importer, QString path,
                                           QString name, QString destName, double duration,
                                           double start, bool isChapter) {
    if (importer == nullptr) {
        qWarning("%s: no importer for %s", Q_FUNC_INFO, qUtf8Printable(path));
        return nullptr;
    }
    auto* item = new VideoItem(nullptr);
    item->SetTaskName(name);
    item->SetTaskFullPath(QDir::toNativeSeparators(path));
    item->registerSharedImporter(importer);

    const QString base = QFileInfo(name).completeBaseName();
    item->SetTaskDstName(
        m_pTaskTreeView != nullptr ? m_pTaskTreeView->GetUniqueDstName(base, destName) : destName);

    const int movieCount = std::max(0, importer->GetMovieCount());
    item->SetMovieCount(static_cast<unsigned>(movieCount));
    for (int i = 0; i < movieCount; ++i) {
        item->SetMovie(static_cast<unsigned>(i), importer->GetMovieInfo(i));
    }

    item->SetStartTime(start);
    item->SetTrimStart(static_cast<int>(start * 1000));
    if (isChapter) {
        item->SetDuration(duration);
        item->SetTrimEnd(static_cast<int>((duration + start) * 1000));
    } else {
        item->GetCurDuration();
    }
    const QString lengthText = durationText(item->GetDuration());
    item->SetDurationText(lengthText);
    item->SetTrimmedLengthText(lengthText);

    if (const AVBased::StreamInfo* video = item->GetVideoStreamInfo()) {
        CropRectF crop;
        crop.right = static_cast<float>(video->width);
        crop.bottom = static_cast<float>(video->height);
        item->SetCropRectF(crop);
        item->SetSourceVideoWidth(video->width);
        item->SetSourceVideoHeight(video->height);
        item->SetSourcePixelAspect(video->PixelAspect());
    }
    const AVBased::MovieInfo* first = importer->GetMovieInfo(0);
    item->SetDeinterlace(first != nullptr &&
                         (first->flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED) != 0);

    item->SetKind(item->HasVideo() ? TaskItem::KIND_VIDEO_FILE : TaskItem::KIND_AUDIO_FILE);
    return item;
}

bool MyMainWindowTasks::CreateAVSourceByVideoItem(TaskItem* item) {
    for (auto it = m_itemSources.begin(); it != m_itemSources.end();) {
        if (it.key() != nullptr && it.key()->IsVideoFileKind()) {
            if (auto* open = dynamic_cast<VideoItem*>(it.key())) {
                open->free();
            }
            if (m_pPreviewSource == it.value()) {
                m_pPreviewSource = nullptr;
            }
            it = m_itemSources.erase(it);
        } else {
            ++it;
        }
    }
    auto* video = dynamic_cast<VideoItem*>(item);
    if (video == nullptr) {
        return false;
    }
    video->createAVSource(item);
    m_pPreviewSource = video->GetAVSource();
    if (m_pPreviewSource == nullptr) {
        return false;
    }
    m_itemSources.insert(item, m_pPreviewSource);
    return true;
}

void MyMainWindowTasks::ForgetItem(TaskItem* item) {
    const auto found = m_itemSources.constFind(item);
    if (found != m_itemSources.constEnd()) {
        if (m_pPreviewSource == found.value()) {
            m_pPreviewSource = nullptr;
        }
        m_itemSources.remove(item);
    }
}

void MyMainWindowTasks::FreeOpenSources() {
    for (auto it = m_itemSources.constBegin(); it != m_itemSources.constEnd(); ++it) {
        if (auto* video = dynamic_cast<VideoItem*>(it.key())) {
            video->free();
        }
    }
    m_itemSources.clear();
    m_pPreviewSource = nullptr;
}
