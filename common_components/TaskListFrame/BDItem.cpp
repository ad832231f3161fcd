#include "BDItem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/avsource.h"
#include "AVBased/bdloader.h"
#include "QCMultiStreamInfo.h"
#include "SharedImporters.h"
#include "TarvoRuntime.h"
#include "AbandonedEntries.h"
#include "TmpFile.h"
#include "TranslatedName.h"
#include "avbase_joblocator.h"
#include "avbase_url.h"
#include "sizetexts.h"
#include "sysutils_sync.h"

namespace {

// The names of titles and chapters, in the interface language of their load.
constexpr TranslatableText kMainTitleName =
    QT_TRANSLATE_NOOP3("BDItem", "Title%1(Main Title)", "标题%1 (主标题)");
constexpr TranslatableText kTitleName = QT_TRANSLATE_NOOP3("BDItem", "Title%1", "标题%1");
constexpr TranslatableText kChapterName = QT_TRANSLATE_NOOP3("BDItem", "Chapter%1_%2", "章节%1_%2");

// Which items hold which loader, for the whole run; the last holder
// releases it.
std::multimap<const BDItem*, AVBased::IBDLoader*>& loaders() {
    static std::multimap<const BDItem*, AVBased::IBDLoader*> pairs;
    return pairs;
}

// Lists position p of a stream of type in selection.
void addToSelection(StreamSelection& selection, int type, int p) {
    switch (type) {
        case AVBased::STREAM_TYPE_AUDIO:
            selection.AddAudioStreamIndex(p);
            break;
        case AVBased::STREAM_TYPE_VIDEO:
            selection.AddVideoStreamIndex(p);
            break;
        case AVBased::STREAM_TYPE_SUBTITLE:
            selection.AddSubtitleStreamIndex(p);
            break;
        default:
            break;
    }
}

StreamSelection selectionOf(const AVBased::MovieInfo& movie) {
    StreamSelection selection;
    for (uint32_t p = 0; p < movie.streamCount; ++p) {
        addToSelection(selection, movie.streams[p].type, static_cast<int>(p));
    }
    return selection;
}

const AVBased::StreamInfo* streamWithId(const AVBased::MovieInfo& movie, int id) {
    for (uint32_t p = 0; p < movie.streamCount; ++p) {
        if (movie.streams[p].id == id) {
            return &movie.streams[p];
        }
    }
    return nullptr;
}

bool sameLanguage(const char* a, const char* b) {
    return (a == nullptr && b == nullptr) ||
           (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// The ids a locator carries: -1 (none found) becomes -2 (none wanted).
int locatorId(int id) {
    return id == -1 ? AVBased::CSourceURL::NONE : id;
}

}  // namespace

BDItem::BDItem(BDItem* parent)
    : TaskItem(nullptr),
      m_pMutex(std::make_unique<TarvoBased::CXMutex>()),
      m_pCallBack(std::make_unique<OnItemChangeCallBack>(this)) {
    if (parent == nullptr) {
        return;
    }
    parent->AppendChild(this);
    m_pManager = parent->m_pManager;
    registerSharedImporter(parent->m_pImporter);
    registerSharedLoader(parent->m_pLoader);
    m_strDiscName = parent->m_strDiscName;
    m_strDiscPath = parent->m_strDiscPath;
    m_bFullDiscCopy = parent->m_bFullDiscCopy;
    m_pProgress = parent->m_pProgress;
}

BDItem::~BDItem() {
    const int kind = GetKind();
    if (kind == KIND_BD_TITLE || kind == KIND_BD_CHAPTER) {
        // The timeline newSeixPath made (or the one saved over it), while
        // the name still leads to it.
        const QString path = GetTaskFullPath();
        if (!path.isEmpty()) {
            TarvoBased::removeMade(QFile::encodeName(path).toStdString());
        }
    }
    m_pMutex.reset();
    auto range = loaders().equal_range(this);
    std::vector<AVBased::IBDLoader*> held;
    for (auto it = range.first; it != range.second; ++it) {
        held.push_back(it->second);
    }
    loaders().erase(range.first, range.second);
    for (AVBased::IBDLoader* loader : held) {
        if (loaderHolders(loader) == 0) {
            loader->Release();
        }
    }
    SharedImporters::release(this);
    m_pImporter = nullptr;
    m_nSourceState = SOURCE_NONE;
}

int BDItem::loaderHolders(AVBased::IBDLoader* loader) {
    const auto& pairs = loaders();
    return static_cast<int>(std::count_if(pairs.begin(), pairs.end(),
                                          [loader](const auto& p) { return p.second == loader; }));
}

bool BDItem::setAVObjects(AVBased::IAVManager* manager, AVBased::IBDLoader* loader,
                          AVBased::IAVImporter* importer) {
    if (manager == nullptr || loader == nullptr) {
        return false;
    }
    m_pManager = manager;
    registerSharedLoader(loader);
    registerSharedImporter(importer);
    return true;
}

void BDItem::registerSharedLoader(AVBased::IBDLoader* loader) {
    if (loader == nullptr) {
        return;
    }
    auto range = loaders().equal_range(this);
    if (std::none_of(range.first, range.second,
                     [loader](const auto& pair) { return pair.second == loader; })) {
        loaders().emplace(this, loader);
    }
    m_pLoader = loader;
}

void BDItem::registerSharedImporter(AVBased::IAVImporter* importer) {
    if (importer == nullptr) {
        return;
    }
    SharedImporters::hold(this, importer);
    m_pImporter = importer;
}

void BDItem::releaseImporters() {
    SharedImporters::release(this);
    m_pImporter = nullptr;
    m_nSourceState = SOURCE_NONE;
}

void BDItem::endOpening() {
    int opening = SOURCE_OPENING;
    m_nSourceState.compare_exchange_strong(opening, SOURCE_NONE);
}

void BDItem::setProgressDialog(QProgressDialog* dialog) {
    m_pProgress = dialog;
}

bool BDItem::cancelled() const {
    return m_pProgress != nullptr && m_pProgress->wasCanceled();
}

void BDItem::advanceProgress(int steps) {
    if (m_pProgress != nullptr) {
        // Never the maximum itself, at which the dialog would close.
        m_pProgress->setValue(qMin(m_pProgress->value() + steps, m_pProgress->maximum() - 1));
    }
    QCoreApplication::processEvents();
}

void BDItem::removeAllChildren() {
    if (ChildCount() > 0) {
        RemoveChildren(0, ChildCount());
    }
}

bool BDItem::initDiscItem(int kind) {
    SetKind(kind);
    const bool built =
        kind == KIND_BD_TITLE_MODE_DISC ? produceTitleChpaterInfo() : produceFileInfo();
    if (!built) {
        return false;
    }
    if (m_pProgress != nullptr) {
        m_pProgress->setValue(m_pProgress->maximum() - 1);
    }
    SetChecked(false);
    SetTaskName(QDir::toNativeSeparators(QDir::cleanPath(
        QFileInfo(QStringLiteral("%1/STREAM/").arg(m_strDiscPath)).absoluteFilePath())));
    SetTaskDstName(QStringLiteral(" "));
    SetTaskFullPath(m_strDiscPath);
    SetPreviewable(false);
    SetEditable(false);
    SetSeekable(false);
    return true;
}

QString BDItem::newSeixPath() {
    // The name is reserved here, noted as this run's own (a run that is
    // killed leaves it to the next start's sweep); the file is written by
    // updateSeixInfo.
    TarvoBased::CTmpFile file(".seix");
    file.SetAutoDelete(false);
    return QString::fromStdString(file.GetFileName());
}

std::unique_ptr<BDItem::ChapterRecord> BDItem::copyBDChapterData(const AVBased::BDChapter& record) {
    auto copy = std::make_unique<ChapterRecord>();
    copy->opaque = record.opaque;
    copy->duration = record.duration;
    if (record.clipCount > kMaxClips) {
        return copy;
    }
    for (uint32_t k = 0; k < record.clipCount; ++k) {
        ::IString* path =
            record.clipPaths != nullptr ? record.clipPaths->Item(static_cast<int>(k)) : nullptr;
        if (path == nullptr || record.inTimes == nullptr || record.outTimes == nullptr) {
            return nullptr;
        }
        copy->clipPaths.emplace_back(path->GetStr());
        copy->inTimes.push_back(record.inTimes[k]);
        copy->outTimes.push_back(record.outTimes[k]);
    }
    return copy;
}

BDItem::ClipFill BDItem::fillClips(const AVBased::BDChapter& record, bool testPaths, QString* why) {
    m_pChapter = copyBDChapterData(record);
    SetDuration(record.duration);
    SetMovieCount(1);
    if (record.clipCount > kMaxClips) {
        return ClipFill::Done;
    }
    if (m_pChapter == nullptr || (testPaths && record.clipPaths == nullptr)) {
        qWarning("%s: a record of %u clips without their paths", Q_FUNC_INFO, record.clipCount);
        return ClipFill::Stopped;
    }
    for (std::size_t k = 0; k < m_pChapter->clipPaths.size(); ++k) {
        if (cancelled()) {
            return ClipFill::Stopped;
        }
        const std::string& path = m_pChapter->clipPaths[k];
        const AVBased::MovieInfo* movie = m_pLoader->GetMovieInfo(path.c_str());
        if (movie == nullptr) {
            // The loader's account names the clip and why.
            *why = QString::fromUtf8(GetTarvoException()->GetMessage());
            if (why->isEmpty()) {
                *why = QCoreApplication::translate("BDItem", "The clip %1 cannot be read.",
                                                   "无法读取片段 %1。")
                           .arg(QDir::toNativeSeparators(QString::fromStdString(path)));
            }
            qWarning("%s: %s", Q_FUNC_INFO, qUtf8Printable(*why));
            return ClipFill::Unreadable;
        }
        if (k == 0) {
            setMovie(0, movie);
            for (uint32_t i = 0; i < movie->streamCount; ++i) {
                auto* info = new QCMultiStreamInfo(&movie->streams[i]);
                info->SetSourceType(QCMultiStreamInfo::SOURCE_BLURAY);
                AddStreamInfo(info);
            }
            SetMultiStream(true);
            SetMergeTracksAvailable(false);
        }
        addClip(movie);
        mergeMovieStreams(movie);
        QCoreApplication::processEvents();
    }
    return ClipFill::Done;
}

void BDItem::outputAndSize(const QString& destination) {
    SetTaskDstName(destination);
    SetOutputName(destination);
    const QString length = LengthText(GetDuration());
    SetDurationText(length);
    SetTrimmedLengthText(length);
    SetStartTime(0);
    SetTrimStart(0);
    SetTrimEnd(-1);
    if (const AVBased::StreamInfo* video = getCurVideoStreamInfo()) {
        SetCropRect(0, 0, video->width, video->height);
        SetSourceVideoWidth(video->width);
        SetSourceVideoHeight(video->height);
        SetSourcePixelAspect(video->PixelAspect());
    }
}

bool BDItem::produceTitleChpaterInfo() {
    qDebug("%s call produce title chpater Info", Q_FUNC_INFO);
    if (m_pLoader == nullptr || m_pManager == nullptr) {
        return false;
    }
    ::IStrings* titles = m_pLoader->GetPlaylistTitles();
    if (titles == nullptr) {
        qDebug("%s playlistTitels is Null", Q_FUNC_INFO);
        return false;
    }
    const int n = titles->GetCount();
    int files = 0;
    if (::IStrings* streams = m_pLoader->GetTitles()) {
        files = streams->GetCount();
        streams->Release();
    }
    if (m_pProgress != nullptr) {
        m_pProgress->setMaximum(qMax(m_pProgress->maximum(), m_pProgress->value()) + files + n + 1);
    }
    QCoreApplication::processEvents();
    const QString base = removeIllegalFileNameChars(m_strDiscName);
    double total = 0;
    const auto fail = [&]() {
        removeAllChildren();
        titles->Release();
        return false;
    };
    bool checked = false;
    for (int i = 0; i < n; ++i) {
        if (cancelled()) {
            return fail();
        }
        advanceProgress(1);
        const QByteArray playlist(titles->Item(i)->GetStr());
        const QString number = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // A title that cannot be played is not listed (the run log says
        // why); the titles after it keep their numbers.
        const auto passOver = [&](const QString& why) {
            qWarning("%s: title %s of %s is not listed: %s", Q_FUNC_INFO, qUtf8Printable(number),
                     qUtf8Printable(m_strDiscPath), qUtf8Printable(why));
        };
        const AVBased::BDChapter* whole = m_pLoader->GetTitleItem(playlist.constData());
        if (whole == nullptr) {
            passOver(QString::fromUtf8(GetTarvoException()->GetMessage()));
            continue;
        }
        auto* title = new BDItem(this);
        title->SetKind(KIND_BD_TITLE);
        title->SetTaskFullPath(newSeixPath());
        ClipFill filled = ClipFill::Done;
        QString why;
        int count = 0;
        const AVBased::BDChapter* chapters =
            m_pLoader->GetChapterList(playlist.constData(), &count);
        for (int c = 0; c < count && chapters != nullptr; ++c) {
            if (cancelled()) {
                return fail();
            }
            const AVBased::BDChapter& record = chapters[c];
            if (record.clipCount > kMaxClips) {
                continue;  // its number is still counted
            }
            auto* chapter = new BDItem(title);
            chapter->SetKind(KIND_BD_CHAPTER);
            chapter->SetTaskFullPath(newSeixPath());
            filled = chapter->fillClips(record, true, &why);
            if (filled != ClipFill::Done) {
                break;
            }
            chapter->SetTaskName(TranslatedName("BDItem", kChapterName,
                                                {QString::number(i + 1), QString::number(c + 1)})
                                     .text());
            chapter->outputAndSize(
                QCoreApplication::translate("BDItem", "%1_Chapter%2_%3", "%1_章节%2_%3")
                    .arg(base)
                    .arg(i + 1)
                    .arg(c + 1));
            chapter->SetChecked(false);
        }
        if (filled == ClipFill::Done) {
            filled = title->fillClips(*whole, true, &why);
        }
        if (filled == ClipFill::Stopped) {
            return fail();
        }
        if (filled == ClipFill::Unreadable) {
            // The other titles stay; the user is told which one went and why.
            RemoveChildren(title->Row(), 1);
            passOver(why);
            continue;
        }
        m_pLoader->QueryPlaylist(playlist.constData());
        total += title->GetDuration();
        title->SetTaskName(
            TranslatedName("BDItem", i == 0 ? kMainTitleName : kTitleName, {number}).text());
        title->outputAndSize(QStringLiteral("%1_%2").arg(base, number));
        // The main title, or the first that can be played when it cannot.
        title->SetChecked(!checked);
        checked = true;
    }
    SetDuration(total);
    SetDurationText(QStringLiteral(" "));
    SetTrimmedLengthText(QStringLiteral(" "));
    SetCropRect(0, 0, 0, 0);
    titles->Release();
    return true;
}

bool BDItem::produceFileInfo() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pLoader == nullptr || m_pManager == nullptr) {
        return false;
    }
    ::IStrings* files = m_pLoader->GetTitles();
    if (files == nullptr) {
        return false;
    }
    const int n = files->GetCount();
    if (m_pProgress != nullptr) {
        m_pProgress->setMaximum(qMax(m_pProgress->maximum(), m_pProgress->value()) + 2 * n + 1);
    }
    QCoreApplication::processEvents();
    double total = 0;
    for (int i = 0; i < n; ++i) {
        if (cancelled()) {
            removeAllChildren();
            files->Release();
            return false;
        }
        advanceProgress(2);
        const QByteArray path(files->Item(i)->GetStr());
        const AVBased::MovieInfo* movie = m_pLoader->GetMovieInfo(path.constData());
        if (movie == nullptr) {
            continue;
        }
        const double length = getVideoStreamDuration(movie);
        qDebug("FileDuration = %f", length);
        if (length < kShortestStreamFile) {
            continue;
        }
        auto* file = new BDItem(this);
        file->SetKind(KIND_BD_STREAM_FILE);
        const QString name = QFileInfo(QString::fromUtf8(path)).fileName();
        file->SetTaskFullPath(QString::fromUtf8(path));
        file->SetMovieCount(1);
        file->setMovie(0, movie);
        file->SetDuration(length);
        file->SetTaskName(name);
        file->outputAndSize(QFileInfo(name).completeBaseName());
        file->SetChecked(true);
        total += length;
    }
    SetDuration(total);
    SetDurationText(QStringLiteral(" "));
    SetTrimmedLengthText(QStringLiteral(" "));
    SetCropRect(0, 0, 0, 0);
    files->Release();
    return true;
}

