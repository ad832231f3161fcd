// Conversions through the converter's interface onto file systems made to
// answer as the shim (tests/support/preload) says, in a run of this suite's
// own tests (ConverterUnderShim.*, skipped when not under the shim):
// - a FUSE mount without rename flags or links (sshfs with hard links off):
//   a conversion finishes, a user's file at the output's name stays (or,
//   under the Overwrite rule, is the only file replaced);
// - a folder where no rename works: the finished, checked output is kept
//   under its temporary name, which the task's reason names, and the next
//   conversion into the folder leaves it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "ConverterKit.h"
#include "MediaProbe.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "UnderShim.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;
constexpr int kShimRunLimitMs = 600000;

// Converts the test clip to output with the rule flags; how the task ended
// and the name it wrote.
TaskEnd convert(const std::string& output, int flags, std::string* written = nullptr) {
    ProfilePtr profile = installedProfile(kMp4H264);
    if (!profile) {
        return TaskEnd{-1, 0, "the profile cannot be read"};
    }
    ConverterPtr converter = makeConverter();
    const int id =
        converter->AddTask(TestClips::clip().c_str(), output.c_str(), profile.get(), flags, nullptr);
    if (id < 0 || !runToEnd(*converter)) {
        return TaskEnd{-1, 0, "the task was refused or did not end"};
    }
    const AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    if (written != nullptr) {
        *written = info->outputPath;
    }
    return taskEnd(info);
}

}  // namespace

TEST(ConverterUnderShim, ConvertsBesideAUsersFileWithoutRenameFlagsOrLinks) {
    SHIM_SETTING_OR_SKIP("FS_SHIM_NO_LINKS", root);
    ASSERT_FALSE(TestClips::clip().empty());
    // The shim is in effect in the folder.
    const std::string probe = root + "/probe";
    ASSERT_TRUE(MediaProbe::run("touch '" + probe + "'"));
    ASSERT_NE(::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (probe + "2").c_str(),
                          RENAME_NOREPLACE),
              0);
    ASSERT_EQ(errno, EINVAL);
    ASSERT_NE(::link(probe.c_str(), (probe + "3").c_str()), 0);
    ASSERT_EQ(errno, ENOSYS);
    struct Case {
        int flags;
        const char* written;
        bool userFileKept;
    };
    for (const Case& c : {Case{0, "movie(0).mp4", true},
                          Case{AVBased::CONVERT_TASK_REPLACE, "movie.mp4", false}}) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        const std::string folder = root + "/rule" + std::to_string(c.flags);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string output = folder + "/movie.mp4";
        ASSERT_TRUE(MediaProbe::run("printf \"the user's\" > '" + output + "'"));
        std::string written;
        const TaskEnd end = convert(output, c.flags, &written);
        ASSERT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
        EXPECT_EQ(written, folder + "/" + c.written);
        EXPECT_NEAR(MediaProbe::probe(written).duration, 3.0, 0.2);
        EXPECT_EQ(TestSupport::readFile(output) == "the user's", c.userFileKept);
        EXPECT_EQ(MediaProbe::listFolder(folder).size(), c.userFileKept ? 2u : 1u);
    }
}

// On a FUSE mount that refuses renameat2's flags (EINVAL) and links
// (ENOSYS), where a plain rename works, a conversion finishes: the output
// takes the next free name beside a user's file at its name, or replaces
// that file under the Overwrite rule, and nothing else is left there.
TEST(ConverterFileSystems, ConvertsWhereRenameTakesNoFlagsAndNothingLinks) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
        "ConverterUnderShim.ConvertsBesideAUsersFileWithoutRenameFlagsOrLinks",
        {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_NO_LINKS", root.path()}}, kShimRunLimitMs);
    EXPECT_TRUE(run.passed("ConverterUnderShim.ConvertsBesideAUsersFileWithoutRenameFlagsOrLinks"))
        << run.output;
}

TEST(ConverterUnderShim, AFinishedOutputThatNoRenameCanName) {
    SHIM_SETTING_OR_SKIP("FS_SHIM_RENAME_FAILS", folder);
    ASSERT_FALSE(TestClips::clip().empty());
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const TaskEnd end = convert(folder + "/movie.mp4", 0);
    ASSERT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
    EXPECT_NE(end.reason.find(folder + "/movie.mp4"), std::string::npos) << end.reason;
    const std::vector<std::string> left = MediaProbe::listFolder(folder);
    ASSERT_EQ(left.size(), 1u);
    const std::string kept = folder + "/" + left.front();
    EXPECT_NE(end.reason.find("the finished output stays as \"" + kept + "\""), std::string::npos)
        << end.reason;
    EXPECT_NEAR(MediaProbe::probe(kept).duration, 3.0, 0.2);
}

// Where no rename works (the commit fails), the finished and checked output
// is not deleted for it: it stays under its temporary name, the task's
// reason names it, and it is the user's: the next conversion into the
// folder, which sweeps it, leaves it.
TEST(ConverterFileSystems, AFinishedOutputThatCannotTakeItsNameStaysNamedAndUnswept) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir root;
    const std::string folder = root.file("out");
    const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
        "ConverterUnderShim.AFinishedOutputThatNoRenameCanName",
        {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_RENAME_FAILS", folder}}, kShimRunLimitMs);
    ASSERT_TRUE(run.passed("ConverterUnderShim.AFinishedOutputThatNoRenameCanName"))
        << run.output;
    const std::vector<std::string> left = MediaProbe::listFolder(folder);
    ASSERT_EQ(left.size(), 1u);
    const TaskEnd next = convert(folder + "/next.mp4", 0);
    ASSERT_EQ(next.state, AVBased::CONVERT_TASK_FINISHED) << next.reason;
    EXPECT_NEAR(MediaProbe::probe(folder + "/" + left.front()).duration, 3.0, 0.2);
}
