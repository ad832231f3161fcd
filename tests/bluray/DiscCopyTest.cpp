// Whole-disc copies: every file of the disc reproduced byte for byte, an
// image copied as it is, nothing left behind when a copy cannot be made (a
// damaged disc is not copied), names up to the file system's limit, and
// the partial folders of killed copies swept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "BlurayFixtures.h"
#include "ChildProcess.h"
#include "DiscCopy.h"
#include "EngineError.h"
#include "EngineThrow.h"
#include "JoinedThread.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "VerifiedCopy.h"

namespace {

namespace fs = std::filesystem;
namespace fx = BlurayFixtures;

// Every folder and file below root, as its path below root and its
// content ("/" for a folder).
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "/" : TestSupport::readFile(entry.path().string());
    }
    return files;
}

class DiscCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
    }
    TestSupport::TempDir out_;
};

TEST_F(DiscCopyTest, AFolderDiscIsReproducedFileByFile) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    int64_t lastDone = -1, total = 0;
    enginecommon::CopyControl control;
    control.progress = [&](int64_t done, int64_t all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        total = all;
    };
    // The BDMV folder itself names the disc as well as the folder above it.
    const std::vector<std::string> written =
        enginebluray::copyDisc(disc + "/BDMV", out_.file("copy"), control);
    const auto source = filesBelow(disc);
    const auto copy = filesBelow(out_.file("copy"));
    EXPECT_EQ(copy, source);
    long sourceFiles = 0;
    for (const auto& [name, content] : source) {
        sourceFiles += content == "/" ? 0 : 1;
    }
    EXPECT_EQ(static_cast<long>(written.size()), sourceFiles);
    EXPECT_EQ(copy.count("BDMV/JAR"), 1u) << "empty folders too";
    EXPECT_EQ(lastDone, total);
    EXPECT_TRUE(fs::is_directory(out_.file("copy/CERTIFICATE")));
}

TEST_F(DiscCopyTest, AnImageIsCopiedAsItIs) {
    const std::string image = fx::discImage();
    ASSERT_FALSE(image.empty());
    const std::vector<std::string> written =
        enginebluray::copyDisc(image, out_.file("copy"), enginecommon::CopyControl());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], out_.file("copy/disc.iso"));
    EXPECT_EQ(TestSupport::readFile(written[0]), TestSupport::readFile(image));
}