void BDItem::SetMovieCount(unsigned n) {
    m_movies.clear();
    m_selections.clear();
    m_movies.resize(n);
    m_selections.resize(n);
    m_nCurMovie = m_nCurAudio = m_nCurVideo = m_nCurSubtitle = -1;
}

void BDItem::setMovie(unsigned index, const AVBased::MovieInfo* movie) {
    if (index >= m_movies.size() || movie == nullptr) {
        return;
    }
    m_movies[index] = *movie;
    m_selections[index] = selectionOf(m_movies[index]);
    if (m_nCurMovie < 0) {
        m_nCurMovie = static_cast<int>(index);
    }
    if (static_cast<int>(index) == m_nCurMovie) {
        const StreamSelection& selection = m_selections[index];
        if (m_nCurAudio < 0 && selection.GetAudioStreamCount() > 0) {
            m_nCurAudio = 0;
        }
        if (m_nCurVideo < 0 && selection.GetVideoStreamCount() > 0) {
            m_nCurVideo = 0;
        }
    }
}

void BDItem::addClip(const AVBased::MovieInfo* movie) {
    BDClip clip;
    clip.movie = *movie;
    clip.selection = selectionOf(clip.movie);
    m_clips.push_back(std::move(clip));
}

void BDItem::mergeMovieStreams(const AVBased::MovieInfo* movie) {
    if (m_movies.empty()) {
        return;
    }
    AVBased::MovieInfo& own = m_movies[0];
    std::vector<AVBased::StreamInfo> added;
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        const AVBased::StreamInfo& s = movie->streams[i];
        const bool known =
            streamWithId(own, s.id) != nullptr ||
            std::any_of(added.begin(), added.end(), [&](const auto& a) { return a.id == s.id; });
        if (!known) {
            added.push_back(s);
        }
    }
    if (added.empty()) {
        return;
    }
    // The table grows by copies at its end; positions already stored stay
    // valid.
    const uint32_t before = own.streamCount;
    auto* grown = new AVBased::StreamInfo[before + added.size()];
    for (uint32_t i = 0; i < before; ++i) {
        grown[i] = std::move(own.streams[i]);
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        grown[before + i] = std::move(added[i]);
    }
    delete[] own.streams;
    own.streams = grown;
    own.streamCount = before + static_cast<uint32_t>(added.size());
    for (uint32_t p = before; p < own.streamCount; ++p) {
        addToSelection(m_selections[0], own.streams[p].type, static_cast<int>(p));
    }
}

