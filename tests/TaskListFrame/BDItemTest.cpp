// The Blu-ray task: titles and chapters from the loader's play lists,
// stream files, a title's streams gathered from all its clips, the shared
// loader, the timeline file of a title or chapter with each clip's stream
// ids, and the timeline's callback switching a clip's source.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QtTest>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "AVBased/avmanager.h"
#include "AVBased/bdloader.h"
#include "AbandonedEntries.h"
#include "BDItem.h"
#include "ChildProcess.h"
#include "FakeImporter.h"
#include "ScopedEnv.h"
#include "StringImpl.h"
#include "TaskListTestRegistry.h"

namespace {

// A title or chapter as the fake loader hands it out.
struct Record {
    std::vector<std::string> clips;
    std::vector<double> in, out;
    double duration = 0;
    uint32_t claimedClips = 0;  // > 0: the count the record claims instead
};

class FakeLoader : public AVBased::IBDLoader {
public:
    bool SetProgressCallback(AVBased::BDLoadProgressCallback, void*) override { return true; }
    bool OpenDisc(const char*) override { return true; }
    const AVBased::BDDiscInfo* GetDiscInfo(int) override { return &info_; }
    ::IStrings* GetPlaylistTitles() override { return list(playlists); }
    const AVBased::BDChapter* GetChapterList(const char* playlist, int* count) override {
        std::vector<AVBased::BDChapter>& out = chapterRecords_[playlist];
        out.clear();
        for (const Record& r : chapters[playlist]) {
            out.push_back(record(r));
        }
        *count = static_cast<int>(out.size());
        return out.data();
    }
    const AVBased::BDChapter* GetTitleItem(const char* playlist) override {
        titleRecords_[playlist] = record(titles[playlist]);
        return &titleRecords_[playlist];
    }
    const AVBased::MovieInfo* GetMovieInfo(const char* path) override {
        const auto found = movies.find(path);
        return found != movies.end() ? &found->second : nullptr;
    }
    ::IStrings* GetTitles() override { return list(streamFiles); }
    void Release() override { ++released; }
    bool QueryPlaylist(const char*) override { return true; }
    void SetTitleFilter(bool, unsigned) override {}

    std::vector<std::string> playlists;
    std::map<std::string, std::vector<Record>> chapters;
    std::map<std::string, Record> titles;
    std::map<std::string, AVBased::MovieInfo> movies;
    std::vector<std::string> streamFiles;
    int released = 0;

private:
    ::IStrings* list(const std::vector<std::string>& texts) {
        auto* strings = new TarvoBased::CStringsImpl();
        for (const std::string& t : texts) {
            strings->AddText(t.c_str());
        }
        return strings;
    }
    AVBased::BDChapter record(const Record& r) {
        auto* paths = static_cast<TarvoBased::CStringsImpl*>(list(r.clips));
        kept_.emplace_back(paths);
        AVBased::BDChapter c;
        c.clipCount = r.claimedClips > 0 ? r.claimedClips : static_cast<uint32_t>(r.clips.size());
        c.clipPaths = paths;
        c.inTimes = r.in.data();
        c.outTimes = r.out.data();
        c.duration = r.duration;
        return c;
    }
    struct ReleaseStrings {
        void operator()(TarvoBased::CStringsImpl* s) const { s->Release(); }
    };
    AVBased::BDDiscInfo info_;
    std::map<std::string, std::vector<AVBased::BDChapter>> chapterRecords_;
    std::map<std::string, AVBased::BDChapter> titleRecords_;
    std::vector<std::unique_ptr<TarvoBased::CStringsImpl, ReleaseStrings>> kept_;
};

// A timeline that records what the task inserts and saves a marker file.
class FakeTimeline : public AVBased::ISimpleEditTimeLine {
public:
    struct Inserted {
        std::string url;
        int trimStart, trimEnd;
        AVBased::SEItemFormat format;
    };
    bool SaveToFile(const char* path) override {
        QFile file(QString::fromUtf8(path));
        savedTo = path;
        return file.open(QIODevice::WriteOnly) && file.write("timeline") > 0;
    }
    int GetItemCount() override { return static_cast<int>(items.size()); }
    int InsertItem2(int, const AVBased::SEItemInfo* item) override {
        items.push_back({item->url, item->trimStart, item->trimEnd, {}});
        return static_cast<int>(items.size()) - 1;
    }
    bool Initialize() override { return true; }
    bool SetStreamMode(int) override { return true; }
    bool SetFrameRate(double) override { return true; }
    bool SetItemSourceInfo(int index, const AVBased::SEItemFormat* format) override {
        items[index].format = *format;
        return true;
    }
    bool ReplaceItemAudio(int, const char*, int, bool) override { return true; }
    bool SetItemAudioFade(int, int, int) override { return true; }
    AVBased::SEEffectHandle CreateEffect(int, const char*, const void*, const void*) override {
        return nullptr;
    }
    bool AddItemEffect(int, AVBased::SEEffectHandle) override { return true; }
    bool AddItemOverlay(int, AVBased::SEEffectHandle) override { return true; }
    bool SetItemDeinterlace(int, bool) override { return true; }
    bool SetItemVolume(int, double) override { return true; }
    bool SetItemSubtitle(int, const char*) override { return true; }
    bool SetItemChangedCallBack(AVBased::IOnItemChangedCallBack*) override { return true; }