TEST_F(DiscCopyTest, CopiesThatCannotBeMadeLeaveNothing) {
    const std::string disc = fx::discFolder();
    out_.mkdir("taken");
    enginecommon::CopyControl stop;
    stop.stopped = [] { return true; };
    // A clip's copy changed after it was written, before it is read back.
    enginecommon::CopyControl damage;
    int damaged = 0;
    damage.written = [&](const std::string& path) {
        if (fs::path(path).filename() == "00002.m2ts") {
            damaged += TestSupport::flipMiddleByte(path) ? 1 : 0;
        }
    };
    struct Case {
        std::string source, destination;
        enginecommon::CopyControl control;
        int code;
        std::string says;
    };
    // Damaged discs: an image cut short of its volume, a play list naming a
    // clip that is missing. A copy would be faithful but not the whole disc.
    const std::string cutImage = out_.write("cut.iso", TestSupport::readFile(fx::discImage()));
    fs::resize_file(cutImage, fs::file_size(cutImage) / 2);
    // Clip files cut short of the source packets their clip information
    // gives: half of the first clip of title 1 (as "truncate -s 50%" cuts
    // it), the last packet of its second clip partly gone, half of the clip
    // of title 2.
    TestSupport::TempDir sources;
    const auto cutClip = [&](const char* clip, double keep, int64_t less) {
        const std::string disc = sources.file(std::string("cut ") + clip);
        if (!fx::copyDisc(fx::discFolder(), disc)) {
            return std::string();
        }
        const fs::path file = fs::path(disc) / "BDMV/STREAM" / (std::string(clip) + ".m2ts");
        fs::resize_file(file, static_cast<uintmax_t>(fs::file_size(file) * keep) - less);
        return disc;
    };
    const std::string cutFirst = cutClip("00001", 0.5, 0);
    const std::string cutLast = cutClip("00002", 1.0, 1);
    const std::string cutSecondTitle = cutClip("00003", 0.5, 0);
    ASSERT_FALSE(cutFirst.empty() || cutLast.empty() || cutSecondTitle.empty());
    const uintmax_t firstClip = fs::file_size(fx::discFolder() + "/BDMV/STREAM/00001.m2ts");
    const std::string firstHolds = "is incomplete: its clip file 00001.m2ts holds " +
                                   std::to_string(firstClip / 2 / 192) + " of the " +
                                   std::to_string(firstClip / 192) + " source packets";
    const Case cases[] = {
        {disc, out_.file("taken"), {}, ERR_DUPLICATED, "exists already"},
        {fx::encryptedDisc("AACS"), out_.file("aacs"), {}, ERR_BAD_STATE, ""},
        {disc, out_.file("stopped"), stop, ERR_BAD_STATE, "stopped"},
        {out_.file("nothing"), out_.file("none"), {}, ERR_NOT_FOUND, ""},
        {disc, out_.file("damaged"), damage, ERR_BAD_FORMAT, "00002.m2ts\" differs from its source"},
        {cutImage, out_.file("cut"), {}, ERR_END_OF_DATA, "is incomplete"},
        {fx::missingClipDisc(), out_.file("missing clip"), {}, ERR_END_OF_DATA, "is incomplete"},
        {cutFirst, out_.file("cut first"), {}, ERR_END_OF_DATA, firstHolds},
        {cutLast, out_.file("cut last"), {}, ERR_END_OF_DATA, "00002.m2ts holds"},
        {cutSecondTitle, out_.file("cut title 2"), {}, ERR_END_OF_DATA, "00003.m2ts holds"},
    };
    for (const Case& c : cases) {
        try {
            enginebluray::copyDisc(c.source, c.destination, c.control);
            ADD_FAILURE() << c.destination << " copied";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code) << c.destination << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(damaged, 1);
    // Only the folder that was there before.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out_.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"cut.iso", "taken"}));
}

// A disc that changes while it is copied gives files each faithful to what
// was read: the finished copy is judged as a disc before it takes its name
// (its clip files against their clip information, an image against its
// volume), and one that is no whole disc is not kept. A clip file cut short
// after the disc was judged whole (before its copy begins), an image cut
// short while it is copied.
TEST_F(DiscCopyTest, ACopyIsJudgedAfterCopying) {
    const std::string disc = out_.file("shrinking");
    ASSERT_TRUE(fx::copyDisc(fx::discFolder(), disc));
    const fs::path clip = fs::path(disc) / "BDMV/STREAM/00002.m2ts";
    const uintmax_t clipBytes = fs::file_size(clip);
    enginecommon::CopyControl cutClip;
    cutClip.written = [&](const std::string& path) {
        if (fs::path(path).filename() == "00001.m2ts") {
            fs::resize_file(clip, clipBytes / 2 / 192 * 192);
        }
    };
    const std::string image = out_.write("shrinking.iso", TestSupport::readFile(fx::discImage()));
    const uintmax_t imageBytes = fs::file_size(image);
    ASSERT_GT(imageBytes, 1u << 21) << "the image is copied in blocks of a megabyte";
    enginecommon::CopyControl cutImage;
    cutImage.progress = [&](int64_t, int64_t) {
        if (fs::file_size(image) == imageBytes) {
            fs::resize_file(image, imageBytes * 3 / 4 / 2048 * 2048);
        }
    };
    struct Case {
        std::string source, destination;
        const enginecommon::CopyControl& control;
        std::string says;
    };
    const Case cases[] = {
        {disc, out_.file("clip copy"), cutClip,
         "The disc \"" + disc +
             "\" changed while it was copied: its copy is incomplete (its clip file 00002.m2ts "
             "holds " +
             std::to_string(clipBytes / 2 / 192) + " of the " + std::to_string(clipBytes / 192) +
             " source packets"},
        {image, out_.file("image copy"), cutImage,
         "The disc \"" + image + "\" changed while it was copied: its copy is incomplete ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        const TestSupport::Thrown end = TestSupport::thrownBy(
            [&] { enginebluray::copyDisc(c.source, c.destination, c.control); });
        EXPECT_EQ(end.code, ERR_END_OF_DATA) << end.reason;
        EXPECT_EQ(end.reason.rfind(c.says, 0), 0u) << end.reason;
        EXPECT_EQ(end.reason.find(".partial-"), std::string::npos) << end.reason;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out_.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"shrinking", "shrinking.iso"}));
}