const AVBased::MovieInfo* BDItem::getCurMovieInfo() const {
    return m_nCurMovie >= 0 && m_nCurMovie < static_cast<int>(m_movies.size())
               ? &m_movies[m_nCurMovie]
               : nullptr;
}

const AVBased::MovieInfo* BDItem::getClipMovie(int clip) const {
    return clip >= 0 && clip < static_cast<int>(m_clips.size()) ? &m_clips[clip].movie : nullptr;
}

StreamSelection BDItem::GetCurStreamSelection() const {
    return m_nCurMovie >= 0 && m_nCurMovie < static_cast<int>(m_selections.size())
               ? m_selections[m_nCurMovie]
               : StreamSelection();
}

const AVBased::StreamInfo* BDItem::chosenStream(int choice, int type) const {
    const AVBased::MovieInfo* movie = getCurMovieInfo();
    if (movie == nullptr || choice < 0) {
        return nullptr;
    }
    const StreamSelection& selection = m_selections[m_nCurMovie];
    const int position = type == AVBased::STREAM_TYPE_AUDIO ? selection.GetAudioStreamIndex(choice)
                         : type == AVBased::STREAM_TYPE_VIDEO
                             ? selection.GetVideoStreamIndex(choice)
                             : selection.GetSubtitleStreamIndex(choice);
    if (position < 0 || static_cast<uint32_t>(position) >= movie->streamCount) {
        return nullptr;
    }
    return &movie->streams[position];
}

