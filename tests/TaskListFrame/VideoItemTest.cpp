// The media-file task: movie copies, the stream choice, the shared importer
// and the raw source.
#include <QtTest>
#include <cstring>

#include "FakeImporter.h"
#include "TaskListTestRegistry.h"
#include "VideoItem.h"

using AVBased::STREAM_TYPE_AUDIO;
using AVBased::STREAM_TYPE_SUBTITLE;
using AVBased::STREAM_TYPE_VIDEO;

// Each slot runs on its own VideoItem and feeds it records from makeMovie, either directly or
// through a FakeImporter. The usual order is SetMovieCount, then SetMovie, then a choice of
// streams, and only then createAVSource, which needs a stored movie and a registered importer.
// Importers are declared before the items that register them, so they are still there when an
// item's destructor gives up its hold.
class VideoItemTest : public QObject {
    Q_OBJECT
private slots:
    // A new item has -1 for the current movie and for all three stream choices. The query methods
    // must cope with that: they answer false or null and do not index an empty table.
    void freshItem() {
        VideoItem item(nullptr);
        QCOMPARE(item.GetKind(), 2);
        QVERIFY(item.IsCheckable());
        QCOMPARE(item.GetCurrentMovie(), -1);
        QCOMPARE(item.GetCurrentAudio(), -1);
        QCOMPARE(item.GetCurrentVideo(), -1);
        QCOMPARE(item.GetCurrentSubtitle(), -1);
        QVERIFY(item.GetMutex() != nullptr);
        QVERIFY(!item.HasVideo());
        QVERIFY(!item.HasAudio());
        QVERIFY(item.GetCurMovieInfo() == nullptr);
        QVERIFY(item.GetAVSource() == nullptr);
    }

    // The movie mixes the kinds on purpose. Audio sits at stream indices 1 and 3, video at 2, the
    // subtitle at 0, and the last stream has kind 0, which none of the three lists picks up.
    void streamsSortedByKind() {
        const AVBased::MovieInfo movie = makeMovie(
            7, {makeStream(STREAM_TYPE_SUBTITLE, 30, 0), makeStream(STREAM_TYPE_AUDIO, 10, 5),
                makeStream(STREAM_TYPE_VIDEO, 20, 6), makeStream(STREAM_TYPE_AUDIO, 11, 4),
                makeStream(0, 99, 0)});
        VideoItem item(nullptr);
        item.SetMovieCount(1);
        item.SetMovie(0, &movie);
        // The selection translates a position within one kind into an index in the movie's stream
        // array. Audio position 1 gives stream 3, and position 2 is past the end of the list and
        // gives -1.
        const StreamSelection selection = item.GetStreamSelection(0);
        QCOMPARE(selection.GetAudioStreamCount(), 2);
        QCOMPARE(selection.GetAudioStreamIndex(0), 1);
        QCOMPARE(selection.GetAudioStreamIndex(1), 3);
        QCOMPARE(selection.GetVideoStreamCount(), 1);
        QCOMPARE(selection.GetVideoStreamIndex(0), 2);
        QCOMPARE(selection.GetSubtitleStreamCount(), 1);
        QCOMPARE(selection.GetSubtitleStreamIndex(0), 0);
        QCOMPARE(selection.GetAudioStreamIndex(2), -1);
        // Storing the first movie makes it current and picks position 0 for audio and video. The
        // subtitle stays at -1 although the movie has one, so a subtitle has to be chosen
        // explicitly.
        QCOMPARE(item.GetCurrentMovie(), 0);
        QCOMPARE(item.GetCurrentAudio(), 0);
        QCOMPARE(item.GetCurrentVideo(), 0);
        QCOMPARE(item.GetCurrentSubtitle(), -1);
        // The current values are list positions, not stream indices: audio 0 leads to stream 1,
        // whose id is 10.
        QCOMPARE(item.GetAudioStreamInfo()->id, 10);
        QCOMPARE(item.GetVideoStreamInfo()->id, 20);
        QVERIFY(item.GetSubtitleStreamInfo() == nullptr);
        // The chosen video lasts 6 and the chosen audio 5, and the duration reported is 6.
        QCOMPARE(item.GetCurDuration(), 6.0);
        QCOMPARE(item.GetDuration(), 6.0);
        QVERIFY(item.HasVideo() && item.HasAudio());
        // The item's own copy, not the caller's record.
        QVERIFY(item.GetCurMovieInfo() != &movie);
        // A separate stream array shows that the copy is deep. A plain copy of the struct would
        // share this pointer with the caller.
        QVERIFY(item.GetCurMovieInfo()->streams != movie.streams);

        // Storing the movie again lists its streams once.
        item.SetMovie(0, &movie);
        QCOMPARE(item.GetStreamSelection(0).GetAudioStreamCount(), 2);
        // Here the source is the very record being replaced, so SetMovie must not destroy the
        // stored entry before it has finished reading from it.
        item.SetMovie(0, item.GetMovieInfo(0));
        QCOMPARE(item.GetStreamSelection(0).GetVideoStreamCount(), 1);
        QCOMPARE(item.GetCurMovieInfo()->id, 7);
    }