// Copies into a name up to the file system's limit: the partial folder
// beside it shortens its stem to fit, and the copy takes exactly the name.
TEST_F(DiscCopyTest, ADestinationNameAtTheLimitIsCopiedInto) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    for (const std::size_t length : {250u, 255u}) {
        TestSupport::TempDir out;
        const std::string name(length, 'd');
        enginebluray::copyDisc(disc, out.file(name), enginecommon::CopyControl());
        EXPECT_EQ(filesBelow(out.file(name)), filesBelow(disc)) << length;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(out.path())) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{name}) << length;
    }
}

// The partial folder of a copy whose process was killed is removed (with
// what is in it) the next time a copy is made beside it (or when asked);
// never that of a copy that is still running, however old, nor folders that
// only look alike: also one with the very form of the name and a file in it.
TEST_F(DiscCopyTest, PartialFoldersOfKilledCopiesAreSwept) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    // A copy killed in its first block, with a name near the limit.
    const std::string longName(252, 'k');
    TestSupport::ChildProcess killedCopy([&] {
        enginecommon::CopyControl die;
        die.progress = [](int64_t, int64_t) { ::raise(SIGKILL); };
        try {
            enginebluray::copyDisc(disc, out_.file(longName), die);
        } catch (...) {
        }
        return 0;
    });
    ASSERT_TRUE(killedCopy.wait(60000)) << "the copy to be killed: " << killedCopy.describe();
    ASSERT_TRUE(killedCopy.killedBy(SIGKILL)) << "the copy to be killed " << killedCopy.describe();
    const auto partials = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(out_.path())) {
            const std::string name = entry.path().filename().string();
            if (enginecommon::isPartialFolderName(name)) {
                found.push_back(name);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> killed = partials();
    ASSERT_EQ(killed.size(), 1u) << "the killed copy's partial folder";
    EXPECT_LE(killed[0].size(), 255u);
    // Lookalikes that are no partial folders of ours.
    const char* const lookalikes[] = {".notes.partial-x", "film.partial-12", ".partial-12",
                                      ".photos.partial-2023"};
    for (const char* name : lookalikes) {
        out_.mkdir(name);
    }
    const std::string picture = out_.write(".photos.partial-2023/pic.jpg", "picture");
    // A copy still running (held by its pause) into the same folder; let go
    // and joined however the case ends.
    std::atomic<bool> hold{true}, started{false};
    enginecommon::CopyControl paused;
    paused.paused = [&] {
        started = true;
        return hold.load();
    };
    TestSupport::JoinedThread running(
        [&] { enginebluray::copyDisc(disc, out_.file("running"), paused); }, [&] { hold = false; });
    const bool asked =
        TestSupport::waitUntil([&] { return started.load() || running.finished(); }, 60000);
    if (!asked) {
        FAIL() << "the running copy did not pause within a minute";
    }
    if (!started) {
        ASSERT_TRUE(running.join());
        FAIL() << "the running copy ended before it paused " << running.error();
    }
    // The running copy swept the killed one's folder as it began.
    const std::vector<std::string> left = partials();
    EXPECT_EQ(left.size(), 2u) << "the running copy's partial folder and the user's";
    EXPECT_EQ(std::count(left.begin(), left.end(), killed[0]), 0);
    for (const std::string& name : left) {
        ASSERT_TRUE(TestSupport::makeOld(out_.file(name))) << out_.file(name);
    }
    for (const char* name : lookalikes) {
        ASSERT_TRUE(TestSupport::makeOld(out_.file(name))) << out_.file(name);
    }
    // Another copy beside them takes neither.
    enginebluray::copyDisc(disc, out_.file("next"), enginecommon::CopyControl());
    EXPECT_EQ(partials(), left);
    for (const char* name : lookalikes) {
        EXPECT_TRUE(fs::is_directory(out_.file(name))) << name;
    }
    EXPECT_EQ(TestSupport::readFile(picture), "picture");
    hold = false;
    ASSERT_TRUE(running.join()) << "the running copy did not end once let go";
    EXPECT_EQ(running.error(), "");
    EXPECT_EQ(partials(), std::vector<std::string>{".photos.partial-2023"});
    EXPECT_EQ(filesBelow(out_.file("running")), filesBelow(disc));
}

// A copy into the disc's own folders (BDMV, CERTIFICATE), into any other
// folder of the disc (one it holds beside them, one not there yet) or onto
// the folder holding them, however the path spells it, is refused before
// anything is written, and the disc stays as it was. A folder beside them
// (where "the source's folder" puts a copy) and one beside the disc whose
// name only begins like the disc's are no part of what is copied.
TEST_F(DiscCopyTest, ACopyIntoTheDiscItselfIsRefused) {
    ASSERT_FALSE(fx::discFolder().empty());
    const std::string disc = out_.file("disc");
    ASSERT_TRUE(fx::copyDisc(fx::discFolder(), disc));
    ASSERT_TRUE(fs::create_directory(disc + "/AUDIO_TS"));
    const auto before = filesBelow(disc);
    auto copied = before;  // what a copy of the disc holds
    copied.erase("AUDIO_TS");
    fs::create_directory_symlink(disc, out_.file("link"));
    struct Case {
        std::string source, destination;
    };
    const Case cases[] = {
        {disc, disc + "/BDMV/copy"},
        {disc, disc + "/BDMV/STREAM/copy"},
        {disc, disc + "/CERTIFICATE/one/two"},
        {disc, disc + "/"},
        {disc, disc + "/BDMV/.."},
        {disc + "/BDMV", disc + "/BDMV/copy/"},
        {disc, disc + "//BDMV/./../BDMV/copy"},
        {disc, out_.file("link/BDMV/copy")},
        {out_.file("link"), disc + "/BDMV/copy"},
        {disc, disc + "/AUDIO_TS/copy"},
        {disc, disc + "/AUDIO_TS/../AUDIO_TS/x/copy"},
        {disc, disc + "/extras/copy"},
    };
    for (const Case& c : cases) {
        const TestSupport::Thrown refusal = TestSupport::thrownBy(
            [&] { enginebluray::copyDisc(c.source, c.destination, enginecommon::CopyControl()); });
        EXPECT_EQ(refusal.code, ERR_BAD_PARAM) << c.destination << ": " << refusal.reason;
        EXPECT_NE(refusal.reason.find("choose a folder outside the disc"), std::string::npos)
            << refusal.reason;
    }
    EXPECT_EQ(filesBelow(disc), before);
    for (const std::string& beside : {out_.file("disc copy"), disc + "/copy"}) {
        enginebluray::copyDisc(disc, beside, enginecommon::CopyControl());
        EXPECT_EQ(filesBelow(beside), copied) << beside;
    }
    EXPECT_EQ(filesBelow(disc + "/BDMV"), filesBelow(out_.file("disc copy/BDMV")));
}

// Partial folders beside a destination, by name.
std::vector<std::string> partialsIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (enginecommon::isPartialFolderName(name)) {
            found.push_back(name);
        }
    }
    return found;
}