const AVBased::StreamInfo* BDItem::getCurAudioStreamInfo() const {
    return chosenStream(m_nCurAudio, AVBased::STREAM_TYPE_AUDIO);
}

const AVBased::StreamInfo* BDItem::getCurVideoStreamInfo() const {
    return chosenStream(m_nCurVideo, AVBased::STREAM_TYPE_VIDEO);
}

const AVBased::StreamInfo* BDItem::getCurSubtitleStreamInfo() const {
    return chosenStream(m_nCurSubtitle, AVBased::STREAM_TYPE_SUBTITLE);
}

int BDItem::getCurAudioStreamId() const {
    const AVBased::StreamInfo* s = getCurAudioStreamInfo();
    return s != nullptr ? s->id : -1;
}

int BDItem::getCurVideoStreamId() const {
    const AVBased::StreamInfo* s = getCurVideoStreamInfo();
    return s != nullptr ? s->id : -1;
}

int BDItem::getCurSubtitleStreamId() const {
    const AVBased::StreamInfo* s = getCurSubtitleStreamInfo();
    return s != nullptr ? s->id : -1;
}

int BDItem::getCurMovieId() const {
    const AVBased::MovieInfo* movie = getCurMovieInfo();
    return movie != nullptr ? movie->id : -1;
}

