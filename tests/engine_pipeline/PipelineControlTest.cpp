// Pause, resume and cancel of a running conversion.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>

#include "MediaProbe.h"
#include "Pipeline.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace kovrane;
using namespace std::chrono_literals;

namespace {

// A job slow enough to be caught mid-way: a careful preset on one core.
ConvertJob slowJob(const std::string& output) {
    ConvertJob job;
    job.inputPath = TestClips::longClip();
    job.outputPath = output;
    job.video.encoder = "libx264";
    job.video.quality = 23;
    job.video.options = {{"preset", "slow"}};
    job.audio.encoder = "aac";
    job.threadBudget = 1;
    return job;
}

// Waits (two minutes at most) until the task has written something, or
// ended.
bool waitForOutput(const Pipeline& pipeline) {
    const auto end = std::chrono::steady_clock::now() + 2min;
    while (std::chrono::steady_clock::now() < end) {
        if (pipeline.progress().bytesWritten > 0 && pipeline.progress().progress > 0) {
            return true;
        }
        if (pipeline.progress().state >= kTaskCancelled) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

double processCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Waits (30 s at most) for 300 ms in which the task writes nothing, its
// progress holds and the process uses next to no processor time; false
// when that never comes.
bool settles(const Pipeline& pipeline) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        const int64_t bytes = pipeline.progress().bytesWritten;
        const double percent = pipeline.progress().progress;
        const double cpu = processCpuSeconds();
        std::this_thread::sleep_for(300ms);
        if (pipeline.progress().bytesWritten == bytes &&
            pipeline.progress().progress == percent && processCpuSeconds() - cpu < 0.02) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(PipelineControl, PauseFreezesAndResumeFinishes) {
    ASSERT_FALSE(TestClips::longClip().empty());
    TestSupport::TempDir out;
    Pipeline pipeline(slowJob(out.file("paused.mp4")));
    pipeline.start();
    ASSERT_TRUE(waitForOutput(pipeline)) << pipeline.failureReason();

    pipeline.pause();
    EXPECT_EQ(pipeline.progress().state.load(), kTaskPaused);
    // Work already inside the codecs settles first.
    ASSERT_TRUE(settles(pipeline));
    const int64_t bytes = pipeline.progress().bytesWritten;
    const double percent = pipeline.progress().progress;
    const double elapsed = pipeline.progress().elapsed;
    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(pipeline.progress().bytesWritten.load(), bytes);
    EXPECT_EQ(pipeline.progress().progress.load(), percent);
    EXPECT_NEAR(pipeline.progress().elapsed.load(), elapsed, 0.25);
    // A paused task parks its threads: next to no CPU over the wait.
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.1);
    EXPECT_LT(percent, 100.0);

    pipeline.resume();
    EXPECT_EQ(pipeline.progress().state.load(), kTaskRunning);
    pipeline.wait();
    EXPECT_EQ(pipeline.progress().state.load(), kTaskFinished) << pipeline.failureReason();
    const auto facts = MediaProbe::probe(out.file("paused.mp4"), true);
    EXPECT_NEAR(facts.duration, 8.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frames, 200);
}

TEST(PipelineControl, CancelLeavesNoOutput) {
    ASSERT_FALSE(TestClips::longClip().empty());
    TestSupport::TempDir out;
    Pipeline pipeline(slowJob(out.file("cancelled.mp4")));
    pipeline.start();
    ASSERT_TRUE(waitForOutput(pipeline)) << pipeline.failureReason();
    pipeline.cancel();
    pipeline.wait();
    EXPECT_EQ(pipeline.progress().state.load(), kTaskCancelled);
    EXPECT_EQ(pipeline.failureKind(), FailureKind::Cancelled);
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

TEST(PipelineControl, CancelWhilePausedAndBeforeStart) {
    ASSERT_FALSE(TestClips::longClip().empty());
    TestSupport::TempDir out;
    {
        Pipeline pipeline(slowJob(out.file("a.mp4")));
        pipeline.start();
        ASSERT_TRUE(waitForOutput(pipeline));
        pipeline.pause();
        pipeline.cancel();
        pipeline.wait();
        EXPECT_EQ(pipeline.progress().state.load(), kTaskCancelled);
    }
    {
        Pipeline pipeline(slowJob(out.file("b.mp4")));
        pipeline.cancel();
        EXPECT_FALSE(pipeline.run());
        EXPECT_EQ(pipeline.progress().state.load(), kTaskCancelled);
    }
    {
        // Destroying a running task cancels it.
        Pipeline pipeline(slowJob(out.file("c.mp4")));
        pipeline.start();
        ASSERT_TRUE(waitForOutput(pipeline));
    }
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}
