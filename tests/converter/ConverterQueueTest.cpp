// The converter's queue: several tasks at once up to the limit, pause and
// resume, stop and removal, and the calls around them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <filesystem>
#include <thread>

#include "BlockedPath.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;
using namespace std::chrono_literals;

namespace {

constexpr int kMp4H264 = 10001001;

// Waits until a call on the blocked folder waits (its log, log, holds a
// line); false when none did within two minutes.
bool aCallWaits(const std::string& log) {
    return TestSupport::waitUntil([&] { return !TestSupport::readFile(log).empty(); }, 120000);
}

// Adds source as a task converting into out with profile (importer as
// AddTask takes it), blocks every call on the folder blocked, starts, and
// cancels the task once one of its calls waits there (what: the step that
// waits, for the message), then lets the folder answer; the task must end
// cancelled within limit, leaving nothing in out.
void cancelWhileACallWaits(AVBased::IProfile* profile, const std::string& source,
                           const char* importer, const std::string& blocked, const std::string& out,
                           const std::string& log, const char* what,
                           std::chrono::seconds limit = std::chrono::seconds(480)) {
    ConverterPtr converter = makeConverter(1, 1);
    const std::string name = std::filesystem::path(source).stem().string() + ".mp4";
    const int id =
        converter->AddTask(source.c_str(), (out + "/" + name).c_str(), profile, 0, importer);
    ASSERT_GE(id, 0);
    AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    tarvo_test_block_path(blocked.c_str(), log.c_str());
    const bool started = converter->Start();
    const bool waits = started && aCallWaits(log);
    const bool cancelled = waits && converter->CancelTask(id);
    tarvo_test_release();
    ASSERT_TRUE(started);
    ASSERT_TRUE(waits) << what << " did not open the source within two minutes";
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(runToEnd(*converter, limit));
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_CANCELLED) << info->failureReason;
    EXPECT_TRUE(MediaProbe::listFolder(out).empty());
}

}  // namespace

TEST(ConverterQueue, RunsAtMostTheMaximumAtOnce) {
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    ConverterPtr converter = makeConverter(1, 2);
    std::vector<AVBased::ConvertTaskInfo*> infos;
    for (int i = 0; i < 4; ++i) {
        const std::string output = out.file("q" + std::to_string(i) + ".mp4");
        const int id = converter->AddTask(TestClips::longClip().c_str(), output.c_str(),
                                          profile.get(), 0, nullptr);
        ASSERT_GE(id, 0);
        infos.push_back(converter->GetTaskInfo(id));
        ASSERT_NE(infos.back(), nullptr);
    }
    ASSERT_TRUE(converter->Start());
    EXPECT_FALSE(converter->CanStart());
    int most = 0;
    const auto end = std::chrono::steady_clock::now() + 480s;
    while (converter->HasPendingTasks() && std::chrono::steady_clock::now() < end) {
        const int running = static_cast<int>(
            std::count_if(infos.begin(), infos.end(), [](const AVBased::ConvertTaskInfo* i) {
                return i->state == AVBased::CONVERT_TASK_RUNNING;
            }));
        most = std::max(most, running);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(most, 2);
    for (AVBased::ConvertTaskInfo* info : infos) {
        EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_FINISHED);
    }
    EXPECT_TRUE(converter->CanStart());
}

TEST(ConverterQueue, PauseFreezesTheTaskAndStartResumesIt) {
    ASSERT_FALSE(MediaSamples::slowClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("paused.mp4");
    ConverterPtr converter = makeConverter(1, 1);
    const int id = converter->AddTask(MediaSamples::slowClip().c_str(), output.c_str(),
                                      profile.get(), 0, nullptr);
    ASSERT_GE(id, 0);
    AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    ASSERT_TRUE(converter->Start());
    ASSERT_TRUE(waitForOutput(*info));

    converter->Pause();
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_PAUSED);
    EXPECT_TRUE(converter->CanStart());
    EXPECT_TRUE(converter->HasPendingTasks());
    // What is inside the codecs settles: nothing written for a while.
    int64_t settled = -1;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (settled != info->bytesWritten.load() && std::chrono::steady_clock::now() < deadline) {
        settled = info->bytesWritten;
        std::this_thread::sleep_for(400ms);
    }
    const int64_t bytes = info->bytesWritten;
    const double percent = info->progress;
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(info->bytesWritten.load(), bytes);
    EXPECT_EQ(info->progress.load(), percent);
    EXPECT_LT(percent, 100.0);

    ASSERT_TRUE(converter->Start());
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_RUNNING);
    EXPECT_FALSE(converter->CanStart());
    ASSERT_TRUE(runToEnd(*converter));
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_FINISHED);
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frames, 250);  // nothing lost across the pause
}