double BDItem::GetCurDuration() const {
    const AVBased::StreamInfo* audio = getCurAudioStreamInfo();
    const AVBased::StreamInfo* video = getCurVideoStreamInfo();
    return qMax(audio != nullptr ? audio->duration : 0.0, video != nullptr ? video->duration : 0.0);
}

double BDItem::getVideoStreamDuration(const AVBased::MovieInfo* movie) {
    double longest = 0;
    for (uint32_t i = 0; movie != nullptr && i < movie->streamCount; ++i) {
        if (movie->streams[i].type == AVBased::STREAM_TYPE_VIDEO) {
            longest = qMax(longest, movie->streams[i].duration);
        }
    }
    return longest;
}

bool BDItem::HasVideo() const {
    return m_nCurVideo != -1;
}

bool BDItem::HasAudio() const {
    return m_nCurAudio != -1;
}

TaskItem* BDItem::GetFirstCheckedChild() {
    for (int row = 0; row < ChildCount(); ++row) {
        TaskItem* child = Child(row);
        if (child != nullptr && child->IsChecked()) {
            return child;
        }
    }
    return nullptr;
}

const AVBased::StreamInfo* BDItem::movieStream(int id) const {
    return m_movies.empty() ? nullptr : streamWithId(m_movies[0], id);
}

