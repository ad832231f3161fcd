// The percent done a running task reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "MediaProbe.h"
#include "Pipeline.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace kovrane;
using namespace std::chrono_literals;

// A copied sound that ends long before the pictures, its length declared
// nowhere, holds the percentage back only while it may still be read: once
// the source is read to its end, the percentage follows the pictures still
// being encoded (a careful preset on one core: they lag well behind the
// reading).
TEST(PipelineProgress, ACopiedStreamThatEndedHoldsNothingBack) {
    const std::string& source = TestClips::shortSoundMkv();
    ASSERT_FALSE(source.empty());
    TestSupport::TempDir out;
    ConvertJob job;
    job.inputPath = source;
    job.outputPath = out.file("copied-sound.mkv");
    job.video.encoder = "libx264";
    job.video.options = {{"preset", "slow"}};
    job.audioMode = StreamMode::Copy;
    job.threadBudget = 1;
    Pipeline pipeline(job);
    pipeline.start();
    double highest = 0;
    const auto end = std::chrono::steady_clock::now() + 5min;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < end) {
        const double percent = pipeline.progress().progress;
        if (pipeline.progress().state.load() == kTaskRunning) {
            highest = std::max(highest, percent);
        }
        ended = pipeline.waitFor(2ms);
    }
    ASSERT_TRUE(ended) << "the task did not end in 5 minutes";
    ASSERT_EQ(pipeline.progress().state.load(), kTaskFinished) << pipeline.failureReason();
    const auto facts = MediaProbe::probe(out.file("copied-sound.mkv"));
    ASSERT_NE(facts.first("audio"), nullptr);
    EXPECT_LT(facts.first("audio")->duration, 1.5);
    // The sound's second of eight is 12.5 per cent.
    EXPECT_GT(highest, 60.0) << "the highest percentage seen while the task ran";
}
