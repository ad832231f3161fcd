// The main window's media-file tasks: NewVideoTask and the preview source,
// on a stand-in importer and on real files read by the AV manager.
#include <QtTest>
#include <string>

#include "FakeImporter.h"
#include "MediaFixtures.h"
#include "TaskItemTreeView.h"
#include "TaskListTestRegistry.h"
#include "VideoItem.h"
#include "mymainwindow_tasks.h"

#ifdef TASKLIST_HAVE_STELVOR
#include "AVBased/avmanager.h"
#endif

using AVBased::STREAM_TYPE_AUDIO;
using AVBased::STREAM_TYPE_VIDEO;

namespace {

// Passes every call to a real importer and counts the releases.
class CountingImporter : public AVBased::IAVImporter {
public:
    // The real importer is borrowed, and Free passes the release on after counting it. The wrapper
    // itself is not deleted, so a test can read freed after the real one has gone.
    explicit CountingImporter(AVBased::IAVImporter* real) : real_(real) {}
    void* GetInterface(const char* name) override { return real_->GetInterface(name); }
    void Free() override {
        ++freed;
        real_->Free();
    }
    const AVBased::ImporterInfo* GetImporterInfo() override { return real_->GetImporterInfo(); }
    bool OpenSource(const char* path) override { return real_->OpenSource(path); }
    bool Reset(int flags) override { return real_->Reset(flags); }
    bool PrepareRawSource() override { return real_->PrepareRawSource(); }
    int GetMovieCount() override { return real_->GetMovieCount(); }
    const AVBased::MovieInfo* GetMovieInfo(int index) override {
        return real_->GetMovieInfo(index);
    }
    bool SupportsMultipleSources() override { return real_->SupportsMultipleSources(); }
    AVBased::IAVSource* CreateRawSource(int movie, int video, int audio) override {
        return real_->CreateRawSource(movie, video, audio);
    }
    int freed = 0;

private:
    AVBased::IAVImporter* real_;
};

}  // namespace

class NewVideoTaskTest : public QObject {
    Q_OBJECT
private slots:
    void fileTask() {
        FakeImporter importer;
        // The streams disagree on length, 3725.9 s of audio against 12.5 s of video, and the task
        // must report 3725.9. As text that is 1 h, 2 min and 5 s with the fraction cut off.
        importer.movies.push_back(makeMovie(3,
                                            {makeStream(STREAM_TYPE_AUDIO, 10, 3725.9),
                                             makeStream(STREAM_TYPE_VIDEO, 11, 12.5, 640, 480)},
                                            AVBased::MovieInfo::MOVIE_FLAG_INTERLACED));
        importer.movies.push_back(makeMovie(4, {makeStream(STREAM_TYPE_AUDIO, 12, 1)}));
        TaskItemTreeView view;
        MyMainWindowTasks tasks;
        tasks.SetTaskTreeView(&view);

        // Duration and start are passed as 0 for a whole file; the length then comes from the
        // movie, the trim starts at 0 and its end is -1 instead of a time.
        std::unique_ptr<VideoItem> item(
            tasks.NewVideoTask(&importer, "/media/in/film.mkv", "film.mkv", "film", 0, 0, false));
        QVERIFY(item != nullptr);
        QVERIFY(item->Parent() == nullptr);
        QCOMPARE(item->GetKind(), 2);
        QCOMPARE(item->GetTaskName(), QString("film.mkv"));
        QCOMPARE(item->GetTaskFullPath(), QString("/media/in/film.mkv"));
        QCOMPARE(item->GetTaskDstName(), QString("film"));
        QCOMPARE(item->GetSharedImporter(), static_cast<AVBased::IAVImporter*>(&importer));
        QCOMPARE(item->GetMovieCount(), 2u);
        QCOMPARE(item->GetMovieInfo(1)->id, 4);
        QCOMPARE(item->GetCurrentMovie(), 0);
        QCOMPARE(item->GetDuration(), 3725.9);
        QCOMPARE(item->GetDurationText(), QString("01:02:05"));
        QCOMPARE(item->GetTrimmedLengthText(), QString("01:02:05"));
        QCOMPARE(item->GetStartTime(), 0.0);
        QCOMPARE(item->GetTrimStart(), 0);
        QCOMPARE(item->GetTrimEnd(), -1);
        // The crop starts as the whole frame of the video stream, which comes second in the movie.
        const CropRectF crop = item->GetCropRect();
        QCOMPARE(crop.left, 0.0f);
        QCOMPARE(crop.top, 0.0f);
        QCOMPARE(crop.right, 640.0f);
        QCOMPARE(crop.bottom, 480.0f);
        QCOMPARE(item->m_dSourceVideoWidth, 640.0);
        QCOMPARE(item->m_dSourceVideoHeight, 480.0);
        // Follows the interlaced flag of the movie record; the chapter test, without the flag,
        // expects false.
        QVERIFY(item->IsDeinterlace());
        QVERIFY(item->IsChecked());
        // item was the only holder, so deleting it releases the importer.
        item.reset();
        QCOMPARE(importer.freed, 1);
    }