void BDItem::fillItemFormat(AVBased::SEItemFormat* format, const AVBased::StreamInfo* stream) {
    if (format == nullptr || stream == nullptr) {
        return;
    }
    if (stream->type == AVBased::STREAM_TYPE_VIDEO) {
        format->width = stream->width;
        format->height = stream->height;
        format->frameRate = stream->frameRate;
        format->videoExtra = stream->videoExtra;
    } else if (stream->type == AVBased::STREAM_TYPE_AUDIO) {
        format->sampleRate = stream->sampleRate;
        format->channels = stream->channels;
    } else {
        return;
    }
    const auto ms = static_cast<uint32_t>(std::trunc(stream->duration * 1000));
    format->durationMs = qMax(format->durationMs, ms);
}

int BDItem::mapStreamToClip(int id, int clip, AVBased::SEItemFormat* format) const {
    const AVBased::MovieInfo* movie = getClipMovie(clip);
    if (id == -1 || movie == nullptr) {
        return -1;
    }
    if (const AVBased::StreamInfo* same = streamWithId(*movie, id)) {
        fillItemFormat(format, same);
        return id;
    }
    const AVBased::StreamInfo* wanted = movieStream(id);
    if (wanted == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        const AVBased::StreamInfo& s = movie->streams[i];
        if (s.type == wanted->type && sameLanguage(s.language, wanted->language)) {
            fillItemFormat(format, &s);
            return s.id;
        }
    }
    return -1;
}

