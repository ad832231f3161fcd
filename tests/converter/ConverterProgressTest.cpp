// The percent done a running task reports against the output it has written
// so far, for timeline tasks whose sound is made apart from the pictures (a
// replaced, looped sound file; several items merged, two DVD titles of the
// test DVD among them): the percentage follows the converted length of the
// output, not the sound running ahead; as it does for a plain trimmed item.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "AVBased/avimporter.h"
#include "AVBased/dvd.h"
#include "ConverterKit.h"
#include "DiscFixtures.h"
#include "MediaProbe.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;
using namespace TimelineKit;

namespace {

// What the task record said at one look while the task ran: the percent
// first, then the bytes (which only grow), so the bytes are never older
// than the percentage.
struct Look {
    double percent = 0;
    int64_t bytes = 0;
};

// Runs the task to its end, looking at its record every few milliseconds.
// False when the converter did not start or the time ran out.
bool runLooking(AVBased::IAVConverter& converter, int id, std::vector<Look>* looks) {
    if (!converter.Start()) {
        return false;
    }
    const AVBased::ConvertTaskInfo* info = converter.GetTaskInfo(id);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(480);
    while (converter.HasPendingTasks()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (info != nullptr && info->state.load() == AVBased::CONVERT_TASK_RUNNING) {
            Look look;
            look.percent = info->progress.load();
            look.bytes = info->bytesWritten.load();
            looks->push_back(look);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
}

}  // namespace

TEST(ConverterProgress, FollowsTheOutputWhenTheSoundIsMadeApart) {
    TestSupport::TempDir dir;
    // Pictures that take the encoder a while against a sound that costs next
    // to nothing.
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 12, 640, 360, 25));
    const std::string tone = dir.file("tone.mp3");
    ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                                   "-c:a libmp3lame " +
                                   tone));

    enginetimeline::Item looped = item(clip, 1000, 11000);
    looped.audio.path = tone;
    looped.audio.loop = true;
    enginetimeline::Timeline replaced;
    replaced.items.push_back(looped);
    enginetimeline::Timeline merged;
    merged.items.push_back(item(clip, 0, 5000));
    merged.items.push_back(item(clip, 6000, 11000));
    // Titles 1 and 2 of the test DVD merged, as the program merges them.
    enginetimeline::Timeline titles;
    const std::string disc = DiscFixtures::toolsAvailable() ? DiscFixtures::dvdFolder() : "";
    for (int title : {1, 2}) {
        enginetimeline::Item dvd = item(disc + "?movieid=" + std::to_string(title) +
                                        "&vstreamid=" +
                                        std::to_string(AVBased::DVD_VIDEO_STREAM_ID) +
                                        "&astreamid=" + std::to_string(0x80));
        dvd.importerName = AVBased::IMPORTER_DVD;
        titles.items.push_back(dvd);
    }
    struct Case {
        const char* name;
        enginetimeline::Timeline timeline;
    };
    enginetimeline::Timeline trimmed;
    trimmed.items.push_back(item(clip, 1000, 11000));
    std::vector<Case> cases = {{"a looped sound file replacing the item's", replaced},
                               {"two items merged", merged},
                               {"a trimmed item with its own sound", trimmed}};
    if (!disc.empty()) {
        cases.push_back({"two DVD titles merged", titles});
    }

    ProfilePtr profile = installedProfile(10001001);
    ASSERT_TRUE(profile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file(std::to_string(&c - cases.data()) + ".mp4");
        AppLog log;
        ConverterPtr converter = makeConverter();
        const int id =
            converter->AddTask(save(c.timeline, dir.path()).c_str(), output.c_str(), profile.get(),
                               0, AVBased::IMPORTER_SIMPLE_EDIT);
        ASSERT_GE(id, 0);
        std::vector<Look> looks;
        ASSERT_TRUE(runLooking(*converter, id, &looks)) << "the task did not end in 8 minutes";
        ASSERT_EQ(taskEnd(converter->GetTaskInfo(id)).state, AVBased::CONVERT_TASK_FINISHED)
            << taskEnd(converter->GetTaskInfo(id)).reason << log.text();
        const long size = MediaProbe::fileSize(output);
        ASSERT_GT(size, 0);
        // The pictures are most of the file's bytes and are written as they
        // are made: a percentage well past the share of the file written
        // counts work not done yet, one well below it hides work done.
        int running = 0;
        for (const Look& look : looks) {
            if (look.percent <= 0) {
                continue;
            }
            ++running;
            const double share = 100.0 * look.bytes / size;
            const bool near = look.percent <= share + 25.0 && look.percent >= share - 35.0;
            EXPECT_TRUE(near) << look.percent << " % reported with " << look.bytes << " of "
                              << size << " bytes written";
            if (!near) {
                break;
            }
        }
        EXPECT_GT(running, 0) << "no percentage was seen while the task ran";
    }
}
