// What a whole-DVD copy checks besides each file's bytes: the finished copy
// against its source, file by file, however another program changed it
// while it was made; a copy of one title set's IFO judged as that title set;
// and places that let nothing be written named for what they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ChildProcess.h"
#include "DiscFixtures.h"
#include "DvdCopy.h"
#include "EngineError.h"
#include "EngineThrow.h"
#include "TarvoErrors.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The reason a copy in a child process ended with: run(write end of a pipe)
// writes it there; "" when the child wrote nothing.
std::string reasonFromChild(const std::function<void(int)>& run) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return "";
    }
    run(pipe[1]);
    ::close(pipe[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    return text;
}

// Every folder and file below folder, by its path below folder, sorted.
std::vector<std::string> pathsBelow(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        paths.push_back(it->path().lexically_relative(folder).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Another program at work in the copy's partial folder while the copy runs:
// when the video of title set 1 has been written, after VIDEO_TS.IFO and its
// backup were written and read back (or when VIDEO_TS.IFO was written,
// before it is read back). The finished copy is judged file by file against
// what each file's read-back found before it takes its name, and is not
// kept: a file removed, changed, replaced, or linked to another name (then
// a change there would change the copy: a copy holds files of its own).
TEST(DiscCopyChecks, ACopyChangedByAnotherProgramWhileItIsMadeIsNotKept) {
    TestSupport::TempDir sources;
    const std::string disc = sources.file("disc");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(disc));
    TestSupport::TempDir dir;
    const std::string ifo = disc + "/VIDEO_TS/VIDEO_TS.IFO";
    const auto ifoBytes = fs::file_size(ifo);
    const std::string elsewhere = sources.file("elsewhere.ifo");
    const std::string replaced =
        " of the copy was replaced by another program while the copy was made: it is another "
        "file now, not the one written";
    struct Case {
        std::string name;
        // Given the VIDEO_TS folder of the copy's partial folder.
        std::function<void(const fs::path&)> tamper;
        std::string says;  // after the copy's path
        std::string when = "VTS_01_1.VOB";  // tampered with once this file is written
        // What another program put there, left in the partial folder, with
        // the folders that hold it.
        std::vector<std::string> stays = {};
    };
    const std::vector<std::string> putInVideo = {"VIDEO_TS", "VIDEO_TS/VIDEO_TS.IFO"};
    const Case cases[] = {
        {"deleted", [](const fs::path& v) { fs::remove(v / "VIDEO_TS.IFO"); },
         "/VIDEO_TS/VIDEO_TS.IFO\" of the copy was removed by another program"},
        {"grown",
         [](const fs::path& v) { std::ofstream(v / "VIDEO_TS.IFO", std::ios::app) << "6bytes"; },
         "/VIDEO_TS/VIDEO_TS.IFO\" of the copy holds " + std::to_string(ifoBytes + 6) +
             " bytes, its source " + std::to_string(ifoBytes) +
             ": another program changed it while the copy was made"},
        {"changed",
         [](const fs::path& v) { TestSupport::flipMiddleByte((v / "VIDEO_TS.BUP").string()); },
         "/VIDEO_TS/VIDEO_TS.BUP\" of the copy was changed by another program while the copy "
         "was made"},
        {"file dropped in",
         [](const fs::path& v) { std::ofstream(v.parent_path() / "notes.txt") << "x"; },
         "/notes.txt\", which its source does not: another program put it there", "VTS_01_1.VOB",
         {"notes.txt"}},
        {"linked",
         [&](const fs::path& v) {
             fs::remove(v / "VTS_01_0.IFO");
             fs::create_symlink(disc + "/VIDEO_TS/VTS_01_0.IFO", v / "VTS_01_0.IFO");
         },
         "/VIDEO_TS/VTS_01_0.IFO\" of the copy was replaced by another program while the copy was "
         "made: it is no plain file now",
         "VTS_01_1.VOB", {"VIDEO_TS", "VIDEO_TS/VTS_01_0.IFO"}},
        {"the disc's own file put in its place",
         [&](const fs::path& v) {
             fs::remove(v / "VIDEO_TS.IFO");
             fs::create_hard_link(ifo, v / "VIDEO_TS.IFO");
         },
         "/VIDEO_TS/VIDEO_TS.IFO\"" + replaced, "VTS_01_1.VOB", putInVideo},
        {"the disc's own file put in its place before it is read back",
         [&](const fs::path& v) {
             fs::remove(v / "VIDEO_TS.IFO");
             fs::create_hard_link(ifo, v / "VIDEO_TS.IFO");
         },
         "/VIDEO_TS/VIDEO_TS.IFO\"" + replaced, "VIDEO_TS.IFO", putInVideo},
        {"linked to from elsewhere",
         [&](const fs::path& v) {
             fs::remove(elsewhere);
             fs::create_hard_link(v / "VIDEO_TS.BUP", elsewhere);
         },
         "/VIDEO_TS/VIDEO_TS.BUP\" of the copy has 2 names: another program linked it elsewhere "
         "while the copy was made"},
    };
    // The case of a symbolic link again where no record of the copy's folder can be
    // kept (no temporary folder): the failed copy's folder goes all the same.
    const char* tmp = std::getenv("TMPDIR");
    const std::string oldTmp = tmp != nullptr ? tmp : "";
    std::vector<std::string> left;
    for (std::size_t k = 0; k <= std::size(cases); ++k) {
        const bool unnoted = k == std::size(cases);
        const Case& c = cases[unnoted ? 4 : k];
        SCOPED_TRACE(c.name + (unnoted ? ", not noted" : ""));
        if (unnoted) {
            ::setenv("TMPDIR", dir.file("no such folder").c_str(), 1);
        }
        const std::string destination = dir.file(c.name + (unnoted ? " again" : ""));
        int tampered = 0;
        std::string partial;
        enginedvd::DiscCopyControl control;
        control.written = [&](const std::string& path) {
            if (fs::path(path).filename() == c.when) {
                partial = fs::path(path).parent_path().parent_path().string();
                c.tamper(fs::path(path).parent_path());
                ++tampered;
            }
        };
        const TestSupport::Thrown end =
            TestSupport::thrownBy([&] { enginedvd::copyDisc(disc, destination, control); });
        EXPECT_EQ(tampered, 1);
        EXPECT_EQ(end.code, ERR_BAD_FORMAT) << end.reason;
        EXPECT_NE(end.reason.find("\"" + destination + c.says), std::string::npos) << end.reason;
        EXPECT_NE(end.reason.find("; the copy is not kept"), std::string::npos) << end.reason;
        EXPECT_FALSE(fs::exists(destination));
        if (!c.stays.empty()) {
            // Only what the other program put there stays.
            EXPECT_NE(end.reason.find("stays in \"" + partial + "\""), std::string::npos)
                << end.reason;
            EXPECT_EQ(pathsBelow(partial), c.stays);
            left.push_back(fs::path(partial).filename().string());
        }
    }
    if (tmp != nullptr) {
        ::setenv("TMPDIR", oldTmp.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // No copy and no partial folder of the copy's own is left.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(dir.path()), left);
    EXPECT_EQ(TestSupport::readFile(ifo).size(), ifoBytes) << "the disc was changed";
}

// Files another process puts into a copy's unfinished folder while the copy
// runs are that process's: a copy that fails (here stopped, in a process
// of its own that then ends) removes only the files and folders it made,
// leaves the others' files with the folders holding them, names where they
// stay, and leaves them to no later sweep either.
TEST(DiscCopyChecks, FilesAnotherProcessPutInAnUnfinishedCopyStayWhenItFails) {
    const std::string disc = DiscFixtures::dvdFolder();
    ASSERT_FALSE(disc.empty());
    TestSupport::TempDir dir;
    const std::string destination = dir.file("copy");
    const std::string reason = reasonFromChild([&](int fd) {
        TestSupport::ChildProcess copying([&] {
            bool stop = false;
            enginedvd::DiscCopyControl control;
            control.stopped = [&] { return stop; };
            control.written = [&](const std::string& path) {
                if (fs::path(path).filename() != "VTS_01_0.IFO") {
                    return;
                }
                const fs::path video = fs::path(path).parent_path();
                TestSupport::ChildProcess other([&] {
                    std::ofstream(video.parent_path() / "notes.txt") << "the other's notes";
                    std::ofstream(video / "menu.txt") << "the other's menu";
                    return 0;
                });
                stop = other.wait(60000) && other.exitedWith(0);
            };
            const TestSupport::Thrown end =
                TestSupport::thrownBy([&] { enginedvd::copyDisc(disc, destination, control); });
            const std::string told = std::to_string(end.code) + " " + end.reason;
            (void)!::write(fd, told.data(), told.size());
            return 0;
        });
        copying.wait(120000);
    });
    EXPECT_EQ(reason.rfind(std::to_string(ERR_BAD_STATE) + " The copy was stopped", 0), 0u)
        << reason;
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u) << "the unfinished copy's folder, left";
    ASSERT_EQ(names[0].rfind(".copy.partial-", 0), 0u) << names[0];
    const std::string left = dir.file(names[0]);
    EXPECT_NE(reason.find("what another program put in the unfinished copy stays in \"" + left +
                          "\""),
              std::string::npos)
        << reason;
    // A later copy beside it sweeps what ended copies left, never this.
    enginedvd::copyDisc(disc, dir.file("later"), {});
    EXPECT_EQ(pathsBelow(left),
              (std::vector<std::string>{"VIDEO_TS", "VIDEO_TS/menu.txt", "notes.txt"}));
    EXPECT_EQ(TestSupport::readFile(left + "/notes.txt"), "the other's notes");
    EXPECT_EQ(TestSupport::readFile(left + "/VIDEO_TS/menu.txt"), "the other's menu");
    EXPECT_FALSE(fs::exists(destination));
}

// A copy made from one title set's own IFO file is judged as that title
// set before copying and again once copied: the video of title set 2 cut to
// half does not refuse it, while a copy of the whole disc is refused before
// anything is copied, with the reason.
TEST(DiscCopyChecks, ACopyOfOneTitleSetIsJudgedAsThatTitleSet) {
    TestSupport::TempDir dir;
    const std::string disc = dir.file("damaged");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(disc));
    const std::string vob = disc + "/VIDEO_TS/VTS_02_1.VOB";
    const auto vobBytes = fs::file_size(vob);
    ASSERT_TRUE(DiscFixtures::truncateFile(vob, long(vobBytes / 2 / 2048 * 2048)));

    const std::string copy = dir.file("title set 1");
    const TestSupport::Thrown set = TestSupport::thrownBy(
        [&] { enginedvd::copyDisc(disc + "/VIDEO_TS/VTS_01_0.IFO", copy, {}); });
    EXPECT_EQ(set.code, 0) << set.reason;
    for (const auto& entry : fs::directory_iterator(disc + "/VIDEO_TS")) {
        const std::string copied = copy + "/VIDEO_TS/" + entry.path().filename().string();
        EXPECT_TRUE(fs::exists(copied) &&
                    TestSupport::readFile(copied) == TestSupport::readFile(entry.path().string()))
            << copied;
    }

    const TestSupport::Thrown whole =
        TestSupport::thrownBy([&] { enginedvd::copyDisc(disc, dir.file("whole"), {}); });
    EXPECT_EQ(whole.code, ERR_END_OF_DATA) << whole.reason;
    EXPECT_EQ(
        whole.reason.rfind(
            "The disc \"" + disc + "/VIDEO_TS\" is incomplete: the VOB files of title set 2 hold ",
            0),
        0u)
        << whole.reason;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"damaged", "title set 1"}));
}