// A folder already at the name a copy's partial folder would take (the
// user's, or another program's) is not the copy's: it stays with all it
// holds, whether the copy is made or stopped, and the copy goes through the
// next name.
TEST_F(DiscCopyTest, APartialFolderNameAlreadyTakenIsLeftToItsOwner) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    enginecommon::CopyControl stop;
    stop.stopped = [] { return true; };
    const struct {
        std::string name;
        enginecommon::CopyControl control;
        int code;
    } cases[] = {{"made", {}, 0}, {"stopped", stop, ERR_BAD_STATE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string taken = "." + c.name + ".partial-" + std::to_string(::getpid());
        out_.write(taken + "/notes.txt", "the user's");
        out_.write(taken + "/BDMV/index.bdmv", "not a disc");
        const std::map<std::string, std::string> held = filesBelow(out_.file(taken));
        const TestSupport::Thrown end = TestSupport::thrownBy(
            [&] { enginebluray::copyDisc(disc, out_.file(c.name), c.control); });
        EXPECT_EQ(end.code, c.code) << end.reason;
        ASSERT_TRUE(fs::is_directory(out_.file(taken))) << "the folder already at " << taken;
        EXPECT_EQ(filesBelow(out_.file(taken)), held);
        EXPECT_EQ(fs::exists(out_.file(c.name)), c.code == 0);
        if (c.code == 0) {
            EXPECT_EQ(filesBelow(out_.file(c.name)), filesBelow(disc));
        }
    }
    std::vector<std::string> left = partialsIn(out_.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".made.partial-" + std::to_string(::getpid()),
                                              ".stopped.partial-" + std::to_string(::getpid())}));
}