    // A later movie's streams are no choice for the current movie.
    void streamsChosenOnlyFromTheCurrentMovie() {
        const AVBased::MovieInfo silent = makeMovie(1, {makeStream(STREAM_TYPE_VIDEO, 20, 3)});
        const AVBased::MovieInfo full = makeMovie(
            2, {makeStream(STREAM_TYPE_AUDIO, 10, 9), makeStream(STREAM_TYPE_AUDIO, 11, 9),
                makeStream(STREAM_TYPE_VIDEO, 21, 9)});
        VideoItem item(nullptr);
        item.SetMovieCount(2);
        item.SetMovie(0, &silent);
        item.SetMovie(1, &full);
        QCOMPARE(item.GetCurrentMovie(), 0);
        QCOMPARE(item.GetCurrentAudio(), -1);
        QVERIFY(!item.HasAudio());
        QVERIFY(item.GetAudioStreamInfo() == nullptr);
        QCOMPARE(item.GetVideoStreamInfo()->id, 20);
        QCOMPARE(item.GetCurDuration(), 3.0);
    }

    // The setters store anything; what follows them is checked.
    void accessorsCheckTheChoice() {
        const AVBased::MovieInfo movie = makeMovie(
            1, {makeStream(STREAM_TYPE_AUDIO, 10, 2), makeStream(STREAM_TYPE_VIDEO, 20, 2)});
        VideoItem item(nullptr);
        item.SetMovieCount(1);
        item.SetMovie(0, &movie);
        // Three ways for a choice to be out of range: 5 is past a list of one, -7 is negative, and
        // 0 is already too far for an empty subtitle list. The getter still returns the stored 5,
        // while the stream lookups give null.
        item.SetCurrentAudio(5);
        item.SetCurrentVideo(-7);
        item.SetCurrentSubtitle(0);
        QCOMPARE(item.GetCurrentAudio(), 5);
        QVERIFY(item.GetAudioStreamInfo() == nullptr);
        QVERIFY(item.GetVideoStreamInfo() == nullptr);
        QVERIFY(item.GetSubtitleStreamInfo() == nullptr);
        QVERIFY(!item.HasAudio());
        QVERIFY(!item.HasVideo());
        // With no valid stream behind the choices the duration drops to 0, although the movie's
        // streams last 2.
        QCOMPARE(item.GetCurDuration(), 0.0);
        QCOMPARE(item.GetDuration(), 0.0);
        QVERIFY(item.GetMovieInfo(1) == nullptr);
        QVERIFY(item.GetMovieInfo(-1) == nullptr);
        // An index outside the movie table gives an empty selection, so callers can ask for its
        // counts without checking the index first.
        QCOMPARE(item.GetStreamSelection(3).GetAudioStreamCount(), 0);
    }

    void movieOutsideTheTableIsRefused() {
        const AVBased::MovieInfo movie = makeMovie(4, {makeStream(STREAM_TYPE_AUDIO, 10, 2)});
        VideoItem item(nullptr);
        item.SetMovieCount(1);
        // With a count of 1 the only valid index is 0, so index 1 is just past the end. Neither
        // this call nor the null record below may change the current movie or the count.
        item.SetMovie(1, &movie);
        item.SetMovie(0, nullptr);
        QCOMPARE(item.GetCurrentMovie(), -1);
        QCOMPARE(item.GetMovieCount(), 1u);
        // Without SetMovieCount there is no table at all, and even index 0 is refused.
        VideoItem none(nullptr);
        none.SetMovie(0, &movie);
        QVERIFY(none.GetCurMovieInfo() == nullptr);
    }

    void copiesOutliveTheirSource() {
        auto* movie = new AVBased::MovieInfo(makeMovie(3, {makeStream(STREAM_TYPE_AUDIO, 10, 2)}));
        // The pairs are filled by hand so that the copy has nested strings to duplicate as well as
        // streams.
        movie->pairCount = 1;
        movie->pairs = new AVBased::MovieInfoPair[1];
        movie->pairs[0].first = ::strdup("director");
        movie->pairs[0].second = ::strdup("someone");
        VideoItem item(nullptr);
        item.SetMovieCount(1);
        item.SetMovie(0, movie);
        // The source goes before anything is read back. If the item had kept one of its pointers,
        // the checks below would read released memory.
        delete movie;
        const AVBased::MovieInfo* copy = item.GetMovieInfo(0);
        QCOMPARE(copy->pairCount, 1u);
        QCOMPARE(QByteArray(copy->pairs[0].first), QByteArray("director"));
        QCOMPARE(QByteArray(copy->pairs[0].second), QByteArray("someone"));
        QCOMPARE(QByteArray(copy->name), QByteArray("movie"));
        QCOMPARE(QByteArray(copy->streams[0].codec), QByteArray("codec"));
    }

    void sharedImporterReleasedWithTheLastHolder() {
        FakeImporter importer;
        auto* first = new VideoItem(nullptr);
        auto* second = new VideoItem(nullptr);
        first->registerSharedImporter(&importer);
        // Registering the same importer again on the same item does not count twice: the three
        // calls leave two holders.
        first->registerSharedImporter(&importer);
        second->registerSharedImporter(&importer);
        QCOMPARE(VideoItem::SharedImporterHolders(&importer), 2);
        QCOMPARE(first->GetSharedImporter(), &importer);
        delete first;
        // The fake counts its releases, so the test can tell "not yet" from "once" and from
        // "twice". The first holder's end must leave it at 0.
        QCOMPARE(importer.freed, 0);
        QCOMPARE(VideoItem::SharedImporterHolders(&importer), 1);
        delete second;
        QCOMPARE(importer.freed, 1);
        QCOMPARE(VideoItem::SharedImporterHolders(&importer), 0);
    }

    // A file task with chapter tasks below it: the chapters keep the importer
    // after the file task's own part of the destructor has run.
    void chaptersKeepTheImporterUntilTheyGo() {
        FakeImporter importer;
        auto* file = new VideoItem(nullptr);
        file->registerSharedImporter(&importer);
        auto* chapter = new VideoItem(file);
        chapter->registerSharedImporter(&importer);
        file->AppendChild(chapter);
        // The chapter belongs to the file task once appended, so this one delete ends both. The
        // importer has two holders at this point and must still be released exactly once, when the
        // second of them goes.
        delete file;
        QCOMPARE(importer.freed, 1);
        QCOMPARE(VideoItem::SharedImporterHolders(&importer), 0);
    }

    void rawSourceOfTheChosenStreams() {
        FakeImporter importer;
        importer.movies.push_back(makeMovie(
            5, {makeStream(STREAM_TYPE_VIDEO, 0x1011, 2), makeStream(STREAM_TYPE_AUDIO, 0x1100, 2),
                makeStream(STREAM_TYPE_AUDIO, 0x1101, 2)}));
        VideoItem item(nullptr);
        // Without a movie there are no streams to open, so the call reports failure.
        QVERIFY(!item.createAVSource(&item));  // no movie yet
        item.registerSharedImporter(&importer);
        item.SetMovieCount(1);
        item.SetMovie(0, importer.GetMovieInfo(0));
        // Position 1 in the audio list is the movie's third stream, hence the id 0x1101 expected
        // below. The video keeps its automatic position 0, id 0x1011.
        item.SetCurrentAudio(1);
        QVERIFY(item.createAVSource(&item));
        QCOMPARE(importer.lastMovieId, 5);
        QCOMPARE(importer.lastVideoId, 0x1011);
        QCOMPARE(importer.lastAudioId, 0x1101);
        // The fake's record is kept here because its freed counter is read again after the item
        // has let the source go.
        FakeSource* first = importer.sources.back();
        QCOMPARE(item.GetAVSource(), first);

        // A new source frees the old one first; no audio asks for -1.
        item.SetCurrentAudio(-1);
        QVERIFY(item.createAVSource(&item));
        QCOMPARE(first->freed, 1);
        QCOMPARE(importer.lastAudioId, -1);

        // The old source is given up before the importer is asked for a new one. When that request
        // fails, the item must end with a null source and not with a pointer to the one already
        // freed.
        importer.failSources = true;
        QVERIFY(!item.createAVSource(&item));
        QVERIFY(item.GetAVSource() == nullptr);
        QCOMPARE(importer.sources.back()->freed, 1);

        // A plain TaskItem carries no movie or stream choice, so it is refused as the task to
        // open.
        TaskItem plain(nullptr);
        QVERIFY(!item.createAVSource(&plain));
        // No source is held at this point, so free must accept having nothing to do, twice in a
        // row.
        item.free();
        item.free();
        // The destructor must not free the source; the owner does (free).
        importer.failSources = false;
        QVERIFY(item.createAVSource(&item));
        FakeSource* kept = importer.sources.back();
        {
            // A second item on the same importer opens and frees a source of its own, then ends.
            // The first item's source must stay untouched, since sharing an importer does not mean
            // sharing sources.
            VideoItem other(nullptr);
            other.registerSharedImporter(&importer);
            other.SetMovieCount(1);
            other.SetMovie(0, importer.GetMovieInfo(0));
            QVERIFY(other.createAVSource(&other));
            other.free();
        }
        QCOMPARE(kept->freed, 0);
        item.free();
        QCOMPARE(kept->freed, 1);
    }

    void movieCountResetReplacesTheTables() {
        const AVBased::MovieInfo movie = makeMovie(1, {makeStream(STREAM_TYPE_AUDIO, 10, 2)});
        VideoItem item(nullptr);
        item.SetMovieCount(1);
        item.SetMovie(0, &movie);
        // Setting the count again drops the stored movies and the choices made from them. Entry 0
        // exists afterwards but is an empty record with no streams, so GetMovieInfo(0) can be
        // dereferenced.
        item.SetMovieCount(2);
        QCOMPARE(item.GetMovieCount(), 2u);
        QCOMPARE(item.GetCurrentMovie(), -1);
        QCOMPARE(item.GetCurrentAudio(), -1);
        QCOMPARE(item.GetMovieInfo(0)->streamCount, 0u);
    }
};

// The generated moc file is included below because the Q_OBJECT class is defined in a .cpp;
// without it the class's meta-object code would be missing at link time.
TASKLIST_TEST(VideoItemTest)
#include "VideoItemTest.moc"