// Copies the test disc into folder/copy and writes why it failed to fd
// ("copied" when it did not).
void copyAndTell(const std::string& folder, int fd) {
    const TestSupport::Thrown end = TestSupport::thrownBy(
        [&] { enginedvd::copyDisc(DiscFixtures::dvdFolder(), folder + "/copy", {}); });
    const std::string reason = end.code == 0 ? "copied" : end.reason;
    (void)!::write(fd, reason.data(), reason.size());
}

// Marks folder immutable (as "chattr +i" does) for the life of the object.
class Immutable {
public:
    explicit Immutable(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        set_ = fd_ >= 0 && change(true);
    }
    ~Immutable() {
        if (set_) {
            change(false);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool set() const { return set_; }

private:
    bool change(bool on) {
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
            return false;
        }
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int fd_;
    bool set_ = false;
};

// A copy into a place that lets nothing be written fails with the cause,
// the copy named as the user knows it, never as a copy "removed by another
// program": a file system mounted read-only (in a child process's own mount
// namespace), a folder made immutable, a folder an ordinary user may not
// write in. A case the machine cannot set up is left out with a note.
TEST(DiscCopyChecks, ACopyIntoAPlaceThatTakesNothingNamesTheCause) {
    ASSERT_FALSE(DiscFixtures::dvdFolder().empty());
    TestSupport::TempDir dir;
    const std::string mounted = dir.mkdir("read-only file system");
    const std::string immutable = dir.mkdir("immutable");
    const std::string locked = dir.mkdir("not writable");
    ::chmod(locked.c_str(), 0555);
    struct Case {
        std::string folder;
        std::function<std::string()> reason;  // "" when the case cannot be set up
        std::string says;
    };
    const Case cases[] = {
        {mounted,
         [&] {
             bool made = true;
             std::string ended;
             const std::string reason = reasonFromChild([&](int fd) {
                 TestSupport::ChildProcess child([&] {
                     const bool own =
                         ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
                     if (!own ||
                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                         ::mount("tmpfs", mounted.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
                         return 1;
                     }
                     copyAndTell(mounted, fd);
                     return 0;
                 });
                 child.wait(120000);
                 made = !child.exitedWith(1);
                 ended = "the copying child " + child.describe();
             });
             return !made ? "" : reason.empty() ? ended : reason;
         },
         "Read-only file system (errno 30); the destination's file system is read-only"},
        {immutable,
         [&] {
             const Immutable flag(immutable);
             return flag.set() ? reasonFromChild([&](int fd) { copyAndTell(immutable, fd); }) : "";
         },
         "Operation not permitted (errno 1); the destination's folder does not let anything be "
         "written in it (it may be immutable)"},
        {locked,
         [&] {
             return reasonFromChild([&](int fd) {
                 (void)TestSupport::runUnprivileged([&] {
                     copyAndTell(locked, fd);
                     return true;
                 });
             });
         },
         "Permission denied (errno 13); the destination's folder does not let this user write in "
         "it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string reason = c.reason();
        if (reason.empty()) {
            std::printf("Left out: this machine cannot make \"%s\"\n", c.folder.c_str());
            continue;
        }
        EXPECT_EQ(reason, "Cannot create \"" + c.folder + "/copy\": " + c.says);
        EXPECT_TRUE(namesIn(c.folder).empty());
    }
}

}  // namespace