void BDItem::updateSeixInfo(bool streams, bool video, bool audio, bool subtitle) {
    const int kind = GetKind();
    if (kind != KIND_BD_TITLE && kind != KIND_BD_CHAPTER) {
        return;
    }
    QString path = GetTaskFullPath();
    qDebug() << "strSeixFileName = " << path;
    if (m_pManager == nullptr || m_pChapter == nullptr || getCurMovieInfo() == nullptr) {
        // Nothing to write: no timeline of an earlier choice stays.
        TarvoBased::removeMade(QFile::encodeName(path).toStdString());
        return;
    }
    if (!QFileInfo::exists(path)) {
        // Removed when nothing could be written: a name of its own again,
        // noted as the first one was.
        path = newSeixPath();
        SetTaskFullPath(path);
    }
    AVBased::IAVImporter* importer = m_pManager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT);
    auto* timeline = importer != nullptr
                         ? static_cast<AVBased::ISimpleEditTimeLine*>(
                               importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE))
                         : nullptr;
    if (timeline == nullptr) {
        qWarning("%s: no timeline to write: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
        if (importer != nullptr) {
            importer->Free();
        }
        return;
    }
    timeline->Initialize();
    const int movieId = getCurMovieId();
    qDebug("movieID = %d", movieId);
    const int a = getCurAudioStreamId();
    const int v = getCurVideoStreamId();
    const int s = getCurSubtitleStreamId();
    bool written = true;
    for (std::size_t k = 0; k < m_pChapter->clipPaths.size() && written; ++k) {
        AVBased::SEItemFormat format;
        const std::string clipPath =
            QDir::toNativeSeparators(QString::fromStdString(m_pChapter->clipPaths[k]))
                .toUtf8()
                .toStdString();
        const int clip = static_cast<int>(k);
        std::string text;
        if (streams && IsMultiStream()) {
            AVBased::CSourceURL url = AVBased::CSourceURL::FromPath(clipPath);
            url.SetMovieId(movieId);
            for (QCMultiStreamInfo* record : GetStreamInfoList()) {
                if (record == nullptr || !record->IsEnabled() ||
                    record->GetStreamInfo() == nullptr) {
                    continue;
                }
                const int type = record->GetStreamType();
                int id = mapStreamToClip(record->GetStreamInfo()->id, clip, nullptr);
                if (id < 0) {
                    continue;  // this clip lacks the stream
                }
                const bool wanted = (type == AVBased::STREAM_TYPE_VIDEO && video) ||
                                    (type == AVBased::STREAM_TYPE_AUDIO && audio) ||
                                    (type == AVBased::STREAM_TYPE_SUBTITLE && subtitle);
                if (!wanted) {
                    continue;
                }
                // The forced mark goes into this locator only.
                if (type == AVBased::STREAM_TYPE_SUBTITLE && IsForceSubtitles()) {
                    id |= AVBased::STREAM_ID_FORCED_BIT;
                }
                url.AddStream(id, type, !record->IsEncode());
            }
            text = url.GetURL();
        } else {
            AVBased::ChosenStreams chosen;
            chosen.movieId = movieId;
            chosen.audioId = locatorId(mapStreamToClip(a, clip, &format));
            chosen.videoId = locatorId(mapStreamToClip(v, clip, &format));
            chosen.subtitleBox = true;
            chosen.subtitleId = locatorId(mapStreamToClip(s, clip, &format));
            if (chosen.subtitleId >= 0 && IsForceSubtitles()) {
                chosen.subtitleId |= AVBased::STREAM_ID_FORCED_BIT;
            }
            text = AVBased::ChosenStreamsLocator(clipPath, chosen);
        }
        qDebug("%s:%d tmpSourceURL.c_str() = %s", __FILE__, __LINE__, text.c_str());
        AVBased::SEItemInfo item;
        item.url = text.c_str();
        item.trimStart = static_cast<int32_t>(m_pChapter->inTimes[k] * 1000);
        item.trimEnd = static_cast<int32_t>(m_pChapter->outTimes[k] * 1000);
        const int index = timeline->InsertItem2(-1, &item);
        written = index >= 0 && timeline->SetItemSourceInfo(index, &format);
    }
    const QByteArray file = path.toUtf8();
    if (!written || !timeline->SaveToFile(file.constData())) {
        qWarning("%s: the timeline %s is not written: %s", Q_FUNC_INFO, file.constData(),
                 GetTarvoException()->GetMessage());
        TarvoBased::removeMade(file.toStdString());
    } else {
        qDebug("%s:%d pTimeLine->SaveToFile = %s", __FILE__, __LINE__, file.constData());
    }
    // Nothing keeps this importer: the file is what was wanted.
    importer->Free();
}

