// The DVD task: titles and chapters built from the DVD information (short
// ones left out, movie numbers following the title sets), the root's set-up,
// cancelling, the raw source of a title, the shared importer and the chosen
// tracks' records.
#include <QProgressDialog>
#include <QtTest>
#include <deque>
#include <vector>

#include "DVDItem.h"
#include "FakeImporter.h"
#include "TaskListTestRegistry.h"

namespace {

// DVD information made by the test: title sets of titles with durations
// and chapter starts.
class FakeDVDInfo : public AVBased::IDVDInfo {
public:
    // Starts are chapter start times in seconds. A chapter lasts until the next start and the last
    // one until duration, so 60 with {0, 1, 30} gives chapters of 1, 29 and 30 seconds.
    struct Title {
        double duration;
        std::vector<double> starts;
    };
    // Builds one title set from plain values. The records hold raw pointers into titles_ and
    // starts_, so the vectors they point to live in members and outlast this call. Each title gets
    // the same two audio tracks and one subtitle, which the track checks look up by id.
    void addSet(int state, const std::vector<Title>& titles) {
        std::vector<AVBased::DVDTitle>& records = titles_.emplace_back();
        for (const Title& t : titles) {
            AVBased::DVDTitle record;
            record.duration = t.duration;
            // The record points at this stored copy, since the caller's titles are temporaries
            // that end with the call.
            std::vector<double>& starts = starts_.emplace_back(t.starts);
            record.chapterCount = static_cast<int>(starts.size());
            record.chapterStarts = starts.data();
            record.audioCount = 2;
            record.audios[0].id = 0x80;
            record.audios[1].id = 0x81;
            record.subtitleCount = 1;
            record.subtitles[0].id = 0x20;
            records.push_back(record);
        }
        AVBased::DVDTitleSet set;
        set.state = state;
        set.video.width = 720;
        set.video.height = 480;
        // Taken only after the loop, because push_back can move the vector's storage and leave an
        // earlier data() pointer stale.
        set.titleCount = static_cast<int>(records.size());
        set.titles = records.data();
        sets_.push_back(set);
    }

    int GetTitleSetCount() override { return static_cast<int>(sets_.size()); }
    const AVBased::DVDTitleSet* GetTitleSet(int index) override {
        // Cancels from inside the read, so the item meets a cancelled dialog in the middle of its
        // work. The set is still returned as usual.
        if (cancelAtSet == index && dialog != nullptr) {
            dialog->cancel();
        }
        return index >= 0 && index < static_cast<int>(sets_.size()) ? &sets_[index] : nullptr;
    }
    bool IsScrambled(const char*) override { return false; }
    bool IsDefaultSelected(int movieId) override { return movieId == defaultMovie; }

    int defaultMovie = -1;
    int cancelAtSet = -1;
    QProgressDialog* dialog = nullptr;

private:
    // Deques, because adding at the end leaves references to existing elements valid. With a
    // vector, a second addSet could move sets_ and break pointers that GetTitleSet had returned.
    std::deque<std::vector<AVBased::DVDTitle>> titles_;
    std::deque<std::vector<double>> starts_;
    std::deque<AVBased::DVDTitleSet> sets_;
};

// One movie per title, ids 100, 101, ...
void addMovies(FakeImporter& importer, int count) {
    // Movie i gets id 100 + i and name Title(i + 1), so the fifth movie is 104 and Title5. The raw
    // source test expects these stream ids back.
    for (int i = 0; i < count; ++i) {
        const std::string name = "Title" + std::to_string(i + 1);
        importer.movies.push_back(makeMovie(100 + i,
                                            {makeStream(AVBased::STREAM_TYPE_VIDEO, 0x1E0, 60),
                                             makeStream(AVBased::STREAM_TYPE_AUDIO, 0x80, 60)},
                                            0, name.c_str()));
    }
}

// Returns an unparented root that the caller must delete. importer and info have to outlive it, as
// deleting the tree calls Free on the importer; the tests therefore declare both before the root.
DVDItem* makeRoot(FakeImporter& importer, FakeDVDInfo& info, const QString& path = "/discs/movie") {
    auto* root = new DVDItem(nullptr);
    root->registerSharedSource(&importer);
    root->setDVDInfo(&info);
    root->setDiscPath(path);
    root->initDiscItem();
    root->SetCheckable(false);
    return root;
}

}  // namespace