    std::vector<Inserted> items;
    std::string savedTo;
};

class TimelineImporter : public FakeImporter {
public:
    void* GetInterface(const char* name) override {
        return std::string(name) == AVBased::IMPORTER_INTERFACE_TIMELINE ? &timeline : nullptr;
    }
    FakeTimeline timeline;
};

class FakeManager : public AVBased::IAVManager {
public:
    void Free() override {}
    AVBased::IAVImporter* CreateImporter(const char*) override {
        made.push_back(std::make_unique<TimelineImporter>());
        return made.back().get();
    }
    AVBased::IAVImporter* CreateImporterByFile(const char*) override { return nullptr; }
    void ReleaseUselessImporters() override {}
    AVBased::IAVFrameProc* CreateAVProc(const char*) override { return nullptr; }
    AVBased::IVfwCodec* GetVfwCodec(const char*) override { return nullptr; }
    bool SetOption(const char*, const char*) override { return false; }
    bool GetOption(const char*, char*, int*) override { return false; }

    FakeTimeline* lastTimeline() const { return made.empty() ? nullptr : &made.back()->timeline; }
    std::vector<std::unique_ptr<TimelineImporter>> made;
};

// A source whose track switches are recorded.
class TrackSource : public AVBased::IAVSource, public AVBased::IChangeTrack {
public:
    void* GetInterface(const char* name) override {
        return std::string(name) == AVBased::SOURCE_INTERFACE_CHANGE_TRACK
                   ? static_cast<AVBased::IChangeTrack*>(this)
                   : nullptr;
    }
    void Free() override {}
    bool ReadFrame(AVBased::ReadFrameResult*, int, int) override { return false; }
    bool Seek(uint32_t) override { return false; }
    bool SetAudioStreamID(int id) override { return calls.push_back({'a', id}), true; }
    bool SetVideoStreamID(int id) override { return calls.push_back({'v', id}), true; }
    bool SetSubtitleStreamID(int id) override { return calls.push_back({'s', id}), true; }

