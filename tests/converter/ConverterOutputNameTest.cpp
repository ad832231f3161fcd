// The name a finished conversion takes: a file made under the output's name
// while the task runs stays, and the output takes the next free name, which
// the task's record gives; two tasks that want one name at once keep both
// outputs; only the Overwrite rule (CONVERT_TASK_REPLACE) replaces, and only
// the file at the name when the task was added, looked up off the caller's
// thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "BlockedPath.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;

}  // namespace

TEST(ConverterOutputName, AFileMadeUnderTheOutputsNameDuringTheRunStays) {
    ASSERT_FALSE(MediaSamples::slowClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("movie.mp4");
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(MediaSamples::slowClip().c_str(), output.c_str(),
                                      profile.get(), 0, nullptr);
    ASSERT_GE(id, 0);
    AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    ASSERT_TRUE(converter->Start());
    ASSERT_TRUE(waitForOutput(*info)) << "the conversion ended before it wrote";
    // Held while the user's file is written beside its growing output.
    converter->Pause();
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << "something took the output's name before the user did";
    ASSERT_EQ(::write(fd, "the user's", 10), 10);
    ::close(fd);
    ASSERT_TRUE(runToEnd(*converter));
    const TaskEnd end = taskEnd(info);
    ASSERT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
    EXPECT_EQ(TestSupport::readFile(output), "the user's");
    EXPECT_EQ(std::string(info->outputPath), out.file("movie(0).mp4"));
    EXPECT_NEAR(MediaProbe::probe(out.file("movie(0).mp4")).duration, 10.0, 0.5);
    EXPECT_EQ(MediaProbe::listFolder(out.path()).size(), 2u);
}

// Two tasks of different sources that want one name, run at once: both
// outputs are kept, each under its own name that its task tells; under the
// Overwrite rule too, which gave up nothing (nothing was there when they
// were added).
TEST(ConverterOutputName, TwoTasksWantingOneNameAtOnceKeepBothOutputs) {
    ASSERT_FALSE(TestClips::clip().empty());
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    for (const int flags : {0, AVBased::CONVERT_TASK_REPLACE}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        TestSupport::TempDir out;
        const std::string output = out.file("same.mp4");
        ConverterPtr converter = makeConverter(1, 2);
        const int three = converter->AddTask(TestClips::clip().c_str(), output.c_str(),
                                             profile.get(), flags, nullptr);
        const int two = converter->AddTask(MediaSamples::markedClip().c_str(), output.c_str(),
                                           profile.get(), flags, nullptr);
        ASSERT_GE(three, 0);
        ASSERT_GE(two, 0);
        ASSERT_TRUE(runToEnd(*converter));
        const AVBased::ConvertTaskInfo* threeInfo = converter->GetTaskInfo(three);
        const AVBased::ConvertTaskInfo* twoInfo = converter->GetTaskInfo(two);
        ASSERT_EQ(taskEnd(threeInfo).state, AVBased::CONVERT_TASK_FINISHED)
            << taskEnd(threeInfo).reason;
        ASSERT_EQ(taskEnd(twoInfo).state, AVBased::CONVERT_TASK_FINISHED)
            << taskEnd(twoInfo).reason;
        std::vector<std::string> written = {threeInfo->outputPath, twoInfo->outputPath};
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, (std::vector<std::string>{out.file("same(0).mp4"), output}));
        EXPECT_NEAR(MediaProbe::probe(threeInfo->outputPath).duration, 3.0, 0.2);
        EXPECT_NEAR(MediaProbe::probe(twoInfo->outputPath).duration, 2.0, 0.2);
        EXPECT_EQ(MediaProbe::listFolder(out.path()).size(), 2u);
    }
}

