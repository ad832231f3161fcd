#include "DVDItem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QProgressDialog>
#include <QTextCodec>

#include "AVBased/avimporter.h"
#include "AVBased/avsource.h"
#include "QCMultiStreamInfo.h"
#include "SharedImporters.h"
#include "TarvoRuntime.h"
#include "sizetexts.h"
#include "TranslatedName.h"
#include "sysutils_sync.h"

namespace {

constexpr TranslatableText kChapterName =
    QT_TRANSLATE_NOOP3("DVDItem", "Chapter%1_%2", "章节%1_%2");

}  // namespace

DVDItem::DVDItem(DVDItem* parent)
    : TaskItem(nullptr), m_pMutex(std::make_unique<TarvoBased::CXMutex>()) {
    if (parent == nullptr) {
        return;
    }
    parent->AppendChild(this);
    registerSharedSource(parent->m_pImporter);
    m_pDVDInfo = parent->m_pDVDInfo;
    m_pTitle = parent->m_pTitle;
    m_pTitleSet = parent->m_pTitleSet;
    m_pMovie = parent->m_pMovie;
    m_strDiscPath = parent->m_strDiscPath;
    m_bFullDiscCopy = parent->m_bFullDiscCopy;
    m_pProgress = parent->m_pProgress;
}

DVDItem::~DVDItem() {
    m_pMutex.reset();
    SharedImporters::release(this);
    m_pImporter = nullptr;
    m_pDVDInfo = nullptr;
}

void DVDItem::setProgressDialog(QProgressDialog* dialog) {
    m_pProgress = dialog;
}

void DVDItem::registerSharedSource(AVBased::IAVImporter* importer) {
    if (importer == nullptr) {
        return;
    }
    SharedImporters::hold(this, importer);
    m_pImporter = importer;
}

void DVDItem::initDiscItem() {
    SetKind(KIND_DVD_DISC);
    SetChecked(false);
    SetTaskName(QDir::toNativeSeparators(m_strDiscPath));
    SetTaskDstName(QStringLiteral(" "));
    SetTaskFullPath(m_strDiscPath);
    SetPreviewable(false);
    SetEditable(false);
    SetSeekable(false);
}

bool DVDItem::cancelled() const {
    // Only the user's Cancel counts: a dialog that closed itself at its
    // maximum is no cancel.
    return m_pProgress != nullptr && m_pProgress->wasCanceled();
}

void DVDItem::copyStreams(DVDItem* target, const AVBased::MovieInfo* movie) {
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        auto* record = new QCMultiStreamInfo(&movie->streams[i]);
        record->SetSourceType(QCMultiStreamInfo::SOURCE_DVD);
        target->AddStreamInfo(record);
        if (movie->streams[i].type == AVBased::STREAM_TYPE_VIDEO) {
            target->SetSourcePixelAspect(movie->streams[i].PixelAspect());
        }
    }
    target->SetMultiStream(true);
    target->SetMergeTracksAvailable(false);
}

