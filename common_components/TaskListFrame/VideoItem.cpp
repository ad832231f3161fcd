#include "VideoItem.h"

#include <QDebug>
#include <algorithm>
#include <map>

#include "AVBased/avimporter.h"
#include "AVBased/avsource.h"
#include "SharedImporters.h"
#include "sysutils_sync.h"

VideoItem::VideoItem(TaskItem* parent)
    : TaskItem(parent), m_pMutex(std::make_unique<TarvoBased::CXMutex>()) {
    SetKind(KIND_VIDEO_FILE);
    SetCheckable(true);
}

VideoItem::~VideoItem() {
    qDebug("%s", Q_FUNC_INFO);
    m_pMutex.reset();
    m_movies.clear();
    m_selections.clear();

    SharedImporters::release(this);
    m_pSharedImporter = nullptr;
}

int VideoItem::SharedImporterHolders(AVBased::IAVImporter* importer) {
    return SharedImporters::holders(importer);
}

void VideoItem::registerSharedImporter(AVBased::IAVImporter* importer) {
    if (importer == nullptr) {
        return;
    }
    SharedImporters::hold(this, importer);
    m_pSharedImporter = importer;
}

bool VideoItem::HasVideo() const {
    return GetVideoStreamInfo() != nullptr;
}

bool VideoItem::HasAudio() const {
    return GetAudioStreamInfo() != nullptr;
}

void VideoItem::SetMovieCount(unsigned n) {
    m_movies.clear();
    m_selections.clear();
    m_movies.resize(n);
    m_selections.resize(n);
    m_nCurMovie = m_nCurAudio = m_nCurVideo = m_nCurSubtitle = -1;
}

void VideoItem::SetMovie(unsigned index, const AVBased::MovieInfo* movie) {
    qDebug("%s index = %u", Q_FUNC_INFO, index);
    if (index >= m_movies.size() || movie == nullptr) {
        qWarning("%s: no movie stored at %u of %zu", Q_FUNC_INFO, index, m_movies.size());
        return;
    }
    if (&m_movies[index] != movie) {
        m_movies[index] = *movie;  // cleared, then deep-copied
    }
    if (m_nCurMovie < 0) {
        m_nCurMovie = static_cast<int>(index);
    }
    // Rebuilt from scratch, so storing a movie again does not list its
    // streams twice.
    StreamSelection selection;
    const AVBased::MovieInfo& copy = m_movies[index];
    for (uint32_t p = 0; p < copy.streamCount; ++p) {
        switch (copy.streams[p].type) {
            case AVBased::STREAM_TYPE_AUDIO:
                selection.AddAudioStreamIndex(static_cast<int>(p));
                break;
            case AVBased::STREAM_TYPE_VIDEO:
                selection.AddVideoStreamIndex(static_cast<int>(p));
                break;
            case AVBased::STREAM_TYPE_SUBTITLE:
                selection.AddSubtitleStreamIndex(static_cast<int>(p));
                break;
            default:
                break;
        }
        qDebug("%s AudioStreamCount:%d, VideoStreamCount:%d, SubtitleStreamCount:%d", Q_FUNC_INFO,
               selection.GetAudioStreamCount(), selection.GetVideoStreamCount(),
               selection.GetSubtitleStreamCount());
    }
    m_selections[index] = selection;
    // Streams are chosen from the current movie only: a later movie's lists
    // say nothing about the current movie's table.
    if (static_cast<int>(index) == m_nCurMovie) {
        if (m_nCurAudio < 0 && selection.GetAudioStreamCount() > 0) {
            m_nCurAudio = 0;
        }
        if (m_nCurVideo < 0 && selection.GetVideoStreamCount() > 0) {
            m_nCurVideo = 0;
        }
    }
}

AVBased::StreamInfo* VideoItem::chosenStream(int choice, int kind) const {
    if (m_nCurMovie < 0 || m_nCurMovie >= static_cast<int>(m_movies.size()) || choice < 0) {
        return nullptr;
    }
    const StreamSelection& selection = m_selections[m_nCurMovie];
    int position = -1;
    switch (kind) {
        case AVBased::STREAM_TYPE_AUDIO:
            position = selection.GetAudioStreamIndex(choice);
            break;
        case AVBased::STREAM_TYPE_VIDEO:
            position = selection.GetVideoStreamIndex(choice);
            break;
        case AVBased::STREAM_TYPE_SUBTITLE:
            position = selection.GetSubtitleStreamIndex(choice);
            break;
        default:
            break;
    }
    return const_cast<AVBased::StreamInfo*>(StreamAt(&m_movies[m_nCurMovie], position));
}