class DVDItemTest : public QObject {
    Q_OBJECT
private slots:
    void rootSetUp() {
        FakeImporter importer;
        FakeDVDInfo info;
        std::unique_ptr<DVDItem> root(makeRoot(importer, info, "/discs/movie/VIDEO_TS"));
        QCOMPARE(root->GetKind(), int(TaskItem::KIND_DVD_DISC));
        QVERIFY(!root->IsChecked());
        QVERIFY(!root->IsPreviewable());
        QVERIFY(!root->IsEditable());
        QVERIFY(!root->IsSeekable());
        QCOMPARE(root->GetTaskDstName(), QStringLiteral(" "));
        QCOMPARE(root->GetTaskFullPath(), QStringLiteral("/discs/movie/VIDEO_TS"));
        QVERIFY(root->GetFirstCheckedChild() == nullptr);
    }

    void moviesFollowTheTitleSets() {
        FakeImporter importer;
        addMovies(importer, 5);
        FakeDVDInfo info;
        // This set yields no items but still uses up three movies, which shifts the numbering of
        // the second set: its titles are movies 3 and 4.
        info.addSet(AVBased::DVDTitleSet::STATE_NOT_OFFERED, {{60, {0}}, {60, {0}}, {60, {0}}});
        info.addSet(0, {{1.5, {0}}, {60, {0, 1, 30}}});
        info.defaultMovie = 104;
        std::unique_ptr<DVDItem> root(makeRoot(importer, info));
        QVERIFY(root->produceTitleChpaterInfo());
        QCOMPARE(root->ChildCount(), 1);
        auto* title = static_cast<DVDItem*>(root->Child(0));
        // Movies 0 to 2 for the first set, 3 for the short title.
        QCOMPARE(title->getMovieId(), 104);
        QCOMPARE(title->GetKind(), int(TaskItem::KIND_DVD_TITLE));
        QCOMPARE(title->GetTaskName(), QStringLiteral("Title5"));
        QCOMPARE(title->GetTaskFullPath(), QStringLiteral("/discs/movie/Title5"));
        QCOMPARE(title->GetDurationText(), QStringLiteral("00:01:00"));
        // Both indexes count from zero over the information as given, so the set and the title
        // left out are counted too.
        QCOMPARE(title->getTitleSetIndex(), 1);
        QCOMPARE(title->getTitleIndex(), 1);
        QCOMPARE(title->getChapterIndex(), -1);
        QVERIFY(title->IsChecked());
        QCOMPARE(title->GetStreamInfoList().size(), 2);
        QVERIFY(title->IsMultiStream());
        QCOMPARE(root->GetFirstCheckedChild(), title);
        QCOMPARE(root->GetDuration(), 60.0);

        // Chapters start at 0, 1 and 30: the first lasts 1 s and is left out.
        QCOMPARE(title->ChildCount(), 2);
        struct Expected {
            const char* name;
            double start, length;
            int trimStart, trimEnd, index;
        };
        // Start and length are seconds, trims milliseconds: the first listed chapter runs from 1
        // to 30, thus length 29 and trims 1000 and 30000. The last has no following start and ends
        // with the title at 60. Names and indexes keep the chapter's place in the title, so they
        // begin at 1 here.
        const Expected expected[] = {{"Chapter1_1", 1, 29, 1000, 30000, 1},
                                     {"Chapter1_2", 30, 30, 30000, 60000, 2}};
        for (int i = 0; i < 2; ++i) {
            auto* chapter = static_cast<DVDItem*>(title->Child(i));
            QCOMPARE(chapter->GetKind(), int(TaskItem::KIND_DVD_CHAPTER));
            QCOMPARE(chapter->GetTaskName(), QString::fromLatin1(expected[i].name));
            QCOMPARE(chapter->GetStartTime(), expected[i].start);
            QCOMPARE(chapter->GetDuration(), expected[i].length);
            QCOMPARE(chapter->GetTrimStart(), expected[i].trimStart);
            QCOMPARE(chapter->GetTrimEnd(), expected[i].trimEnd);
            QCOMPARE(chapter->getChapterIndex(), expected[i].index);
            QCOMPARE(chapter->getMovieId(), 104);
            QCOMPARE(chapter->getDiscPath(), QStringLiteral("/discs/movie"));
            QVERIFY(chapter->IsChecked());
        }
    }