bool DVDItem::produceTitleChpaterInfo() {
    if (m_pDVDInfo == nullptr || m_pImporter == nullptr) {
        return false;
    }
    const int setCount = m_pDVDInfo->GetTitleSetCount();
    if (m_pProgress != nullptr) {
        // Two steps per title set, and never the maximum itself, at which the
        // dialog would close.
        m_pProgress->setMaximum(qMax(m_pProgress->maximum(), m_pProgress->value()) + 2 * setCount +
                                1);
    }
    int movieNumber = 0;
    int titleNumber = 1;
    double total = 0;
    for (int i = 0; i < setCount; ++i) {
        if (cancelled()) {
            removeAllChildren();
            return false;
        }
        if (m_pProgress != nullptr) {
            m_pProgress->setValue(m_pProgress->value() + 2);
        }
        QCoreApplication::processEvents();
        const AVBased::DVDTitleSet* set = m_pDVDInfo->GetTitleSet(i);
        if (set == nullptr) {
            continue;
        }
        if (set->state == AVBased::DVDTitleSet::STATE_NOT_OFFERED) {
            // The titles of a set that cannot be read are not listed; the
            // run log says why.
            for (int j = 0; j < set->titleCount && set->problem != nullptr; ++j) {
                if (const AVBased::MovieInfo* movie = m_pImporter->GetMovieInfo(movieNumber + j)) {
                    qWarning("%s: title %s of %s is not listed: %s", Q_FUNC_INFO, movie->name,
                             qUtf8Printable(m_strDiscPath), set->problem);
                }
            }
            movieNumber += set->titleCount;
            continue;
        }
        for (int j = 0; j < set->titleCount; ++j) {
            if (cancelled()) {
                removeAllChildren();
                return false;
            }
            const AVBased::DVDTitle& record = set->titles[j];
            const AVBased::MovieInfo* movie = m_pImporter->GetMovieInfo(movieNumber);
            ++movieNumber;
            if (record.duration < kShortestListed) {
                continue;
            }
            if (movie == nullptr) {
                qWarning("%s: the importer has no movie %d; the title is left out", Q_FUNC_INFO,
                         movieNumber - 1);
                continue;
            }
            qDebug("%s: index = %d", Q_FUNC_INFO, movieNumber - 1);
            auto* title = new DVDItem(this);
            title->SetKind(KIND_DVD_TITLE);
            title->m_pTitle = &record;
            title->m_pTitleSet = set;
            title->m_pMovie = movie;
            copyStreams(title, movie);
            const QString name = QString::fromUtf8(movie->name);
            title->SetTaskName(name);
            title->m_nMovieId = movie->id;
            title->SetTaskFullPath(QStringLiteral("%1/%2").arg(
                m_strDiscPath, QTextCodec::codecForLocale()->toUnicode(movie->name)));
            title->SetTaskDstName(removeIllegalFileNameChars(name));
            const QString length = LengthText(record.duration);
            title->SetDurationText(length);
            title->SetTrimmedLengthText(length);
            title->SetStartTime(0);
            title->SetDuration(record.duration);
            title->m_nTitleSetIndex = i;
            title->m_nTitleIndex = j;
            title->m_nChapterIndex = -1;
            title->SetCropRect(0, 0, set->video.width, set->video.height);
            title->SetTrimStart(0);
            title->SetTrimEnd(-1);
            title->SetSourceVideoWidth(set->video.width);
            title->SetSourceVideoHeight(set->video.height);
            title->SetChecked(m_pDVDInfo->IsDefaultSelected(movie->id));
            makeChapters(title, set, titleNumber);
            if (cancelled()) {
                removeAllChildren();
                return false;
            }
            ++titleNumber;
            total += record.duration;
        }
    }
    SetDuration(total);
    SetDurationText(QStringLiteral(" "));
    SetTrimmedLengthText(QStringLiteral(" "));
    return true;
}