TEST(ConverterQueue, StopCancelsRunningAndWaitingTasksAndLeavesNoOutput) {
    ASSERT_FALSE(MediaSamples::slowClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    ConverterPtr converter = makeConverter(1, 1);
    const int first = converter->AddTask(MediaSamples::slowClip().c_str(),
                                         out.file("a.mp4").c_str(), profile.get(), 0, nullptr);
    const int second = converter->AddTask(MediaSamples::slowClip().c_str(),
                                          out.file("b.mp4").c_str(), profile.get(), 0, nullptr);
    AVBased::ConvertTaskInfo* running = converter->GetTaskInfo(first);
    AVBased::ConvertTaskInfo* waiting = converter->GetTaskInfo(second);
    ASSERT_TRUE(converter->Start());
    ASSERT_TRUE(waitForOutput(*running));

    // As the conversion window's stop thread does it.
    std::thread stopper([&] {
        converter->Stop(true);
        EXPECT_EQ(running->state.load(), AVBased::CONVERT_TASK_CANCELLED);
        EXPECT_EQ(waiting->state.load(), AVBased::CONVERT_TASK_CANCELLED);
        converter->RemoveAllTasks();
    });
    stopper.join();
    EXPECT_FALSE(converter->HasPendingTasks());
    EXPECT_EQ(converter->GetTaskInfo(first), nullptr);
    EXPECT_NE(GetTarvoException()->GetCode(), 0);
    // The removed records stay readable for a window still showing them.
    EXPECT_EQ(running->state.load(), AVBased::CONVERT_TASK_CANCELLED);
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

TEST(ConverterQueue, CancellingOneTaskLeavesTheOthersGoing) {
    ASSERT_FALSE(MediaSamples::slowClip().empty());
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    ConverterPtr converter = makeConverter(1, 1);
    const int first = converter->AddTask(MediaSamples::slowClip().c_str(),
                                         out.file("a.mp4").c_str(), profile.get(), 0, nullptr);
    const int second = converter->AddTask(MediaSamples::slowClip().c_str(),
                                          out.file("b.mp4").c_str(), profile.get(), 0, nullptr);
    const int third = converter->AddTask(MediaSamples::markedClip().c_str(),
                                         out.file("c.mp4").c_str(), profile.get(), 0, nullptr);
    AVBased::ConvertTaskInfo* running = converter->GetTaskInfo(first);
    AVBased::ConvertTaskInfo* waiting = converter->GetTaskInfo(second);
    AVBased::ConvertTaskInfo* kept = converter->GetTaskInfo(third);
    ASSERT_TRUE(converter->Start());
    ASSERT_TRUE(waitForOutput(*running));

    // The one that runs, while the queue is paused, and one that waits.
    converter->Pause();
    EXPECT_TRUE(converter->CancelTask(first));
    EXPECT_TRUE(converter->CancelTask(second));
    EXPECT_EQ(waiting->state.load(), AVBased::CONVERT_TASK_CANCELLED);
    EXPECT_FALSE(converter->CancelTask(99));
    EXPECT_NE(GetTarvoException()->GetCode(), 0);
    ASSERT_TRUE(converter->Start());
    ASSERT_TRUE(runToEnd(*converter));
    EXPECT_EQ(running->state.load(), AVBased::CONVERT_TASK_CANCELLED);
    EXPECT_EQ(waiting->state.load(), AVBased::CONVERT_TASK_CANCELLED);
    EXPECT_EQ(kept->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_EQ(MediaProbe::listFolder(out.path()), std::vector<std::string>{"c.mp4"});
    // An ended task stays as it ended.
    EXPECT_TRUE(converter->CancelTask(third));
    EXPECT_EQ(kept->state.load(), AVBased::CONVERT_TASK_FINISHED);
}

// A task cancelled before its job began ends cancelled, never as an error,
// whatever getting ready met: it waits for what another program writes into
// a named pipe (its timeline, read as the job is planned), or on a media
// file whose file system does not answer (every call on its folder waits,
// here until the test lets it go: the media file opened as the conversion
// begins); the task is cancelled then, and what comes then is no timeline,
// or a media file a conversion would take.
TEST(ConverterQueue, ATaskCancelledBeforeItsJobBeganEndsCancelled) {
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    {
        SCOPED_TRACE("a timeline that is a named pipe");
        TestSupport::TempDir dir;
        const std::string pipe = dir.file("task.seix");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const std::string out = dir.mkdir("out");
        ConverterPtr converter = makeConverter(1, 1);
        const int id = converter->AddTask(pipe.c_str(), (out + "/pipe.mp4").c_str(), profile.get(),
                                          0, AVBased::IMPORTER_SIMPLE_EDIT);
        ASSERT_GE(id, 0);
        AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
        ASSERT_TRUE(converter->Start());
        // The pipe can be opened for writing once the task opened it to read.
        int writer = -1;
        const bool reading = TestSupport::waitUntil(
            [&] { return (writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
            120000);
        ASSERT_TRUE(reading) << "the task did not open its source within two minutes";
        EXPECT_TRUE(converter->CancelTask(id));
        const std::string nothingOfUse(4096, 'x');
        EXPECT_EQ(::write(writer, nothingOfUse.data(), nothingOfUse.size()),
                  ssize_t(nothingOfUse.size()));
        ::close(writer);
        ASSERT_TRUE(runToEnd(*converter));
        EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_CANCELLED) << info->failureReason;
        EXPECT_TRUE(MediaProbe::listFolder(out).empty());
    }
    {
        SCOPED_TRACE("a media file on a file system that does not answer");
        TestSupport::TempDir dir;
        const std::string gone = dir.mkdir("gone");
        const std::string source = gone + "/source.mp4";
        ASSERT_TRUE(std::filesystem::copy_file(TestClips::clip(), source));
        const std::string out = dir.mkdir("out");
        cancelWhileACallWaits(profile.get(), source, nullptr, gone, out, dir.file("blocked.log"),
                              "the task");
    }
}

// A task cancelled while its job is planned, whose planning then goes well,
// ends cancelled and its job never starts: the task's timeline plays a
// stretch of a nested timeline whose source lies on a file system that does
// not answer (every call on its folder waits until the test lets it go),
// which the planning opens to learn its length; the task is cancelled while
// it waits there, then the folder answers, so that a job started anyway
// would convert the clip.
TEST(ConverterQueue, ATaskCancelledWhileItsJobIsPlannedNeverStartsIt) {
    TestSupport::TempDir dir;
    const std::string gone = dir.mkdir("gone");
    const std::string source = gone + "/source.mkv";
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=s=64x48:r=10:d=1 -c:v libx264 -preset ultrafast " + source));
    enginetimeline::Timeline nested;
    nested.items.push_back(TimelineKit::item(source));
    enginetimeline::Timeline task;
    task.items.push_back(
        TimelineKit::item(TimelineKit::save(nested, dir.path(), "nested.seix"), 500));
    const std::string timeline = TimelineKit::save(task, dir.path());
    const std::string out = dir.mkdir("out");
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    // Cancelled while the planning waits on the source.
    cancelWhileACallWaits(profile.get(), timeline, AVBased::IMPORTER_SIMPLE_EDIT, gone, out,
                          dir.file("blocked.log"), "the planning", std::chrono::seconds(60));
}

TEST(ConverterQueue, AddingRefusesMissingArguments) {
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    ConverterPtr converter = makeConverter();
    struct Case {
        const char* source;
        const char* destination;
        bool profile;
        const char* importer;
        const char* reason;
    };
    const Case cases[] = {
        {"", "/tmp/out.mp4", true, nullptr, "source"},
        {"/tmp/in.mp4", "", true, nullptr, "destination"},
        {"/tmp/in.mp4", "/tmp/out.mp4", false, nullptr, "profile"},
        {"/tmp/in.mp4", "/tmp/out.mp4", true, "NoSuchImporter", "importer"},
    };
    for (const Case& c : cases) {
        GetTarvoException()->Clear();
        EXPECT_EQ(converter->AddTask(c.source, c.destination, c.profile ? profile.get() : nullptr,
                                     0, c.importer),
                  -1)
            << c.reason;
        EXPECT_NE(GetTarvoException()->GetCode(), 0) << c.reason;
        EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find(c.reason), std::string::npos)
            << GetTarvoException()->GetMessage();
    }
    EXPECT_FALSE(converter->HasPendingTasks());
    EXPECT_EQ(converter->GetTaskInfo(12345), nullptr);
    EXPECT_FALSE(converter->SetTaskTimeRange(12345, 0, 1000));
}

TEST(ConverterQueue, TheCallersProfileIsCopiedWhenAdded) {
    ASSERT_FALSE(TestClips::clip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("copy.mp4");
    ConverterPtr converter = makeConverter();
    profile->GetVideo()->SetWidth(160);
    profile->GetVideo()->SetHeight(120);
    const int id =
        converter->AddTask(TestClips::clip().c_str(), output.c_str(), profile.get(), 0, nullptr);
    ASSERT_GE(id, 0);
    // The program changes or releases its profile right after adding.
    profile->GetVideo()->SetWidth(64);
    profile.reset();
    ASSERT_TRUE(runToEnd(*converter));
    ASSERT_EQ(converter->GetTaskInfo(id)->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_EQ(MediaProbe::probe(output).first("video")->width, 160);
}

// The threads of this process kept on exactly one core, counted by core.
std::map<std::string, int> threadsOnOneCore() {
    std::map<std::string, int> count;
    for (const std::string& thread : MediaProbe::listFolder("/proc/self/task")) {
        const std::string status = TestSupport::readFile("/proc/self/task/" + thread + "/status");
        const std::string key = "Cpus_allowed_list:\t";
        const std::size_t at = status.find(key);
        if (at == std::string::npos) {
            continue;
        }
        const std::string list =
            status.substr(at + key.size(), status.find('\n', at) - at - key.size());
        if (list.find_first_of(",-") == std::string::npos) {
            ++count[list];
        }
    }
    return count;
}

TEST(ConverterQueue, EachTaskStaysOnTheCoresItWasGiven) {
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: tasks are not held to cores";
    }
    ASSERT_FALSE(MediaSamples::slowClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    ConverterPtr converter = makeConverter(1, 2);
    std::vector<AVBased::ConvertTaskInfo*> infos;
    for (const char* name : {"a.mp4", "b.mp4"}) {
        const int id = converter->AddTask(MediaSamples::slowClip().c_str(), out.file(name).c_str(),
                                          profile.get(), 0, nullptr);
        ASSERT_GE(id, 0);
        infos.push_back(converter->GetTaskInfo(id));
    }
    const std::map<std::string, int> before = threadsOnOneCore();
    ASSERT_TRUE(converter->Start());
    ASSERT_TRUE(waitForOutput(*infos[0]));
    ASSERT_TRUE(waitForOutput(*infos[1]));
    std::map<std::string, int> pinned = threadsOnOneCore();
    for (const auto& [core, n] : before) {
        pinned[core] -= n;
    }
    // Two tasks on one core each, different ones; every thread of a task
    // (controller, reader, decoders, filters, encoders, writer) on it.
    int cores = 0;
    for (const auto& [core, n] : pinned) {
        if (n >= 6) {
            ++cores;
        }
    }
    EXPECT_EQ(cores, 2);
    converter->Stop(true);
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}