    void titleOfTwoSecondsIsListedAndMissingMoviesAreLeftOut() {
        FakeImporter importer;
        addMovies(importer, 2);  // the third title has no movie
        FakeDVDInfo info;
        // The limit is inclusive: 2.0 passes and 1.99 does not. The 10 s title is long enough, but
        // as third title it needs movie index 2, and addMovies made only 0 and 1.
        info.addSet(0, {{2.0, {0}}, {1.99, {0}}, {10, {0, 5}}});
        std::unique_ptr<DVDItem> root(makeRoot(importer, info));
        QVERIFY(root->produceTitleChpaterInfo());
        QCOMPARE(root->ChildCount(), 1);
        QCOMPARE(root->Child(0)->GetDuration(), 2.0);
        // Its one chapter lasts 2.0 s too, and is listed as well.
        QCOMPARE(root->Child(0)->ChildCount(), 1);
        QCOMPARE(root->Child(0)->Child(0)->GetDuration(), 2.0);
    }

    void cancellingLeavesNoChild() {
        FakeImporter importer;
        addMovies(importer, 3);
        FakeDVDInfo info;
        info.addSet(0, {{60, {0}}});
        info.addSet(0, {{60, {0}}, {60, {0}}});
        QProgressDialog dialog;
        info.dialog = &dialog;
        info.cancelAtSet = 0;
        std::unique_ptr<DVDItem> root(makeRoot(importer, info));
        root->setProgressDialog(&dialog);
        // The first set is read before the cancel is seen.
        QVERIFY(!root->produceTitleChpaterInfo());
        QCOMPARE(root->ChildCount(), 0);
    }

    void progressNeverReachesItsMaximum() {
        FakeImporter importer;
        addMovies(importer, 4);
        FakeDVDInfo info;
        for (int i = 0; i < 4; ++i) {
            info.addSet(0, {{60, {0}}});
        }
        QProgressDialog dialog;
        dialog.setRange(0, 10);
        // Only one step is left for four title sets, so adding a whole step per set would reach 10
        // at the first. At its maximum a QProgressDialog resets itself by default, and auto close
        // then hides it.
        dialog.setValue(9);
        dialog.setAutoClose(true);
        std::unique_ptr<DVDItem> root(makeRoot(importer, info));
        root->setProgressDialog(&dialog);
        QVERIFY(root->produceTitleChpaterInfo());
        QCOMPARE(root->ChildCount(), 4);
        QVERIFY(dialog.value() < dialog.maximum());
    }

    void rawSourceOfATitleAndTheSharedImporter() {
        FakeImporter importer;
        addMovies(importer, 1);
        FakeDVDInfo info;
        info.addSet(0, {{60, {0, 30}}});
        // A plain pointer, because the test deletes the root itself to see the release of the
        // importer.
        auto* root = makeRoot(importer, info);
        QVERIFY(root->produceTitleChpaterInfo());
        auto* chapter = static_cast<DVDItem*>(root->Child(0)->Child(1));
        QVERIFY(chapter->createAVRawSource(chapter));
        QCOMPARE(importer.lastMovieId, 100);
        QCOMPARE(importer.lastVideoId, 0x1E0);
        QCOMPARE(importer.lastAudioId, 0x80);
        QVERIFY(chapter->GetAVSource() != nullptr);
        QVERIFY(chapter->createAVRawSource(chapter));
        QCOMPARE(importer.sources.front()->freed, 1);  // the first one went
        chapter->free();
        QCOMPARE(importer.sources.back()->freed, 1);
        QVERIFY(!root->createAVRawSource(nullptr));

        QCOMPARE(chapter->GetCurrentAudio(), 0);
        QCOMPARE(chapter->getCurrentAudioInfo()->id, 0x80);
        // The fake offers two audio tracks, so index 5 has no record and the lookup gives null
        // rather than another track. The first audio is chosen from the start, a subtitle only
        // once it is set.
        chapter->SetCurrentAudio(5);
        QVERIFY(chapter->getCurrentAudioInfo() == nullptr);
        QVERIFY(chapter->getCurrentSubtitleInfo() == nullptr);
        chapter->SetCurrentSubtitle(0);
        QCOMPARE(chapter->getCurrentSubtitleInfo()->id, 0x20);

        // Every item of the disc shares the importer; the last one frees it.
        QCOMPARE(importer.freed, 0);
        // The root, its title and two chapters all go here, yet Free must be called once, not once
        // per item.
        delete root;
        QCOMPARE(importer.freed, 1);
    }
};

TASKLIST_TEST(DVDItemTest)
#include "DVDItemTest.moc"