bool BDItem::createAVSource(TaskItem* item) {
    qDebug("%s", Q_FUNC_INFO);
    auto* owner = dynamic_cast<BDItem*>(item);
    if (owner == nullptr) {
        return false;
    }
    free();
    if (m_pImporter == nullptr) {
        return false;
    }
    AVBased::IAVSource* source = nullptr;
    if (owner->GetKind() == KIND_BD_STREAM_FILE) {
        qDebug("movieId = %d, videostreamid = %d, audiostreamid = %d", owner->getCurMovieId(),
               owner->getCurVideoStreamId(), owner->getCurAudioStreamId());
        source = m_pImporter->CreateRawSource(owner->getCurMovieId(), owner->getCurVideoStreamId(),
                                              owner->getCurAudioStreamId());
    } else {
        qDebug("CreateRawSource(0,0,0)");
        source = m_pImporter->CreateRawSource(0, 0, 0);
    }
    {
        TarvoBased::CXMutexLocker lock(m_pMutex.get());
        m_pBDAVSource = source;
    }
    if (source == nullptr) {
        qWarning("%s: no source: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
    }
    return source != nullptr;
}

void BDItem::free() {
    qDebug("void __thiscall BDItem::free(void)");
    AVBased::IAVSource* source = nullptr;
    {
        TarvoBased::CXMutexLocker lock(m_pMutex.get());
        source = m_pBDAVSource;
        m_pBDAVSource = nullptr;
    }
    if (source != nullptr) {
        qDebug("m_pBDAVSource->Free()");
        source->Free();
        m_nSourceState = SOURCE_NONE;
    }
}

void BDItem::waitSourceReady(int ms) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // A missing source is a final answer: nothing is waited for then.
        if (m_nSourceState.load() != SOURCE_OPENING) {
            return;
        }
        QThread::yieldCurrentThread();
    }
}

bool BDItem::OnItemChangeCallBack::OnItemChanged(AVBased::ISimpleEditTimeLine*, int index,
                                                 AVBased::IAVSource* source) {
    qDebug("%s index = %d", Q_FUNC_INFO, index);
    BDItem* owner = m_pOwner;
    int v = owner->getCurVideoStreamId();
    int a = owner->getCurAudioStreamId();
    int s = owner->getCurSubtitleStreamId();
    TarvoBased::CXMutexLocker lock(owner->m_pMutex.get());
    qDebug("setAVSource() %p", static_cast<void*>(source));
    if (source == nullptr) {
        // The source the item made stays held, so that free() still frees it.
        owner->m_nSourceState = SOURCE_MISSING;
        return false;
    }
    owner->m_pBDAVSource = source;
    v = owner->mapStreamToClip(v, index, nullptr);
    a = owner->mapStreamToClip(a, index, nullptr);
    s = owner->mapStreamToClip(s, index, nullptr);
    qDebug("VideoStreamID = %d, AudioStreamID = %d, SubtitleStreamID = %d", v, a, s);
    auto* track = static_cast<AVBased::IChangeTrack*>(
        source->GetInterface(AVBased::SOURCE_INTERFACE_CHANGE_TRACK));
    if (track != nullptr) {
        if (owner->IsForceSubtitles() && s >= 0) {
            s |= AVBased::STREAM_ID_FORCED_BIT;
        }
        track->SetSubtitleStreamID(s);
        track->SetAudioStreamID(a);
        track->SetVideoStreamID(v);
    }
    owner->m_nSourceState = SOURCE_READY;
    return true;
}