    void chapterAndAudioOnlyTasks() {
        FakeImporter importer;
        importer.movies.push_back(makeMovie(1, {makeStream(STREAM_TYPE_AUDIO, 10, 200)}));
        MyMainWindowTasks tasks;  // no view: names as given
        // Here duration and start are given: 61.5 s gives a trim start of 61500 ms, and 61.5 +
        // 30.25 = 91.75 s puts the end at 91750. The 200 s of the stream do not replace the given
        // 30.25.
        std::unique_ptr<VideoItem> chapter(tasks.NewVideoTask(
            &importer, "/m/album.mka", "Intro [EN].mkv", "album_Intro ", 30.25, 61.5, true));
        QCOMPARE(chapter->GetKind(), 3);
        QCOMPARE(chapter->GetTaskDstName(), QString("album_Intro "));
        QCOMPARE(chapter->GetStartTime(), 61.5);
        QCOMPARE(chapter->GetTrimStart(), 61500);
        QCOMPARE(chapter->GetTrimEnd(), 91750);
        QCOMPARE(chapter->GetDuration(), 30.25);
        QCOMPARE(chapter->GetDurationText(), QString("00:00:30"));
        // Without a video stream there is no frame, so crop and source size stay 0.
        QCOMPARE(chapter->GetCropRect().right, 0.0f);
        QCOMPARE(chapter->m_dSourceVideoWidth, 0.0);
        QVERIFY(!chapter->IsDeinterlace());
        QVERIFY(!chapter->HasVideo());

        QVERIFY(tasks.NewVideoTask(nullptr, "/x", "x", "x", 0, 0, false) == nullptr);
        FakeImporter empty;
        // An importer without movies still gives a task, of zero length. It is expected as kind 3
        // although the last argument is false, so that argument alone does not decide the kind.
        std::unique_ptr<VideoItem> nothing(
            tasks.NewVideoTask(&empty, "/e.bin", "e.bin", "e", 0, 0, false));
        QCOMPARE(nothing->GetDurationText(), QString("00:00:00"));
        QCOMPARE(nothing->GetKind(), 3);
    }

