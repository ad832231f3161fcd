// convert_bench reads its profile from the "profile" folder beside it, through
// the same profile reader as the program: a copy of the bench beside profile
// files that are damaged or ask for what no profile may hold is refused
// before any work, with the reason, and writes nothing anywhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MediaProbe.h"
#include "TestSupport.h"

namespace {

struct Refusal {
    const char* name;
    // Replaces from with to in the installed MP4 H.264 profile; from = ""
    // writes to as the whole file, to = "" writes no file.
    const char* from;
    const char* to;
    // The bench's message begins with this (<profile> is the file's path).
    const char* message;
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> everyFile(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class ConvertBenchProfile : public ::testing::TestWithParam<Refusal> {};

}  // namespace

TEST_P(ConvertBenchProfile, IsRefusedBeforeAnyWorkWithTheReason) {
    const Refusal& c = GetParam();
    TestSupport::TempDir dir;
    const std::string bin = dir.mkdir("bin");
    dir.mkdir("bin/profile");
    std::filesystem::copy_file(CONVERT_BENCH, bin + "/convert_bench");
    const std::string profile = bin + "/profile/10001001.xml";
    if (*c.from != '\0') {
        std::string text = TestSupport::readFile(std::filesystem::path(CONVERT_BENCH)
                                                     .parent_path()
                                                     .append("profile/10001001.xml")
                                                     .string());
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        dir.write("bin/profile/10001001.xml", text);
    } else if (*c.to != '\0') {
        dir.write("bin/profile/10001001.xml", c.to);
    }
    const std::string out = dir.mkdir("out");
    // A folder named like the output: an extension that climbs out of it
    // would land beside the output folder.
    dir.mkdir("out/clip");
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1.0, 160, 120, 10));
    const std::string tmp = "TMPDIR=" + dir.mkdir("tmp");
    const std::vector<std::string> before = everyFile(dir.path());

    const std::string log = dir.file("bench.log");
    const std::string program = bin + "/convert_bench";
    TestSupport::ChildProcess bench([&] {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(program.c_str()),
                        const_cast<char*>("--profile"),
                        const_cast<char*>("10001001"),
                        const_cast<char*>("--out"),
                        const_cast<char*>(out.c_str()),
                        const_cast<char*>(clip.c_str()),
                        nullptr};
        putenv(const_cast<char*>(tmp.c_str()));
        execv(program.c_str(), argv);
        return 127;
    });
    ASSERT_TRUE(bench.wait(60000)) << bench.describe();
    const std::string output = TestSupport::readFile(log);
    EXPECT_TRUE(bench.exitedWith(2)) << bench.describe() << "\n" << output;
    std::string expected = c.message;
    const std::size_t place = expected.find("<profile>");
    if (place != std::string::npos) {
        expected.replace(place, 9, profile);
    }
    EXPECT_NE(("\n" + output).find("\n" + expected), std::string::npos) << output;
    std::vector<std::string> after = everyFile(dir.path());
    after.erase(std::remove(after.begin(), after.end(), log), after.end());
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertBenchProfile,
    ::testing::Values(
        Refusal{"FrameRate", "FrameRate=\"0\"", "FrameRate=\"100000\"",
                "installed profile 10001001 cannot be used: Profile file <profile> is refused: "
                "Video/FrameRate = 100000 is out of range (0 to 120 frames per second, or -1 for "
                "automatic)"},
        Refusal{"Size", "Width=\"0\" Height=\"0\"", "Width=\"100000\" Height=\"100000\"",
                "installed profile 10001001 cannot be used: Profile file <profile> is refused: "
                "Video/Width = 100000 is out of range (0 to 5000 pixels, or -1 for automatic)"},
        Refusal{"ExtensionClimbingOut", "Extension=\".mp4\"", "Extension=\"/../../escaped.mp4\"",
                "installed profile 10001001 cannot be used: Profile file <profile> is refused: "
                "Format/Extension = \"/../../escaped.mp4\" is no file name extension"},
        Refusal{"Damaged", "", "<Profile Version=\"1\"><Info",
                "installed profile 10001001 cannot be used: Profile file <profile> is "
                "unreadable: "},
        Refusal{"Missing", "", "", "no installed profile 10001001 in "}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });
