// A timeline as a movie and as a raw source: items play one after another
// on the timeline's clock, each cut to its trims, and the item-changed
// callback hears of every item the source opens.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AVBased.h"
#include "EngineHandles.h"
#include "TarvoErrors.h"
#include "TestMedia.h"
#include "TestSupport.h"
#include "TimelineFile.h"

using namespace EngineHandles;

namespace {

// The cast is unchecked, so the id passed to GetInterface must be the one that stands for
// ISimpleEditTimeLine. The tests release only the importer, never this pointer, and use it only
// while the importer lives.
AVBased::ISimpleEditTimeLine* timelineOf(AVBased::IAVImporter* importer) {
    return static_cast<AVBased::ISimpleEditTimeLine*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
}

// Records the items the timeline reports and switches each item's audio
// to audioId, as the Blu-ray items do.
class Recorder : public AVBased::IOnItemChangedCallBack {
public:
    // With -1 the recorder only records. audioIdOf also returns -1 for a file without audio, so in
    // that case no switch is tried.
    explicit Recorder(int audioId = -1) : audioId_(audioId) {}

    bool OnItemChanged(AVBased::ISimpleEditTimeLine* timeline, int itemIndex,
                       AVBased::IAVSource* source) override {
        // Video and audio may be read on two threads, so callbacks can overlap. The lock covers
        // the vectors, framesSoFar and switched; the tests read them without it, but only once no
        // reader is running.
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back({itemIndex, source != nullptr, framesSoFar});
        timelines.push_back(timeline);
        if (source != nullptr && audioId_ != -1) {
            auto* track = static_cast<AVBased::IChangeTrack*>(
                source->GetInterface(AVBased::SOURCE_INTERFACE_CHANGE_TRACK));
            // A failure sticks: after one item could not be switched, the flag stays false and
            // later items are not tried. It starts as true, so it says something only together
            // with a check that calls with a source came in.
            switched = switched && track != nullptr && track->SetAudioStreamID(audioId_);
        }
        // An item without a source is answered with false, one with a source with true.
        return source != nullptr;
    }

    struct Call {
        int item;
        bool hasSource;
        // Value of framesSoFar when the call came, which places an item change among the pictures
        // already delivered.
        int framesBefore;
    };
    std::mutex mutex_;
    std::vector<Call> calls;
    std::vector<AVBased::ISimpleEditTimeLine*> timelines;
    // Counted by readAll, and for video only, after each delivered picture.
    int framesSoFar = 0;
    bool switched = true;

private:
    int audioId_;
};

struct Played {
    std::vector<int> times;
    // Stays 0 if no read failed within the loop's limit, so a source that never ends fails the
    // tests' comparison with ERR_END_OF_DATA.
    int endCode = 0;
};

// Reads one stream type until ReadFrame fails and keeps the time of every frame. The end of the
// data is itself a failed read, so the caller has to look at endCode to tell it from a real error.
Played readAll(AVBased::IAVSource* source, int type, Recorder* recorder = nullptr) {
    Played played;
    // The limit keeps a source that never reports its end from hanging the test; the longest
    // timeline here has about 75 pictures.
    for (int guard = 0; guard < 1000; ++guard) {
        AVBased::ReadFrameResult result;
        if (!source->ReadFrame(&result, type, -1)) {
            played.endCode = GetTarvoException()->GetCode();
            break;
        }
        EXPECT_EQ(result.status, AVBased::ReadFrameResult::STATUS_DELIVERED);
        played.times.push_back(result.timeStampMs);
        if (type == AVBased::STREAM_TYPE_VIDEO) {
            EXPECT_EQ(result.frame->GetTimeStamp(), result.timeStampMs);
            if (recorder != nullptr) {
                // Taken only after ReadFrame has returned. The mutex is not recursive, so holding
                // it across the read would block a callback that arrives during that read.
                std::lock_guard<std::mutex> lock(recorder->mutex_);
                ++recorder->framesSoFar;
            }
        } else {
            // Audio frames count in 100 ns units.
            EXPECT_NEAR(result.audioFrame->GetTimeStamp() / 10000, result.timeStampMs, 1);
        }
    }
    return played;
}

// Strict: two equal times count as a failure. Empty and one-element lists pass, so the tests check
// the number of frames, or that there are some, separately.
bool increasing(const std::vector<int>& times) {
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] <= times[i - 1]) {
            return false;
        }
    }
    return true;
}