// A file at the output's name when the task is added: the Overwrite rule
// replaces it; without it, it stays and the output takes the next name.
TEST(ConverterOutputName, OnlyTheOverwriteRuleReplacesTheFileThereWhenTheTaskWasAdded) {
    ASSERT_FALSE(TestClips::clip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    struct Case {
        int flags;
        const char* written;
        bool oldKept;
    };
    for (const Case& c : {Case{AVBased::CONVERT_TASK_REPLACE, "movie.mp4", false},
                          Case{0, "movie(0).mp4", true}}) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        TestSupport::TempDir out;
        const std::string output = out.write("movie.mp4", "old");
        ConverterPtr converter = makeConverter();
        const int id = converter->AddTask(TestClips::clip().c_str(), output.c_str(),
                                          profile.get(), c.flags, nullptr);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(runToEnd(*converter));
        const AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
        ASSERT_EQ(taskEnd(info).state, AVBased::CONVERT_TASK_FINISHED) << taskEnd(info).reason;
        EXPECT_EQ(std::string(info->outputPath), out.file(c.written));
        EXPECT_NEAR(MediaProbe::probe(out.file(c.written)).duration, 3.0, 0.2);
        EXPECT_EQ(TestSupport::readFile(output) == "old", c.oldKept);
        EXPECT_EQ(MediaProbe::listFolder(out.path()).size(), c.oldKept ? 2u : 1u);
    }
}

// Under the Overwrite rule the files at the output's names are looked up by
// the task's own thread, not by the caller's: while every file call on the
// output's folder hangs (a network share gone away), adding tasks returns.
// Once the folder answers, the first task replaces the file that was there
// when it was added; the second, added with it for the same name and run
// after it, keeps the first one's output, which came after it was added,
// and takes the next name.
TEST(ConverterOutputName, OverwriteLooksUpItsFilesOnTheTasksOwnThread) {
    ASSERT_FALSE(TestClips::clip().empty());
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.write("movie.mp4", "old");
    const std::string log = out.file("blocked.log");
    ConverterPtr converter = makeConverter(2, 1);

    tarvo_test_block_path(out.path().c_str(), log.c_str());
    std::future<std::pair<int, int>> added = std::async(std::launch::async, [&] {
        const int first = converter->AddTask(TestClips::clip().c_str(), output.c_str(),
                                             profile.get(), AVBased::CONVERT_TASK_REPLACE,
                                             nullptr);
        const int second = converter->AddTask(MediaSamples::markedClip().c_str(), output.c_str(),
                                              profile.get(), AVBased::CONVERT_TASK_REPLACE,
                                              nullptr);
        return std::make_pair(first, second);
    });
    const bool returned =
        added.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    tarvo_test_release();
    ASSERT_TRUE(returned) << "adding the tasks waited for their folder: "
                          << TestSupport::readFile(log);
    const std::pair<int, int> ids = added.get();
    ASSERT_GE(ids.first, 0);
    ASSERT_GE(ids.second, 0);

    ASSERT_TRUE(runToEnd(*converter));
    const AVBased::ConvertTaskInfo* first = converter->GetTaskInfo(ids.first);
    const AVBased::ConvertTaskInfo* second = converter->GetTaskInfo(ids.second);
    ASSERT_EQ(taskEnd(first).state, AVBased::CONVERT_TASK_FINISHED) << taskEnd(first).reason;
    ASSERT_EQ(taskEnd(second).state, AVBased::CONVERT_TASK_FINISHED) << taskEnd(second).reason;
    EXPECT_EQ(std::string(first->outputPath), output);
    EXPECT_EQ(std::string(second->outputPath), out.file("movie(0).mp4"));
    EXPECT_NEAR(MediaProbe::probe(output).duration, 3.0, 0.2);
    EXPECT_NEAR(MediaProbe::probe(out.file("movie(0).mp4")).duration, 2.0, 0.2);
    // The block's own log is there only when a lookup came before the release.
    std::vector<std::string> left = MediaProbe::listFolder(out.path());
    left.erase(std::remove(left.begin(), left.end(), "blocked.log"), left.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"movie(0).mp4", "movie.mp4"}));
}