// A second copy of the same process into a destination a copy is being
// made into is refused at once, and the first one goes on undisturbed.
TEST_F(DiscCopyTest, ASecondCopyIntoTheSameDestinationIsRefusedAtOnce) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    const std::string destination = out_.file("same");
    bool tried = false;
    TestSupport::Thrown second;
    enginecommon::CopyControl first;
    first.written = [&](const std::string&) {
        if (!tried) {
            tried = true;
            second = TestSupport::thrownBy(
                [&] { enginebluray::copyDisc(disc, destination, enginecommon::CopyControl()); });
        }
    };
    enginebluray::copyDisc(disc, destination, first);
    EXPECT_EQ(second.code, ERR_DUPLICATED) << second.reason;
    EXPECT_EQ(second.reason.rfind("Another copy into \"" + destination + "\" is under way", 0), 0u)
        << second.reason;
    EXPECT_EQ(filesBelow(destination), filesBelow(disc));
    EXPECT_TRUE(partialsIn(out_.path()).empty());
}

// A copy whose destination was made by another process while it copied
// (another copy into the same new folder) says so, leaves the other's copy
// whole and removes its own.
TEST_F(DiscCopyTest, ADestinationThatAppearsWhileCopyingIsLeftToItsMaker) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    const std::string destination = out_.file("same");
    std::string other;  // what became of the other process's copy
    enginecommon::CopyControl first;
    first.written = [&](const std::string&) {
        if (!other.empty()) {
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                enginebluray::copyDisc(disc, destination, enginecommon::CopyControl());
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        other = "not ended";
        int status = 0;
        for (int i = 0; i < 1200 && child > 0; ++i) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                other = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "copied" : "failed";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    };
    const TestSupport::Thrown refusal =
        TestSupport::thrownBy([&] { enginebluray::copyDisc(disc, destination, first); });
    EXPECT_EQ(refusal.code, ERR_DUPLICATED) << refusal.reason;
    EXPECT_NE(refusal.reason.find("\"" + destination + "\" appeared while the copy"),
              std::string::npos)
        << refusal.reason;
    ASSERT_EQ(other, "copied") << "the other process's copy, waited for up to 120 s";
    EXPECT_EQ(filesBelow(destination), filesBelow(disc));
    EXPECT_TRUE(partialsIn(out_.path()).empty());
}

// Run again under the shims only (DiscCopyWithoutRenameFlags below): the
// destination's folder answers as a FUSE mount whose renames take no flags
// and which makes no links, and another program makes an empty folder at
// the destination an instant before the copy's rename onto it (another copy
// into the same new folder, about to fill it). That folder is the other
// program's: the copy never replaces it, and fails saying the destination
// appeared; where the copy held the name first, the other program is the
// one refused and the copy is whole.
TEST(DiscCopyUnderShims, AFolderMadeAtTheDestinationMeanwhileIsNeverReplaced) {
    const char* destination = std::getenv("RENAME_RACE_AT");
    const char* note = std::getenv("RENAME_RACE_NOTE");
    if (destination == nullptr || note == nullptr) {
        GTEST_SKIP() << "run under the shims only";
    }
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    const TestSupport::Thrown end = TestSupport::thrownBy(
        [&] { enginebluray::copyDisc(disc, destination, enginecommon::CopyControl()); });
    const std::string raced = TestSupport::readFile(note);
    ASSERT_FALSE(raced.empty()) << "the copy never renamed onto its destination: " << end.reason;
    if (raced.rfind("made ", 0) == 0) {
        struct stat info {};
        ASSERT_EQ(::lstat(destination, &info), 0);
        EXPECT_EQ("made " + std::to_string(info.st_ino), raced)
            << "the other program's folder was replaced";
        EXPECT_TRUE(fs::is_empty(destination));
        EXPECT_EQ(end.code, ERR_DUPLICATED) << end.reason;
    } else {
        EXPECT_EQ(raced, "refused " + std::to_string(EEXIST));
        EXPECT_EQ(end.code, 0) << end.reason;
        EXPECT_EQ(filesBelow(destination), filesBelow(disc));
    }
    EXPECT_TRUE(partialsIn(fs::path(destination).parent_path().string()).empty());
    std::printf("shims in effect\n");
}