void DVDItem::makeChapters(DVDItem* title, const AVBased::DVDTitleSet* set, int titleNumber) {
    const AVBased::DVDTitle& record = *title->m_pTitle;
    int chapterNumber = 1;
    for (int k = 0; k < record.chapterCount && record.chapterStarts != nullptr; ++k) {
        if (cancelled()) {
            return;
        }
        const double start = record.chapterStarts[k];
        const double next =
            k + 1 < record.chapterCount ? record.chapterStarts[k + 1] : record.duration;
        const double length = next - start;
        if (length < kShortestListed) {
            continue;
        }
        auto* chapter = new DVDItem(title);
        chapter->SetKind(KIND_DVD_CHAPTER);
        chapter->SetTaskName(TranslatedName("DVDItem", kChapterName,
                                            {QString::number(titleNumber),
                                             QString::number(chapterNumber)})
                                 .text());
        chapter->SetTaskDstName(chapter->GetTaskName());
        chapter->SetTaskFullPath(title->GetTaskFullPath() +
                                 QString::fromUtf8(title->m_pMovie->name));
        chapter->m_nMovieId = title->m_nMovieId;
        copyStreams(chapter, title->m_pMovie);
        ++chapterNumber;
        const QString text = LengthText(length);
        chapter->SetDurationText(text);
        chapter->SetTrimmedLengthText(text);
        chapter->SetStartTime(start);
        chapter->SetDuration(length);
        chapter->m_nTitleSetIndex = title->m_nTitleSetIndex;
        chapter->m_nTitleIndex = title->m_nTitleIndex;
        chapter->m_nChapterIndex = k;
        chapter->SetCropRect(0, 0, set->video.width, set->video.height);
        chapter->SetTrimStart(static_cast<int>(start * 1000));
        chapter->SetTrimEnd(static_cast<int>((length + start) * 1000));
        chapter->SetSourceVideoWidth(set->video.width);
        chapter->SetSourceVideoHeight(set->video.height);
        chapter->SetChecked(title->IsChecked());
    }
}

const AVBased::DVDAudioInfo* DVDItem::getCurrentAudioInfo() const {
    if (m_pTitle == nullptr || m_nCurAudio < 0 || m_nCurAudio >= m_pTitle->audioCount ||
        m_nCurAudio >= AVBased::DVD_MAX_AUDIO_STREAMS) {
        return nullptr;
    }
    return &m_pTitle->audios[m_nCurAudio];
}

const AVBased::DVDSubtitleInfo* DVDItem::getCurrentSubtitleInfo() const {
    if (m_pTitle == nullptr || m_nCurSubtitle < 0 || m_nCurSubtitle >= m_pTitle->subtitleCount ||
        m_nCurSubtitle >= AVBased::DVD_MAX_SUBTITLE_STREAMS) {
        return nullptr;
    }
    return &m_pTitle->subtitles[m_nCurSubtitle];
}

bool DVDItem::HasVideo() const {
    return GetKind() != KIND_DVD_DISC;
}

bool DVDItem::HasAudio() const {
    return m_pTitle != nullptr && m_pTitle->audioCount > 0;
}

bool DVDItem::createAVRawSource(DVDItem* item) {
    if (item == nullptr) {
        return false;
    }
    qDebug("[%s - %d] createAVRawSource", __FILE__, __LINE__);
    free();
    const AVBased::DVDTitle* title = item->m_pTitle;
    const int audioId = title != nullptr && title->audioCount > 0 ? title->audios[0].id : -1;
    qDebug("movieId = 0X%X, videostreamid = 0X%X, audiostreamid = 0X%0X", item->m_nMovieId,
           AVBased::DVD_VIDEO_STREAM_ID, audioId);
    if (m_pImporter == nullptr || item->m_nMovieId < 0) {
        return false;
    }
    m_pImporter->PrepareRawSource();
    m_pAVSource =
        m_pImporter->CreateRawSource(item->m_nMovieId, AVBased::DVD_VIDEO_STREAM_ID, audioId);
    if (m_pAVSource == nullptr) {
        qWarning("%s: no source of title %d: %s", Q_FUNC_INFO, item->m_nMovieId,
                 GetTarvoException()->GetMessage());
    }
    return m_pAVSource != nullptr;
}

void DVDItem::free() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pAVSource != nullptr) {
        qDebug("m_pAVSource->Free()");
        m_pAVSource->Free();
        m_pAVSource = nullptr;
    }
}

TaskItem* DVDItem::GetFirstCheckedChild() {
    for (int row = 0; row < ChildCount(); ++row) {
        TaskItem* child = Child(row);
        if (child != nullptr && child->IsChecked()) {
            return child;
        }
    }
    return nullptr;
}

void DVDItem::removeAllChildren() {
    if (ChildCount() > 0) {
        RemoveChildren(0, ChildCount());
    }
}