    std::vector<std::pair<char, int>> calls;
};

AVBased::StreamInfo languageStream(int type, int id, const char* language, double duration = 10) {
    AVBased::StreamInfo s =
        makeStream(type, id, duration, type == AVBased::STREAM_TYPE_VIDEO ? 320 : 0,
                   type == AVBased::STREAM_TYPE_VIDEO ? 240 : 0);
    s.language = language != nullptr ? AVBased::detail::DuplicateText(language) : nullptr;
    if (type == AVBased::STREAM_TYPE_AUDIO) {
        s.sampleRate = 48000;
        s.channels = 2;
    }
    return s;
}

BDItem* makeRoot(FakeManager& manager, FakeLoader& loader, FakeImporter& importer) {
    auto* root = new BDItem(nullptr);
    root->setAVObjects(&manager, &loader, &importer);
    root->setDiscPath(QStringLiteral("/discs/film/BDMV"));
    root->setDiscName(QStringLiteral("FILM"));
    root->SetCheckable(false);
    return root;
}

// Clips a.m2ts (video 0x1011, sound 0x1100 "eng") and b.m2ts (video 0x1011,
// sound 0x1100 "eng", sound 0x1101 "fra").
void addTwoClips(FakeLoader& loader) {
    loader.movies["/d/a.m2ts"] =
        makeMovie(0, {languageStream(AVBased::STREAM_TYPE_VIDEO, 0x1011, nullptr, 4),
                      languageStream(AVBased::STREAM_TYPE_AUDIO, 0x1100, "eng", 4)});
    loader.movies["/d/b.m2ts"] =
        makeMovie(0, {languageStream(AVBased::STREAM_TYPE_VIDEO, 0x1011, nullptr, 3),
                      languageStream(AVBased::STREAM_TYPE_AUDIO, 0x1100, "eng", 3),
                      languageStream(AVBased::STREAM_TYPE_AUDIO, 0x1101, "fra", 3)});
}

Record twoClipRecord() {
    return {{"/d/a.m2ts", "/d/b.m2ts"}, {0.5, 0.0}, {4.0, 2.5}, 6.0, 0};
}

}  // namespace