// Run again under the shims only: nothing the copy makes carries a mark to
// prove it the copy's by (no birth time, no generation number), as on FAT
// or exFAT. A copy that fails (here stopped) still removes every file and
// folder it made, proven by the descriptors it holds on them, and leaves
// the file another program put in its folder.
TEST(DiscCopyUnderShims, AFailedCopyRemovesWhatItMadeWhereNothingCarriesAMark) {
    const char* root = std::getenv("FS_SHIM_NO_MARKS");
    if (root == nullptr) {
        GTEST_SKIP() << "run under the shims only";
    }
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    int written = 0;
    bool stop = false;
    enginecommon::CopyControl control;
    control.written = [&](const std::string&) {
        const std::vector<std::string> partials = partialsIn(root);
        if (++written == 3 && partials.size() == 1) {
            std::ofstream(std::string(root) + "/" + partials[0] + "/notes.txt") << "x";
            stop = true;
        }
    };
    control.stopped = [&] { return stop; };
    const TestSupport::Thrown end = TestSupport::thrownBy(
        [&] { enginebluray::copyDisc(disc, std::string(root) + "/stopped", control); });
    EXPECT_EQ(end.code, ERR_BAD_STATE) << end.reason;
    const std::vector<std::string> left = partialsIn(root);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(filesBelow(std::string(root) + "/" + left[0]),
              (std::map<std::string, std::string>{{"notes.txt", "x"}}));
    EXPECT_NE(end.reason.find("what another program put in the unfinished copy stays in"),
              std::string::npos)
        << end.reason;
    std::printf("shims in effect\n");
}

// Run again under the shims only: a disc of more files than a process
// could hold a descriptor open on each (a BD-J disc's many JAR files), no
// mark on any. A copy stopped after writing most of them removes every one,
// each through the folder it was made in, and the folders: nothing of the
// copy stays.
TEST(DiscCopyUnderShims, AFailedCopyOfManyFilesRemovesThemAllWhereNothingCarriesAMark) {
    const char* root = std::getenv("FS_SHIM_NO_MARKS");
    if (root == nullptr) {
        GTEST_SKIP() << "run under the shims only";
    }
    TestSupport::TempDir dir;
    const std::string disc = dir.file("disc");
    ASSERT_TRUE(fx::copyDisc(fx::discFolder(), disc));
    constexpr int kJarFiles = 300;
    fs::create_directories(disc + "/BDMV/JAR/00000");
    for (int i = 0; i < kJarFiles; ++i) {
        std::ofstream(disc + "/BDMV/JAR/00000/c" + std::to_string(1000 + i) + ".class")
            << "class " << i;
    }
    int written = 0;
    enginecommon::CopyControl control;
    control.written = [&](const std::string&) { ++written; };
    // Past the JAR files, before the stream files that come after them.
    control.stopped = [&] { return written >= kJarFiles; };
    const std::string out = std::string(root) + "/many files";
    ASSERT_TRUE(fs::create_directory(out));
    const TestSupport::Thrown end =
        TestSupport::thrownBy([&] { enginebluray::copyDisc(disc, out + "/copy", control); });
    EXPECT_EQ(end.code, ERR_BAD_STATE) << end.reason;
    EXPECT_GE(written, kJarFiles);
    EXPECT_TRUE(fs::is_empty(out)) << end.reason;
    EXPECT_EQ(end.reason.find("stays"), std::string::npos) << end.reason;
    std::printf("shims in effect\n");
}

TEST(DiscCopyWithoutRenameFlagsOrMarks, CopiesUnderTheShimsNeverTakeAnotherProgramsWork) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
        "DiscCopyUnderShims.*",
        {{"LD_PRELOAD", std::string(RENAME_RACE_PRELOAD) + ":" + FS_SHIM_PRELOAD},
         {"FS_SHIM_NO_LINKS", root.path()},
         {"FS_SHIM_NO_MARKS", root.path()},
         {"RENAME_RACE_AT", root.file("copy")},
         {"RENAME_RACE_NOTE", root.file("race note")}},
        300000);
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string shown = "shims in effect";
    const std::size_t first = run.output.find(shown);
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(shown, first + 1), std::string::npos)
        << "the cases ran under the shims: " << run.output;
}

}  // namespace