    // QtTest calls this first and then runs durationTexts once per row. Column names and types
    // must match the QFETCH lines there.
    void durationTexts_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("under a second") << 0.98 << "00:00:00";
        QTest::newRow("a millisecond") << 0.001 << "00:00:00";
        QTest::newRow("just over a second") << 1.98 << "00:00:01";
        // Seconds are cut, not rounded: rounding 59.999 would give 00:01:00.
        QTest::newRow("just under a minute") << 59.999 << "00:00:59";
        QTest::newRow("one minute one") << 61.0 << "00:01:01";
        QTest::newRow("an hour") << 3600.0 << "01:00:00";
        QTest::newRow("long") << 3725.9 << "01:02:05";
    }
    void durationTexts() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(MyMainWindowTasks::durationText(seconds), text);
    }

    void uniqueNamesAgainstTheList() {
        FakeImporter importer;
        importer.movies.push_back(makeMovie(1, {makeStream(STREAM_TYPE_VIDEO, 10, 2, 16, 16)}));
        TaskItemTreeView view;
        MyMainWindowTasks tasks;
        tasks.SetTaskTreeView(&view);
        // Each task has to be in the view before the next is made, since the new name is checked
        // against the listed ones. The second a becomes a(0); the third finds both taken and
        // becomes a(1).
        view.AddTask(tasks.NewVideoTask(&importer, "/one/a.avi", "a.avi", "a", 0, 0, false));
        view.AddTask(tasks.NewVideoTask(&importer, "/two/a.avi", "a.avi", "a", 0, 0, false));
        view.AddTask(tasks.NewVideoTask(&importer, "/two/a.avi", "a.avi", "a", 0, 0, false));
        QCOMPARE(view.GetTask(0)->GetTaskDstName(), QString("a"));
        QCOMPARE(view.GetTask(1)->GetTaskDstName(), QString("a(0)"));
        QCOMPARE(view.GetTask(2)->GetTaskDstName(), QString("a(1)"));
        QCOMPARE(VideoItem::SharedImporterHolders(&importer), 3);
        // The three holders go together, and the importer is released once, not three times.
        view.RemoveAllTasks();
        QCOMPARE(importer.freed, 1);
    }

    void previewSourceOfOneTaskAtATime() {
        FakeImporter importer;
        importer.movies.push_back(makeMovie(9, {makeStream(STREAM_TYPE_VIDEO, 0x100, 2, 16, 16),
                                                makeStream(STREAM_TYPE_AUDIO, 0x101, 2)}));
        MyMainWindowTasks tasks;
        std::unique_ptr<VideoItem> a(
            tasks.NewVideoTask(&importer, "/a.mp4", "a.mp4", "a", 0, 0, false));
        std::unique_ptr<VideoItem> b(
            tasks.NewVideoTask(&importer, "/b.mp4", "b.mp4", "b", 0, 0, false));

        // The source is made for the movie's own ids: movie 9, its video stream 0x100 and its
        // audio stream 0x101.
        QVERIFY(tasks.CreateAVSourceByVideoItem(a.get()));
        QCOMPARE(importer.lastMovieId, 9);
        QCOMPARE(importer.lastVideoId, 0x100);
        QCOMPARE(importer.lastAudioId, 0x101);
        // Stays readable after its release, because Free on a FakeSource only counts.
        FakeSource* first = importer.sources.back();
        QCOMPARE(tasks.GetPreviewSource(), static_cast<AVBased::IAVSource*>(first));
        QCOMPARE(tasks.GetItemSources().size(), 1);

        // Opening b ends the preview of a: a's source is freed, a no longer refers to it and the
        // map holds b alone.
        QVERIFY(tasks.CreateAVSourceByVideoItem(b.get()));
        QCOMPARE(first->freed, 1);
        QVERIFY(a->GetAVSource() == nullptr);
        QCOMPARE(tasks.GetItemSources().size(), 1);
        QCOMPARE(tasks.GetItemSources().firstKey(), b.get());

        // Opening the same task again makes a new source.
        FakeSource* second = importer.sources.back();
        QVERIFY(tasks.CreateAVSourceByVideoItem(b.get()));
        QCOMPARE(second->freed, 1);

        importer.failSources = true;
        // The old source is given up even though no new one can be made, so a failure leaves no
        // preview rather than b's.
        QVERIFY(!tasks.CreateAVSourceByVideoItem(a.get()));
        QVERIFY(tasks.GetPreviewSource() == nullptr);
        QVERIFY(tasks.GetItemSources().isEmpty());
        // A TaskItem that is not a VideoItem is refused.
        TaskItem plain(nullptr);
        QVERIFY(!tasks.CreateAVSourceByVideoItem(&plain));
        a->free();
        b->free();
    }

    void realFilesThroughTheAVManager() {
#ifndef TASKLIST_HAVE_STELVOR
        QSKIP("the AV manager library is not part of this build");
#else
        AVBased::IAVManager* manager = MediaFixtures::avManager();
        QVERIFY2(manager != nullptr, "CreateAVManager failed");
        const QStringList files = MediaFixtures::files();
        // files is empty when ffmpeg failed, so the test fails here rather than passing with
        // nothing checked.
        QCOMPARE(files.size(), 5);
        TaskItemTreeView view;
        MyMainWindowTasks tasks;
        tasks.SetTaskTreeView(&view);
        // Rows follow the order of MediaFixtures::files. Only theme.wav has no video and is
        // expected as kind 3; the 61 s of interview.mov must show as 00:01:01.
        const struct {
            const char* text;
            int kind;
        } expected[] = {
            {"00:00:02", 2}, {"00:00:03", 2}, {"00:00:01", 2}, {"00:01:01", 2}, {"00:00:04", 3}};
        for (int i = 0; i < files.size(); ++i) {
            const QFileInfo info(files.at(i));
            AVBased::IAVImporter* importer =
                manager->CreateImporterByFile(files.at(i).toUtf8().constData());
            QVERIFY2(importer != nullptr, qPrintable(files.at(i)));
            VideoItem* item = tasks.NewVideoTask(importer, files.at(i), info.fileName(),
                                                 info.completeBaseName(), 0, 0, false);
            QCOMPARE(item->GetTaskName(), info.fileName());
            QCOMPARE(item->GetDurationText(), QString(expected[i].text));
            QCOMPARE(item->GetKind(), expected[i].kind);
            QCOMPARE(item->GetTaskDstName(), info.completeBaseName());
            if (item->HasVideo()) {
                QVERIFY(item->GetCropRect().right > 0);
                QCOMPARE(double(item->GetCropRect().right), item->m_dSourceVideoWidth);
            }
            view.AddTask(item);
        }
        QCOMPARE(view.GetTaskCount(), 5);
        QVERIFY(tasks.CreateAVSourceByVideoItem(view.GetTask(0)));
        QVERIFY(tasks.GetPreviewSource() != nullptr);
        // Releases the preview source while the task still holds the importer that made it;
        // RemoveAllTasks then lets the importers go.
        static_cast<VideoItem*>(view.GetTask(0))->free();
        view.RemoveAllTasks();
#endif
    }

    // Tasks from one file share its importer, which goes with the last of
    // them; the movie copies of a task do not depend on the importer.
    void realImporterSharedAndCopiesOutliveIt() {
#ifndef TASKLIST_HAVE_STELVOR
        QSKIP("the AV manager library is not part of this build");
#else
        AVBased::IAVManager* manager = MediaFixtures::avManager();
        QVERIFY(manager != nullptr);
        const QStringList files = MediaFixtures::files();
        QCOMPARE(files.size(), 5);
        AVBased::IAVImporter* real =
            manager->CreateImporterByFile(files.at(1).toUtf8().constData());
        QVERIFY(real != nullptr);
        // Both tasks get the wrapper, so freed shows when the last of them let go.
        CountingImporter importer(real);
        MyMainWindowTasks tasks;
        VideoItem* file =
            tasks.NewVideoTask(&importer, files.at(1), "meadow.mkv", "meadow", 0, 0, false);
        VideoItem* chapter =
            tasks.NewVideoTask(&importer, files.at(1), "part.mkv", "meadow_part", 1.0, 0.5, true);
        file->AppendChild(chapter);

        // A copy-only task that never held the importer.
        VideoItem copy(nullptr);
        copy.SetMovieCount(static_cast<unsigned>(importer.GetMovieCount()));
        for (int i = 0; i < importer.GetMovieCount(); ++i) {
            copy.SetMovie(static_cast<unsigned>(i), importer.GetMovieInfo(i));
        }
        const AVBased::MovieInfo* live = importer.GetMovieInfo(0);
        QVERIFY(live != nullptr && live->streamCount >= 2);
        // Copied into strings because live points into the importer and must not be read once that
        // is released. A null codec becomes an empty text, as std::string cannot be built from
        // null.
        std::vector<std::string> codecs;
        for (uint32_t s = 0; s < live->streamCount; ++s) {
            codecs.emplace_back(live->streams[s].codec != nullptr ? live->streams[s].codec : "");
        }
        const double audioDuration = copy.GetAudioStreamInfo()->duration;

        // Detaches the chapter so that deleting file leaves it alive as the remaining holder; live
        // can still be read while it exists.
        file->TakeChild(chapter);
        delete file;
        QCOMPARE(importer.freed, 0);
        QCOMPARE(chapter->GetMovieInfo(0)->streamCount, live->streamCount);
        delete chapter;
        QCOMPARE(importer.freed, 1);

        // From here on only the copy's data and the values saved earlier are compared, since the
        // importer has gone.
        const AVBased::MovieInfo* kept = copy.GetMovieInfo(0);
        QCOMPARE(kept->streamCount, uint32_t(codecs.size()));
        for (uint32_t s = 0; s < kept->streamCount; ++s) {
            QCOMPARE(std::string(kept->streams[s].codec != nullptr ? kept->streams[s].codec : ""),
                     codecs[s]);
        }
        QCOMPARE(copy.GetAudioStreamInfo()->duration, audioDuration);
        // The audio of meadow.mkv was made 3 s long, so 2.5 leaves room for a slightly different
        // length in the finished file.
        QVERIFY(copy.GetAudioStreamInfo()->duration > 2.5);
#endif
    }
};

TASKLIST_TEST(NewVideoTaskTest)
#include "NewVideoTaskTest.moc"