class BDItemTest : public QObject {
    Q_OBJECT
private slots:
    void titlesAndChaptersFromThePlayLists() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        addTwoClips(loader);
        loader.playlists = {"00000.mpls", "00001.mpls", "00002.mpls"};
        for (const std::string& p : loader.playlists) {
            loader.titles[p] = twoClipRecord();
        }
        // The second record is passed over; the third keeps its number.
        Record skipped = twoClipRecord();
        skipped.claimedClips = BDItem::kMaxClips + 1;
        loader.chapters["00000.mpls"] = {
            {{"/d/a.m2ts"}, {0.5}, {2.5}, 2.0, 0}, skipped, {{"/d/b.m2ts"}, {0.0}, {2.5}, 2.5, 0}};
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        QVERIFY(root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC));
        QCOMPARE(root->GetKind(), int(TaskItem::KIND_BD_TITLE_MODE_DISC));
        QCOMPARE(root->GetTaskName(), QDir::toNativeSeparators("/discs/film/BDMV/STREAM"));
        QVERIFY(!root->IsPreviewable());
        QCOMPARE(root->GetTaskDstName(), QStringLiteral(" "));
        QCOMPARE(root->ChildCount(), 3);
        const char* names[] = {"Title001(Main Title)", "Title002", "Title003"};
        for (int i = 0; i < 3; ++i) {
            auto* title = static_cast<BDItem*>(root->Child(i));
            QCOMPARE(title->GetKind(), int(TaskItem::KIND_BD_TITLE));
            QCOMPARE(title->GetTaskName(), QString::fromLatin1(names[i]));
            QCOMPARE(title->GetTaskDstName(),
                     QStringLiteral("FILM_%1").arg(i + 1, 3, 10, QChar('0')));
            QCOMPARE(title->IsChecked(), i == 0);
            QVERIFY(title->GetTaskFullPath().endsWith(QStringLiteral(".seix")));
            QCOMPARE(title->GetDuration(), 6.0);
            QCOMPARE(title->GetDurationText(), QStringLiteral("00:00:06"));
            QCOMPARE(title->getClipCount(), 2);
            QCOMPARE(title->GetCropRect().right, 320.0f);
        }
        QCOMPARE(root->GetFirstCheckedChild(), root->Child(0));
        QCOMPARE(root->GetDuration(), 18.0);
        auto* first = root->Child(0);
        QCOMPARE(first->ChildCount(), 2);
        QCOMPARE(first->Child(0)->GetTaskName(), QStringLiteral("Chapter1_1"));
        QCOMPARE(first->Child(1)->GetTaskName(), QStringLiteral("Chapter1_3"));
        QCOMPARE(first->Child(1)->GetTaskDstName(), QStringLiteral("FILM_Chapter1_3"));
        QCOMPARE(first->Child(1)->GetDuration(), 2.5);
        QCOMPARE(first->Child(1)->GetKind(), int(TaskItem::KIND_BD_CHAPTER));
        QVERIFY(!first->Child(1)->IsChecked());
    }

    void aTitleGathersTheStreamsOfAllItsClips() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        addTwoClips(loader);
        loader.playlists = {"00000.mpls"};
        loader.titles["00000.mpls"] = twoClipRecord();
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        QVERIFY(root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC));
        auto* title = static_cast<BDItem*>(root->Child(0));
        const AVBased::MovieInfo* movie = title->getCurMovieInfo();
        QVERIFY(movie != nullptr);
        QCOMPARE(int(movie->streamCount), 3);
        QCOMPARE(movie->streams[2].id, 0x1101);
        const StreamSelection selection = title->GetCurStreamSelection();
        QCOMPARE(selection.GetAudioStreamCount(), 2);
        QCOMPARE(selection.GetAudioStreamIndex(0), 1);
        QCOMPARE(selection.GetAudioStreamIndex(1), 2);
        QCOMPARE(title->GetCurrentAudio(), 0);
        QCOMPARE(title->getCurAudioStreamId(), 0x1100);
        QCOMPARE(title->getCurVideoStreamId(), 0x1011);
        QCOMPARE(title->getCurSubtitleStreamId(), -1);
        // The stream records of the first clip drive the track settings.
        QCOMPARE(title->GetStreamInfoList().size(), 2);
        QVERIFY(title->IsMultiStream());
    }

    void streamFilesOfTenSecondsAndMoreAreListed() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        loader.movies["/d/STREAM/00001.m2ts"] =
            makeMovie(0, {languageStream(AVBased::STREAM_TYPE_VIDEO, 0x1011, nullptr, 9.9)});
        loader.movies["/d/STREAM/00002.m2ts"] =
            makeMovie(0, {languageStream(AVBased::STREAM_TYPE_VIDEO, 0x1011, nullptr, 10.0),
                          languageStream(AVBased::STREAM_TYPE_AUDIO, 0x1100, "eng", 10.0)});
        loader.streamFiles = {"/d/STREAM/00001.m2ts", "/d/STREAM/00002.m2ts",
                              "/d/STREAM/00003.m2ts"};
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        QVERIFY(root->initDiscItem(TaskItem::KIND_BD_FILE_MODE_DISC));
        QCOMPARE(root->GetKind(), int(TaskItem::KIND_BD_FILE_MODE_DISC));
        QCOMPARE(root->ChildCount(), 1);
        auto* file = static_cast<BDItem*>(root->Child(0));
        QCOMPARE(file->GetKind(), int(TaskItem::KIND_BD_STREAM_FILE));
        QCOMPARE(file->GetTaskName(), QStringLiteral("00002.m2ts"));
        QCOMPARE(file->GetTaskDstName(), QStringLiteral("00002"));
        QCOMPARE(file->GetTaskFullPath(), QStringLiteral("/d/STREAM/00002.m2ts"));
        QVERIFY(file->IsChecked());
        QCOMPARE(root->GetDuration(), 10.0);
        // A stream file has no timeline: nothing is written for it.
        file->updateSeixInfo(false, false, false, false);
        QVERIFY(manager.made.empty());
    }

    void aCancelledBuildLeavesNoChild() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        addTwoClips(loader);
        loader.playlists = {"00000.mpls", "00001.mpls"};
        loader.titles["00000.mpls"] = twoClipRecord();
        loader.titles["00001.mpls"] = twoClipRecord();
        QProgressDialog dialog;
        dialog.cancel();
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        root->setProgressDialog(&dialog);
        QVERIFY(!root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC));
        QCOMPARE(root->ChildCount(), 0);
    }

    void theLastHolderReleasesTheLoaderOnce() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        auto* first = makeRoot(manager, loader, importer);
        auto* second = makeRoot(manager, loader, importer);
        QCOMPARE(BDItem::loaderHolders(&loader), 2);
        delete first;
        QCOMPARE(loader.released, 0);
        QCOMPARE(importer.freed, 0);
        delete second;
        QCOMPARE(loader.released, 1);
        QCOMPARE(importer.freed, 1);
    }

    void aChapterTimelineNamesEachClipsOwnStreams() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        addTwoClips(loader);
        // A third clip without English sound.
        loader.movies["/d/c.m2ts"] =
            makeMovie(0, {languageStream(AVBased::STREAM_TYPE_VIDEO, 0x1011, nullptr, 2),
                          languageStream(AVBased::STREAM_TYPE_AUDIO, 0x1102, "deu", 2)});
        // Clip b names the English sound 0x1101 here: the title's 0x1100
        // is found there by its language.
        free(loader.movies["/d/b.m2ts"].streams[1].language);
        loader.movies["/d/b.m2ts"].streams[1].language = AVBased::detail::DuplicateText("jpn");
        free(loader.movies["/d/b.m2ts"].streams[2].language);
        loader.movies["/d/b.m2ts"].streams[2].language = AVBased::detail::DuplicateText("eng");
        loader.movies["/d/b.m2ts"].streams[1].id = 0x1105;
        loader.playlists = {"00000.mpls"};
        loader.titles["00000.mpls"] = {
            {"/d/a.m2ts", "/d/b.m2ts", "/d/c.m2ts"}, {0.5, 0, 0}, {4.0, 2.5, 2.0}, 8.0, 0};
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        QVERIFY(root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC));
        auto* title = static_cast<BDItem*>(root->Child(0));
        const QString path = title->GetTaskFullPath();
        {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        title->updateSeixInfo(false, false, false, false);
        FakeTimeline* timeline = manager.lastTimeline();
        QVERIFY(timeline != nullptr);
        QCOMPARE(QString::fromStdString(timeline->savedTo), path);
        QCOMPARE(timeline->items.size(), std::size_t(3));
        struct Expected {
            const char* clip;
            int audio;
            int trimStart, trimEnd;
        };
        const Expected expected[] = {
            {"/d/a.m2ts", 0x1100, 500, 4000},
            {"/d/b.m2ts", 0x1101, 0, 2500},
            {"/d/c.m2ts", -2, 0, 2000},
        };
        for (int k = 0; k < 3; ++k) {
            const FakeTimeline::Inserted& item = timeline->items[k];
            const QString url = QString::fromStdString(item.url);
            QVERIFY2(url.startsWith(QString::fromLatin1(expected[k].clip)), qPrintable(url));
            QVERIFY2(url.contains(QStringLiteral("astreamid=%1").arg(expected[k].audio)),
                     qPrintable(url));
            QVERIFY2(url.contains(QStringLiteral("vstreamid=%1").arg(0x1011)), qPrintable(url));
            QCOMPARE(item.trimStart, expected[k].trimStart);
            QCOMPARE(item.trimEnd, expected[k].trimEnd);
            QCOMPARE(item.format.width, 320);
        }
        QCOMPARE(timeline->items[0].format.sampleRate, 48000);
        QCOMPARE(timeline->items[2].format.sampleRate, 0);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("timeline"));
        written.close();

        // Without a movie chosen the file goes and is not written again.
        title->SetMovieCount(0);
        title->updateSeixInfo(false, false, false, false);
        QVERIFY(!QFile::exists(path));
        root.reset();
    }

    void theTimelineFileGoesWithItsItem() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        addTwoClips(loader);
        loader.playlists = {"00000.mpls"};
        loader.titles["00000.mpls"] = twoClipRecord();
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        QVERIFY(root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC));
        auto* title = static_cast<BDItem*>(root->Child(0));
        title->updateSeixInfo(false, false, false, false);
        const QString path = title->GetTaskFullPath();
        QVERIFY(QFile::exists(path));
        root.reset();
        QVERIFY(!QFile::exists(path));
    }

    // Each title and chapter reserves its timeline in the temporary folder
    // as the run's own work: a run killed with the disc listed leaves them,
    // and the next start's sweep (of the folders the records of ended runs
    // name) removes them, and nothing else there.
    void theTimelinesOfAKilledRunAreSwept() {
        TestSupport::PrivateRunHome home;
        int told[2];
        QCOMPARE(::pipe(told), 0);
        TestSupport::ChildProcess killed([&] {
            ::close(told[0]);
            FakeManager manager;
            FakeLoader loader;
            FakeImporter importer;
            addTwoClips(loader);
            loader.playlists = {"00000.mpls"};
            loader.titles["00000.mpls"] = twoClipRecord();
            loader.chapters["00000.mpls"] = {{{"/d/a.m2ts"}, {0.5}, {2.5}, 2.0, 0},
                                             {{"/d/b.m2ts"}, {0.0}, {2.5}, 2.5, 0}};
            auto* root = makeRoot(manager, loader, importer);
            if (!root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC)) {
                return 1;
            }
            auto* title = static_cast<BDItem*>(root->Child(0));
            title->updateSeixInfo(false, false, false, false);
            QByteArray paths = title->GetTaskFullPath().toUtf8() + '\n';
            for (int c = 0; c < title->ChildCount(); ++c) {
                paths += title->Child(c)->GetTaskFullPath().toUtf8() + '\n';
            }
            (void)!::write(told[1], paths.constData(), static_cast<size_t>(paths.size()));
            ::raise(SIGKILL);
            return 2;
        });
        ::close(told[1]);
        QByteArray text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(told[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<int>(n));
        }
        ::close(told[0]);
        QVERIFY(killed.wait(30000));
        QVERIFY2(killed.killedBy(SIGKILL), killed.describe().c_str());
        const QList<QByteArray> timelines = text.trimmed().split('\n');
        QCOMPARE(timelines.size(), 3);
        for (const QByteArray& path : timelines) {
            QVERIFY2(QFile::exists(QString::fromUtf8(path)), path.constData());
        }
        const QString users = QString::fromStdString(home.tmp()) + QStringLiteral("/Ab12Cd.tmp.seix");
        {
            QFile file(users);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        for (const std::string& folder : TarvoBased::abandonedFolders()) {
            TarvoBased::removeAbandoned(folder, std::string());
        }
        for (const QByteArray& path : timelines) {
            QVERIFY2(!QFile::exists(QString::fromUtf8(path)), path.constData());
        }
        QVERIFY(QFile::exists(users));
    }

    void theCallbackSwitchesEachClipToTheChosenStreams() {
        FakeManager manager;
        FakeLoader loader;
        FakeImporter importer;
        addTwoClips(loader);
        loader.movies["/d/b.m2ts"].streams[1].id = 0x1105;  // no 0x1100 in clip 2
        loader.playlists = {"00000.mpls"};
        loader.titles["00000.mpls"] = twoClipRecord();
        std::unique_ptr<BDItem> root(makeRoot(manager, loader, importer));
        QVERIFY(root->initDiscItem(TaskItem::KIND_BD_TITLE_MODE_DISC));
        auto* title = static_cast<BDItem*>(root->Child(0));

        QVERIFY(!title->getCallBack()->OnItemChanged(nullptr, 0, nullptr));
        QCOMPARE(title->getSourceState(), int(BDItem::SOURCE_MISSING));
        // A missing source is an answer: nothing more is waited for (a wait
        // of the whole minute given would show, however busy the machine).
        QElapsedTimer clock;
        clock.start();
        title->waitSourceReady(60000);
        QVERIFY(clock.elapsed() < 30000);

        TrackSource source;
        QVERIFY(title->getCallBack()->OnItemChanged(nullptr, 1, &source));
        QCOMPARE(title->getSourceState(), int(BDItem::SOURCE_READY));
        QCOMPARE(title->getAVSource(), static_cast<AVBased::IAVSource*>(&source));
        // Clip 2 has the English sound as 0x1105; no subtitle is chosen.
        const std::vector<std::pair<char, int>> expected = {
            {'s', -1}, {'a', 0x1105}, {'v', 0x1011}};
        QCOMPARE(source.calls, expected);
        title->setAVSource(nullptr);
    }

    void aSourceBeingOpenedIsWaitedForAtMostTheTimeGiven() {
        BDItem item(nullptr);
        item.setSourceState(BDItem::SOURCE_OPENING);
        QElapsedTimer clock;
        clock.start();
        item.waitSourceReady(100);
        QVERIFY(clock.elapsed() >= 100);
        item.endOpening();
        QCOMPARE(item.getSourceState(), int(BDItem::SOURCE_NONE));
    }
};

TASKLIST_TEST(BDItemTest)
#include "BDItemTest.moc"