const AVBased::StreamInfo* VideoItem::StreamAt(const AVBased::MovieInfo* movie, int position) {
    if (movie == nullptr || movie->streams == nullptr || position < 0 ||
        static_cast<uint32_t>(position) >= movie->streamCount) {
        return nullptr;
    }
    return &movie->streams[position];
}

AVBased::StreamInfo* VideoItem::GetAudioStreamInfo() const {
    AVBased::StreamInfo* stream = chosenStream(m_nCurAudio, AVBased::STREAM_TYPE_AUDIO);
    qDebug("%s index = %d", Q_FUNC_INFO, m_nCurAudio);
    return stream;
}

AVBased::StreamInfo* VideoItem::GetVideoStreamInfo() const {
    AVBased::StreamInfo* stream = chosenStream(m_nCurVideo, AVBased::STREAM_TYPE_VIDEO);
    qDebug("%s index = %d", Q_FUNC_INFO, m_nCurVideo);
    return stream;
}

AVBased::StreamInfo* VideoItem::GetSubtitleStreamInfo() const {
    AVBased::StreamInfo* stream = chosenStream(m_nCurSubtitle, AVBased::STREAM_TYPE_SUBTITLE);
    qDebug("%s index = %d", Q_FUNC_INFO, m_nCurSubtitle);
    return stream;
}

StreamSelection VideoItem::GetStreamSelection(int movie) const {
    if (movie < 0 || movie >= static_cast<int>(m_selections.size())) {
        return StreamSelection();
    }
    return m_selections[movie];
}

StreamSelection VideoItem::GetCurrentStreamSelection() const {
    return GetStreamSelection(m_nCurMovie);
}

const AVBased::MovieInfo* VideoItem::GetMovieInfo(int i) const {
    return i >= 0 && i < static_cast<int>(m_movies.size()) ? &m_movies[i] : nullptr;
}

const AVBased::MovieInfo* VideoItem::GetCurMovieInfo() const {
    return GetMovieInfo(m_nCurMovie);
}

double VideoItem::GetCurDuration() {
    const AVBased::StreamInfo* audio = chosenStream(m_nCurAudio, AVBased::STREAM_TYPE_AUDIO);
    const AVBased::StreamInfo* video = chosenStream(m_nCurVideo, AVBased::STREAM_TYPE_VIDEO);
    const double a = audio != nullptr ? audio->duration : 0.0;
    const double v = video != nullptr ? video->duration : 0.0;
    const double duration = std::max(a, v);
    SetDuration(duration);
    return duration;
}

bool VideoItem::createAVSource(TaskItem* item) {
    qDebug("%s createAVSource()..", Q_FUNC_INFO);
    free();
    auto* chosen = dynamic_cast<VideoItem*>(item);
    if (chosen == nullptr) {
        return false;
    }
    qDebug("%s index = %d", Q_FUNC_INFO, chosen->GetCurrentMovie());
    const AVBased::MovieInfo* movie = chosen->GetCurMovieInfo();
    if (movie == nullptr) {
        return false;
    }
    const AVBased::StreamInfo* video = chosen->GetVideoStreamInfo();
    const AVBased::StreamInfo* audio = chosen->GetAudioStreamInfo();
    const int movieId = movie->id;
    const int videoId = video != nullptr ? video->id : -1;
    const int audioId = audio != nullptr ? audio->id : -1;
    qDebug("movieId = %d, videostreamid = %d, audiostreamid = %d", movieId, videoId, audioId);
    if (m_pSharedImporter == nullptr) {
        return false;
    }
    m_pAVSource = m_pSharedImporter->CreateRawSource(movieId, videoId, audioId);
    return m_pAVSource != nullptr;
}

void VideoItem::free() {
    qDebug("%s m_pAVSource->Free()", Q_FUNC_INFO);
    if (m_pAVSource != nullptr) {
        m_pAVSource->Free();
        m_pAVSource = nullptr;
    }
}