// c_str() points into the caller's string, so the tests keep that string in a named variable for
// as long as the info is in use.
AVBased::SEItemInfo itemInfo(const std::string& url, int start, int end) {
    AVBased::SEItemInfo info;
    info.url = url.c_str();
    info.trimStart = start;
    info.trimEnd = end;
    return info;
}

// The audio stream id of the fixture, as its importer names it.
int audioIdOf(AVBased::IAVManager* manager, const std::string& path) {
    ImporterPtr media(manager->CreateImporterByFile(path.c_str()));
    const AVBased::MovieInfo* movie = media->GetMovieInfo(0);
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        if (movie->streams[i].type == AVBased::STREAM_TYPE_AUDIO) {
            return movie->streams[i].id;
        }
    }
    return -1;
}

}  // namespace

// Plays two one-second cuts of the same clip, first with both streams read in parallel and then
// with video alone, where the order of item changes is predictable.
TEST(TimelineSource, ItemsPlayInOrderCutToTheirTrims) {
    const std::string clip = TestMedia::path(TestMedia::Fixture::Mp4);  // 2 s, 25 fps
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    const AVBased::SEItemInfo first = itemInfo(clip, 500, 1500);
    const AVBased::SEItemInfo second = itemInfo(clip, 0, 1000);
    // Index -1 appends, and the return value is the new item's index: 0, then 1.
    ASSERT_EQ(t->InsertItem2(-1, &first), 0);
    ASSERT_EQ(t->InsertItem2(-1, &second), 1);
    Recorder recorder(audioIdOf(manager.get(), clip));
    ASSERT_TRUE(t->SetItemChangedCallBack(&recorder));

    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    ASSERT_NE(movie, nullptr) << GetTarvoException()->GetMessage();
    ASSERT_EQ(movie->streamCount, 2u);
    EXPECT_EQ(movie->streams[0].type, AVBased::STREAM_TYPE_VIDEO);
    EXPECT_EQ(movie->streams[0].width, 320);
    EXPECT_EQ(movie->streams[0].height, 240);
    // The sum of the trimmed lengths, (1500 - 500) + (1000 - 0) = 2000 ms, not the length of the
    // source files.
    EXPECT_DOUBLE_EQ(movie->streams[0].duration, 2.0);
    EXPECT_EQ(movie->streams[1].type, AVBased::STREAM_TYPE_AUDIO);
    EXPECT_EQ(movie->streams[1].sampleRate, 44100);
    EXPECT_EQ(movie->streams[1].channels, 2);

    SourcePtr source(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_EQ(importer->CreateRawSource(0, 1, 2), nullptr);

    // Each thread writes only its own result, and both are read after the joins. Only the video
    // reader gets the recorder, because framesSoFar counts pictures.
    Played video;
    Played audio;
    std::thread videoThread(
        [&] { video = readAll(source.get(), AVBased::STREAM_TYPE_VIDEO, &recorder); });
    std::thread audioThread([&] { audio = readAll(source.get(), AVBased::STREAM_TYPE_AUDIO); });
    videoThread.join();
    audioThread.join();

    EXPECT_EQ(video.endCode, ERR_END_OF_DATA);
    EXPECT_EQ(audio.endCode, ERR_END_OF_DATA);
    // Two seconds at 25 fps, and the picture showing at the first item's
    // trim start (it began 20 ms before it).
    EXPECT_EQ(video.times.size(), 51u);
    // Fatal, since front() and back() on an empty vector are undefined.
    ASSERT_FALSE(video.times.empty());
    EXPECT_EQ(video.times.front(), 0);
    // The second item starts at 1000 ms on the timeline and its last picture before the 1000 ms
    // trim begins at 960 ms, which gives 1960.
    EXPECT_NEAR(video.times.back(), 1960, 1);
    EXPECT_TRUE(increasing(video.times));
    ASSERT_FALSE(audio.times.empty());
    EXPECT_NEAR(audio.times.front(), 0, 30);
    EXPECT_NEAR(audio.times.back(), 1980, 30);
    EXPECT_TRUE(increasing(audio.times));

    // Each item was reported with the timeline source (a side that comes
    // late to an item the other side has left opens it again).
    std::set<int> items;
    for (const Recorder::Call& call : recorder.calls) {
        items.insert(call.item);
        EXPECT_TRUE(call.hasSource);
    }
    EXPECT_EQ(items, (std::set<int>{0, 1}));
    EXPECT_EQ(recorder.timelines[0], t);
    EXPECT_TRUE(recorder.switched);

    // Read alone, the video side reports the second item after the first
    // item's 26 pictures.
    Recorder alone;
    // Set before the second source is created, so that everything this source opens goes to the
    // fresh recorder, whose count starts at 0.
    t->SetItemChangedCallBack(&alone);
    SourcePtr again(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(again, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_EQ(readAll(again.get(), AVBased::STREAM_TYPE_VIDEO, &alone).times.size(), 51u);
    ASSERT_EQ(alone.calls.size(), 2u);
    EXPECT_EQ(alone.calls[0].item, 0);
    EXPECT_EQ(alone.calls[0].framesBefore, 0);
    EXPECT_EQ(alone.calls[1].item, 1);
    // Pictures come every 40 ms. The one showing at 500 ms began at 480, and the last before 1500
    // begins at 1480: (1480 - 480) / 40 + 1 = 26. The second item adds 25, from 0 to 960, which
    // makes the 51 above.
    EXPECT_EQ(alone.calls[1].framesBefore, 26);
}

// Seek times are on the timeline's clock. The first item covers 0 to 1000 ms and the second 1000
// to 3000, as its open end takes in the whole 2 s clip.
TEST(TimelineSource, SeekLandsInTheRightItem) {
    const std::string clip = TestMedia::path(TestMedia::Fixture::Mp4);
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    const AVBased::SEItemInfo first = itemInfo(clip, 500, 1500);
    const AVBased::SEItemInfo second = itemInfo(clip, 0, -1);
    ASSERT_EQ(t->InsertItem2(-1, &first), 0);
    ASSERT_EQ(t->InsertItem2(-1, &second), 1);
    // Declared before the source, so the source is destroyed first and cannot call a recorder that
    // is already gone.
    Recorder recorder;
    t->SetItemChangedCallBack(&recorder);
    SourcePtr source(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();

    // 1400 lies 400 ms into the second item, since the first takes up 1000 ms.
    ASSERT_TRUE(source->Seek(1400)) << GetTarvoException()->GetMessage();
    AVBased::ReadFrameResult result;
    ASSERT_TRUE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    EXPECT_NEAR(result.timeStampMs, 1400, 40);
    // One call only: the first item, which the seek jumps over, is not opened on the way.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].item, 1);

    // Back into the first item; the rest plays to the end of the second,
    // which runs to its source's end (2 s).
    ASSERT_TRUE(source->Seek(200));
    Played video = readAll(source.get(), AVBased::STREAM_TYPE_VIDEO);
    ASSERT_FALSE(video.times.empty());
    // 200 on the timeline is 700 ms in the clip, inside the picture that began at 680, so the
    // first time may be up to one picture length off.
    EXPECT_NEAR(video.times.front(), 200, 40);
    // 1000 ms of the first item plus 1960, where the clip's last picture begins.
    EXPECT_NEAR(video.times.back(), 2960, 1);
    EXPECT_TRUE(increasing(video.times));

    // At or past the end both sides are at the end.
    ASSERT_TRUE(source->Seek(5000));
    // The timeline is 3000 ms long. Seeking to 5000 still succeeds; the end shows only in the next
    // read.
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_AUDIO, -1));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
}

// Goes through files twice: a title saved from the timeline interface and opened again, then a
// task whose only item has that title as its source.
TEST(TimelineSource, BluRayStyleTimelineFilesPlayTheirClips) {
    TestSupport::TempDir dir;
    const std::string clip = TestMedia::path(TestMedia::Fixture::Mp4);
    auto manager = makeManager();
    // A title of two clips, written as the Blu-ray items write them.
    {
        ImporterPtr writer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        AVBased::ISimpleEditTimeLine* t = timelineOf(writer.get());
        ASSERT_TRUE(t->Initialize());
        const AVBased::SEItemInfo a = itemInfo(clip, 0, 800);
        const AVBased::SEItemInfo b = itemInfo(clip, 1000, 2000);
        ASSERT_EQ(t->InsertItem2(-1, &a), 0);
        ASSERT_EQ(t->InsertItem2(-1, &b), 1);
        // Describes the whole source file, not the cut, so the same 2000 ms serve both items
        // although they play 800 and 1000 ms.
        AVBased::SEItemFormat format;
        format.durationMs = 2000;
        format.width = 320;
        format.height = 240;
        ASSERT_TRUE(t->SetItemSourceInfo(0, &format));
        ASSERT_TRUE(t->SetItemSourceInfo(1, &format));
        ASSERT_TRUE(t->SaveToFile(dir.file("title.seix").c_str()));
    }
    ImporterPtr title(manager->CreateImporterByFile(dir.file("title.seix").c_str()));
    ASSERT_NE(title, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_STREQ(title->GetMovieInfo(0)->name, "title.seix");
    // 800 ms + 1000 ms of trimmed clips.
    EXPECT_DOUBLE_EQ(title->GetMovieInfo(0)->streams[0].duration, 1.8);
    Recorder recorder;
    timelineOf(title.get())->SetItemChangedCallBack(&recorder);
    SourcePtr source(title->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    Played video = readAll(source.get(), AVBased::STREAM_TYPE_VIDEO);
    EXPECT_EQ(video.times.size(), 45u);  // 0.8 s + 1.0 s at 25 fps
    EXPECT_TRUE(increasing(video.times));
    // Exactly two, one per item, because only the video side is read here.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].item, 1);

    // The title as the source of a task's item: its clips, cut to the
    // item's trims (0.5 s into the title to 1.5 s).
    enginetimeline::Timeline task;
    enginetimeline::Item item;
    item.url = dir.file("title.seix");
    item.trimStartMs = 500;
    item.trimEndMs = 1500;
    task.items.push_back(item);
    enginetimeline::saveTimelineFile(dir.file("task.seix"), task);
    ImporterPtr nested(manager->CreateImporterByFile(dir.file("task.seix").c_str()));
    ASSERT_NE(nested, nullptr) << GetTarvoException()->GetMessage();
    // The length of the item's own trims, 1500 - 500, not the 1.8 s of the title.
    EXPECT_DOUBLE_EQ(nested->GetMovieInfo(0)->streams[0].duration, 1.0);
    SourcePtr nestedSource(nested->CreateRawSource(0, 0, 0));
    ASSERT_NE(nestedSource, nullptr) << GetTarvoException()->GetMessage();
    // Title time 500 to 800 is the first clip's 500 to 800; title time 800 to 1500 is the second
    // clip's 1000 to 1700. That gives 8 pictures (480 to 760) and 18 (1000 to 1680), together 26.
    Played part = readAll(nestedSource.get(), AVBased::STREAM_TYPE_VIDEO);
    // 0.5 s to 0.8 s of the first clip (from the picture showing at
    // 0.5 s) and 0.7 s of the second.
    EXPECT_EQ(part.times.size(), 26u);
    EXPECT_TRUE(increasing(part.times));
}

// A missing file shows up late: inserting the item and creating the source both succeed, and the
// first read, which has to open the item, fails.
TEST(TimelineSource, AnItemThatCannotBeOpenedIsReportedWithoutASource) {
    TestSupport::TempDir dir;
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    // An empty timeline, in contrast, is refused when the source is created.
    EXPECT_EQ(importer->CreateRawSource(0, 0, 0), nullptr);  // no items yet
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    const std::string gone = dir.file("gone.mp4");
    const AVBased::SEItemInfo missing = itemInfo(gone, 0, 1000);
    ASSERT_EQ(t->InsertItem2(-1, &missing), 0);
    Recorder recorder;
    t->SetItemChangedCallBack(&recorder);
    SourcePtr source(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    AVBased::ReadFrameResult result;
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_SYSTEM_CALL);
    // The message has to name the file, as the error code alone does not tell which item failed.
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find(gone), std::string::npos);
    // The callback hears of the failed item too, once, with a null source.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(recorder.calls[0].hasSource);
}
