// A split by size comes out the same whichever of a task's streams reaches
// the writer first: the sound encoder held until the picture encoder has
// ended, as a busy machine may starve it, or the other way round (the
// stage order shim, preload/StageOrderShim.cpp), every part holds its
// pictures and the sound that goes with them, and the parts are the ones
// a run left to itself makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaProbe.h"
#include "Pipeline.h"
#include "TestJobs.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

constexpr int kRunLimitMs = 300000;
// Two seconds of sound fit into the queues before a held sound encoder, so
// the reader never waits for it; the pictures' queues hold them as well.
constexpr double kClipSeconds = 2.0;
constexpr int kClipFrames = 50;
// Parts a stretch between key frames and its sound fit into with room to
// spare: a series of several parts.
constexpr long kPartBytes = 40000;

struct Order {
    const char* what;
    const char* hold;   // the stage thread held ("" none)
    const char* until;  // until this one has ended
};
const Order kOrders[] = {
    {"left to itself", "", ""},
    {"the sound after every picture", "kv-sound-encode", "kv-video-encode"},
    {"the pictures after all the sound", "kv-video-encode", "kv-sound-encode"},
};

// One part: its size and what ffprobe finds in it.
struct Part {
    long bytes = 0;
    MediaProbe::FileFacts facts;
};

}  // namespace

// Run under the stage order shim: splits SPLIT_SOURCE into parts named
// after SPLIT_OUTPUT.
TEST(SizeSplitUnderShim, SplitsTheClip) {
    const char* source = std::getenv("SPLIT_SOURCE");
    const char* output = std::getenv("SPLIT_OUTPUT");
    if (source == nullptr || output == nullptr || std::getenv("LD_PRELOAD") == nullptr) {
        GTEST_SKIP() << "runs under the stage order shim only";
    }
    ConvertJob job = TestJobs::h264Aac(source, output);
    job.maxBytesPerFile = kPartBytes;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
}

TEST(PipelineSizeSplitOrder, EveryPartHoldsItsPicturesAndSoundWhicheverComesFirst) {
    TestSupport::TempDir media;
    const std::string clip = media.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, kClipSeconds, 160, 120, 25));
    std::vector<std::vector<long>> sizes;
    for (const Order& order : kOrders) {
        TestSupport::TempDir out;
        const std::string note = media.file(std::string("note-") + std::to_string(sizes.size()));
        const TestSupport::OwnTestsRun run =
            TestSupport::runOwnTests("SizeSplitUnderShim.SplitsTheClip",
                                     {{"LD_PRELOAD", STAGE_ORDER_PRELOAD},
                                      {"STAGE_HOLD", order.hold},
                                      {"STAGE_HOLD_UNTIL", order.until},
                                      {"STAGE_HOLD_NOTE", note},
                                      {"SPLIT_SOURCE", clip},
                                      {"SPLIT_OUTPUT", out.file("movie.mp4")}},
                                     kRunLimitMs);
        sizes.emplace_back();
        EXPECT_TRUE(run.passed("SizeSplitUnderShim.SplitsTheClip")) << order.what << ":\n"
                                                                    << run.output;
        if (*order.hold != '\0') {
            EXPECT_EQ(TestSupport::readFile(note), "held\n") << order.what;
        }
        long frames = 0;
        double sound = 0;
        for (int n = 1;; ++n) {
            const std::string name = "movie_Part" + std::to_string(n) + ".mp4";
            const long bytes = MediaProbe::fileSize(out.file(name));
            if (bytes <= 0) {
                break;
            }
            sizes.back().push_back(bytes);
            const MediaProbe::FileFacts facts = MediaProbe::probe(out.file(name), true);
            const MediaProbe::StreamFacts* video = facts.first("video");
            const MediaProbe::StreamFacts* audio = facts.first("audio");
            ASSERT_NE(video, nullptr) << order.what << ": " << name;
            EXPECT_NE(audio, nullptr) << order.what << ": " << name << " holds no sound";
            frames += video->frames;
            if (audio != nullptr) {
                // The sound of a part lasts as long as its pictures, to
                // within an AAC frame and the encoder's lead-in.
                EXPECT_NEAR(audio->duration, video->duration, 0.1) << order.what << ": " << name;
                sound += audio->duration;
            }
        }
        EXPECT_GE(sizes.back().size(), 3u) << order.what;
        EXPECT_EQ(frames, kClipFrames) << order.what;
        EXPECT_NEAR(sound, kClipSeconds, 0.1) << order.what;
    }
    for (std::size_t k = 1; k < sizes.size(); ++k) {
        EXPECT_EQ(sizes[k], sizes[0]) << kOrders[k].what << " against " << kOrders[0].what;
    }
}
