// What a killed process noted making: kept in the per-user state folder, so
// that a sweep still finds it once the temporary folder was emptied; a
// sweep of one folder looks at nothing in another (one whose calls hang
// holds up nothing else); only a record that names itself is read,
// whatever else lies about with the name or the contents of one; and only
// entries of a kind the program writes, named as it names them, are taken;
// what a run was killed making before its note was complete is told, not
// taken.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AbandonedEntries.h"
#include "BlockedPath.h"
#include "ChildProcess.h"
#include "FileIdentity.h"
#include "NotedMaking.h"
#include "RunRecords.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::namesIn;

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Makes each of paths (a file) in a child process, notes it as the child's
// own work, and kills the child (SIGKILL) with everything still noted.
// False when the child did not end that way.
bool noteInAKilledChild(const std::vector<std::string>& paths) {
    TestSupport::ChildProcess child([&] {
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, "partial", 7) != 7 ||
                !TarvoBased::noteMade(path, "output", fd)) {
                return 1;
            }
            ::close(fd);
        }
        ::raise(SIGKILL);
        return 2;
    });
    return child.wait(60000) && child.killedBy(SIGKILL);
}

// The record a child killed with partial noted left in home: its path, ""
// when it left none or more than one.
std::string recordOfAKilledRun(const TestSupport::PrivateRunHome& home,
                               const std::string& partial) {
    if (!noteInAKilledChild({partial})) {
        return std::string();
    }
    const std::vector<std::string> records = namesIn(home.records());
    return records.size() == 1 ? home.records() + "/" + records.front() : std::string();
}

// A call run on a thread of its own, waited for with a limit; at the end
// of the object every blocked path is released and the thread joined.
template <typename T>
class Timed {
public:
    template <typename F>
    explicit Timed(F call) : future_(std::async(std::launch::async, call)) {}
    ~Timed() {
        tarvo_test_release();
        if (future_.valid()) {
            future_.wait();
        }
    }
    // Whether the call ended within thirty seconds.
    bool ended() { return future_.wait_for(std::chrono::seconds(30)) == std::future_status::ready; }
    T get() { return future_.get(); }

private:
    std::future<T> future_;
};

}  // namespace

// The record of what a killed run made is not in the temporary folder: a
// reboot or a cleaner that empties that folder leaves it, and the next
// sweep of the run's folder still takes the run's unfinished file (and
// nothing of the user's beside it), then removes the record it emptied.
TEST(AbandonedEntries, AKilledRunsFileIsSweptAfterTheTemporaryFolderWasEmptied) {
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string partial = out + "/.movie.mp4.Ab12Cd.part";
    ASSERT_TRUE(noteInAKilledChild({partial}));
    const std::string users = out + "/.notes.Xy34Zw.part";
    std::ofstream(users) << "the user's";

    ASSERT_EQ(namesIn(home.records()).size(), 1u) << "the killed run's record";
    for (const std::string& name : namesIn(home.tmp())) {
        fs::remove_all(home.tmp() + "/" + name);
    }

    std::vector<std::string> removed;
    EXPECT_EQ(TarvoBased::removeAbandoned(out, "output",
                                          [&](const std::string& path) { removed.push_back(path); }),
              1);
    EXPECT_EQ(removed, std::vector<std::string>{partial});
    EXPECT_FALSE(exists(partial));
    EXPECT_EQ(TestSupport::readFile(users), "the user's");
    EXPECT_TRUE(namesIn(home.records()).empty()) << "the emptied record stays";
}

// A sweep of one folder looks only at the entries noted there: while every
// call on another folder of the same killed run hangs, the sweep of the
// first ends and takes its file, and the folders of ended runs are listed
// from the records alone. Once that folder answers again, its own sweep
// takes its file.
TEST(AbandonedEntries, ASweepLooksOnlyAtItsOwnFolder) {
    TestSupport::PrivateRunHome home;
    const std::string answering = home.folder("answering");
    const std::string hanging = home.folder("hanging");
    const std::string here = answering + "/.a.mp4.Ab12Cd.part";
    const std::string there = hanging + "/.b.mp4.Ef34Gh.part";
    ASSERT_TRUE(noteInAKilledChild({there, here}));
    const std::string log = home.tmp() + "/blocked.log";

    tarvo_test_block_path(hanging.c_str(), log.c_str());
    Timed<std::vector<std::string>> listed([] { return TarvoBased::abandonedFolders(); });
    ASSERT_TRUE(listed.ended()) << "the listing waited for " << hanging;
    const std::vector<std::string> folders = listed.get();
    EXPECT_NE(std::find(folders.begin(), folders.end(), hanging), folders.end());
    EXPECT_NE(std::find(folders.begin(), folders.end(), answering), folders.end());
    Timed<int> sweep([&] { return TarvoBased::removeAbandoned(answering, std::string()); });
    ASSERT_TRUE(sweep.ended()) << "the sweep of " << answering << " waited for " << hanging << ": "
                               << TestSupport::readFile(log);
    EXPECT_EQ(sweep.get(), 1);
    EXPECT_TRUE(TestSupport::readFile(log).empty()) << TestSupport::readFile(log);
    tarvo_test_release();

    EXPECT_FALSE(exists(here));
    EXPECT_TRUE(exists(there));
    EXPECT_EQ(TarvoBased::removeAbandoned(hanging, std::string()), 1);
    EXPECT_FALSE(exists(there));
}

// A folder of the temporary folder with a record's name, holding files
// named like a record's whose lines name a file of the user's by its very
// identity, is another's: a sweep of that file's folder and of the
// temporary folder leaves the folder, its files and the user's file.
TEST(AbandonedEntries, AFolderNamedLikeARecordIsNotOne) {
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string users = out + "/.movie.mp4.Ab12Cd.part";
    std::ofstream(users) << "the user's";
    TarvoBased::FileIdentity file;
    ASSERT_TRUE(TarvoBased::identify(users, &file));
    std::string line = "+output\t" + std::to_string(file.device) + "\t" +
                       std::to_string(file.inode) + "\t" + std::to_string(file.type) + "\t" +
                       std::to_string(file.birth) + "\t" + users;
    line += '\0';
    const std::string lookAlike = home.tmp() + "/kovrane-run-abc123";
    fs::create_directory(lookAlike);
    std::ofstream(lookAlike + "/lock") << "";
    std::ofstream(lookAlike + "/made", std::ios::binary) << line;

    EXPECT_EQ(TarvoBased::removeAbandoned(out, "output"), 0);
    EXPECT_EQ(TarvoBased::removeAbandoned(home.tmp(), std::string()), 0);

    EXPECT_EQ(TestSupport::readFile(users), "the user's");
    EXPECT_EQ(namesIn(lookAlike), (std::vector<std::string>{"lock", "made"}));
    EXPECT_EQ(TestSupport::readFile(lookAlike + "/made"), line);
}

// Among the records, only a record that names itself is one: a copy of a
// killed run's record in its place (as a backup brings back) and a file put
// there are neither read nor removed, and the file the copy names stays.
TEST(AbandonedEntries, OnlyARecordThatNamesItselfIsRead) {
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string partial = out + "/.movie.mp4.Ab12Cd.part";
    const std::string record = recordOfAKilledRun(home, partial);
    ASSERT_FALSE(record.empty());
    const std::string text = TestSupport::readFile(record);
    ASSERT_NE(text.find(partial), std::string::npos);
    const std::string copy = home.records() + "/copy";
    std::ofstream(copy, std::ios::binary) << text;
    ASSERT_EQ(::rename(copy.c_str(), record.c_str()), 0);
    const std::string stray = home.records() + "/run-Qw12Er";
    std::ofstream(stray) << "the user's";

    EXPECT_EQ(TarvoBased::removeAbandoned(out, std::string()), 0);
    const std::vector<std::string> folders = TarvoBased::abandonedFolders();
    EXPECT_EQ(std::find(folders.begin(), folders.end(), out), folders.end());

    EXPECT_TRUE(exists(partial));
    EXPECT_EQ(TestSupport::readFile(record), text);
    EXPECT_EQ(TestSupport::readFile(stray), "the user's");
}

// Lines added to a killed run's record by hand, each naming a file or
// folder of the user's by its very identity, take nothing: whatever their
// kind and whatever the name (also those with the very form of the
// program's names: a save's "<name>.XXXXXX", an unfinished output's, a
// partial copy's folder with what it holds), they carry no seal made with
// the record's key. The sweeps the program's start makes (every folder the
// records name, of every kind) take the killed run's own partial all the
// same, and the record, emptied, with it.
TEST(AbandonedEntries, LinesAddedByHandTakeNothingOfTheUsers) {
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string partial = out + "/.movie.mp4.Ab12Cd.part";
    const std::string record = recordOfAKilledRun(home, partial);
    ASSERT_FALSE(record.empty());
    struct Case {
        const char* kind;
        const char* name;  // in out
        bool folder;
    };
    const Case cases[] = {
        {"output", "movie.mp4", false},
        {"output", ".movie.mp4.part", false},
        {"output", ".movie.mp4.Ab12C!.part", false},
        {"copy", "DVD", true},
        {"copy", "Disc/VIDEO_TS.IFO", false},
        {"copy", ".Disc.partial-", true},
        {"saving", "notes.txt", false},
        {"temporary", "clip.tmp", false},
        {"run-folder", "VideoConverter-run-old", true},
        {"convert-bench", "convert-bench-results", true},
        {"mine", ".clip.mp4.Qw12Er.part", false},
        {"placeholder", "clip.mp4", false},
        {"placeholder", "Disc", true},
        {"given-up", ".given-up-Qw12Er", false},
        {"given-up-name", "film.mp4", false},
        {"saving", "db.sqlite", false},
        {"saving", "notes.backup", false},
        {"output", ".userB.mp4.abc123.part", false},
        {"copy", ".userdvd.partial-77", true},
        {"copy", ".userdvd.partial-77/notes.txt", false},
        {"parts-folder", "Holiday", true},
        {"series-part", "clip_Part1.mp4", false},
    };
    std::string lines;
    for (const Case& c : cases) {
        const std::string path = out + "/" + c.name;
        fs::create_directories(fs::path(path).parent_path());
        if (c.folder) {
            fs::create_directory(path);
        } else {
            std::ofstream(path) << "the user's";
        }
        TarvoBased::records::Entry entry;
        entry.path = path;
        entry.kind = c.kind;
        ASSERT_TRUE(TarvoBased::identify(path, &entry.made)) << path;
        lines += TarvoBased::records::line('+', entry);
    }
    std::ofstream(record, std::ios::binary | std::ios::app) << lines;

    for (const std::string& folder : TarvoBased::abandonedFolders()) {
        TarvoBased::removeAbandoned(folder, std::string());
    }

    EXPECT_FALSE(exists(partial));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        const std::string path = out + "/" + c.name;
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(path));
        } else {
            EXPECT_EQ(TestSupport::readFile(path), "the user's");
        }
    }
    EXPECT_TRUE(namesIn(home.records()).empty()) << "the hand-made lines keep the record";
}

// A record as the program wrote it before it sealed its lines (and before
// it noted file systems by name: each line's device number alone) is read:
// nothing shows its lines are the program's, so its killed run's partial is
// not taken but told as left, and the record, emptied, goes.
TEST(AbandonedEntries, ARecordWrittenBeforeLinesWereSealedIsToldNotTaken) {
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string partial = out + "/.movie.mp4.Ab12Cd.part";
    const std::string record = recordOfAKilledRun(home, partial);
    ASSERT_FALSE(record.empty());
    // "<sign><kind>\t<device>[:<name>]\t<inode>\t<type>\t<birth>\t<generation>\t<seal>\t<path>":
    // the name and the seal (the key, in the first line) left out.
    const std::string text = TestSupport::readFile(record);
    std::string older;
    for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
        std::vector<std::string> fields;
        std::size_t from = at;
        for (int k = 0; k < 7; ++k) {
            const std::size_t tab = text.find('\t', from);
            ASSERT_LT(tab, end) << "a line of fewer fields";
            fields.push_back(text.substr(from, tab - from));
            from = tab + 1;
        }
        fields[1] = fields[1].substr(0, fields[1].find(':'));
        fields[6] = text.substr(from, end - from);  // the path, in the seal's place
        for (const std::string& field : fields) {
            older += field + (&field == &fields.back() ? '\0' : '\t');
        }
    }
    std::ofstream(record, std::ios::binary | std::ios::trunc) << older;

    std::vector<std::string> left;
    EXPECT_EQ(TarvoBased::removeAbandoned(
                  out, "output", nullptr, nullptr,
                  [&](const TarvoBased::LeftWork& told) { left.push_back(told.path); }),
              0);
    EXPECT_TRUE(exists(partial));
    EXPECT_EQ(left, std::vector<std::string>{partial});
    EXPECT_TRUE(namesIn(home.records()).empty());
}

// A line of a killed run's record changed by hand (its path and identity
// now a file of the user's) takes nothing either.
TEST(AbandonedEntries, ALineChangedByHandTakesNothing) {
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string partial = out + "/.movie.mp4.Ab12Cd.part";
    const std::string users = out + "/.movie.mp4.Ef34Gh.part";
    std::ofstream(users) << "the user's";
    const std::string record = recordOfAKilledRun(home, partial);
    ASSERT_FALSE(record.empty());
    TarvoBased::FileIdentity made;
    TarvoBased::FileIdentity user;
    ASSERT_TRUE(TarvoBased::identify(partial, &made));
    ASSERT_TRUE(TarvoBased::identify(users, &user));
    std::string text = TestSupport::readFile(record);
    const std::string was = "\t" + std::to_string(made.inode) + "\t";
    const std::size_t line = text.rfind(partial);
    const std::size_t inode = text.rfind(was, line);
    ASSERT_NE(inode, std::string::npos);
    text.replace(line, partial.size(), users);
    text.replace(inode, was.size(), "\t" + std::to_string(user.inode) + "\t");
    std::ofstream(record, std::ios::binary | std::ios::trunc) << text;

    for (const std::string& folder : TarvoBased::abandonedFolders()) {
        TarvoBased::removeAbandoned(folder, std::string());
    }
    EXPECT_EQ(TestSupport::readFile(users), "the user's");
}

// What a commit killed on its way noted (a placeholder taking the final
// name, the file the Overwrite rule gave up moved aside) is settled by the
// sweep of that folder, whatever kind it sweeps: the placeholder goes while
// it is still the empty file made, and is left, and told, once another
// program wrote into it or when nothing proves it the one made; the file
// given up goes back to its name while nothing is there, and is left where
// it is, and told, while something is.
TEST(AbandonedEntries, WhatAKilledCommitNotedIsSettled) {
    struct Case {
        const char* what;
        bool placeholderMade;           // its identity noted, not only that it was about to be
        const char* writtenInto;        // by another program afterwards (nullptr: nothing)
        bool givenUp;                   // the user's file moved aside (else a placeholder)
        bool nameTaken;                 // something at the file given up's name
        std::vector<std::string> left;  // told as left
        bool back;                      // the file given up is back at its name
        bool saving = false;            // the commit's source a save (else an output)
    };
    const Case cases[] = {
        {"an empty placeholder", true, nullptr, false, false, {}, false},
        {"an empty placeholder of a save", true, nullptr, false, false, {}, false, true},
        {"a placeholder another program wrote into",
         true,
         "a save",
         false,
         false,
         {"clip.mp4"},
         false},
        {"a placeholder not yet noted as made", false, nullptr, false, false, {"clip.mp4"}, false},
        {"a file given up, its name free", true, nullptr, true, false, {}, true},
        {"a file given up, its name taken", true, nullptr, true, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::PrivateRunHome home;
        const std::string out = home.folder("out");
        const std::string name = out + "/clip.mp4";
        const std::string aside = out + "/.given-up-Ab12Cd";
        if (c.givenUp) {
            std::ofstream(name) << "the user's";
        }
        TestSupport::ChildProcess child([&] {
            if (c.givenUp) {
                TarvoBased::FileIdentity users;
                if (!TarvoBased::identify(name, &users) ||
                    !TarvoBased::noteGivenUp(aside, name, users) ||
                    ::rename(name.c_str(), aside.c_str()) != 0) {
                    return 1;
                }
            } else {
                // The commit's source: an unfinished output or a save
                // beside it.
                const std::string partial =
                    c.saving ? name + ".Ab12Cd" : out + "/.clip.mp4.Ab12Cd.part";
                const int made =
                    ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                TarvoBased::FileIdentity source;
                if (made < 0 || !TarvoBased::identify(made, &source) ||
                    !TarvoBased::noteMade(partial, c.saving ? "saving" : "output", made) ||
                    !TarvoBased::notePlaceholder(name, source)) {
                    return 1;
                }
                const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd < 0 || (c.placeholderMade && !TarvoBased::notePlaceholderMade(name, fd))) {
                    return 1;
                }
            }
            ::raise(SIGKILL);
            return 2;
        });
        ASSERT_TRUE(child.wait(60000) && child.killedBy(SIGKILL)) << child.describe();
        if (c.writtenInto != nullptr) {
            std::ofstream(name, std::ios::app) << c.writtenInto;
        }
        if (c.nameTaken) {
            std::ofstream(name) << "a new file";
        }
        std::vector<std::string> left;
        std::vector<std::string> back;
        std::vector<std::string> stays;
        TarvoBased::removeAbandoned(
            out, c.saving ? "saving" : "output", nullptr, nullptr,
            [&](const TarvoBased::LeftWork& told) {
                left.push_back(fs::path(told.path).filename().string());
            },
            [&](const std::string& at, const std::string& to, bool moved) {
                EXPECT_EQ(at, aside);
                EXPECT_EQ(to, name);
                (moved ? back : stays).push_back(at);
            });
        EXPECT_EQ(left, c.left);
        if (c.givenUp) {
            EXPECT_EQ(back.size(), c.back ? 1u : 0u);
            EXPECT_EQ(stays.size(), c.back ? 0u : 1u);
            EXPECT_EQ(TestSupport::readFile(c.back ? name : aside), "the user's");
            EXPECT_EQ(exists(aside), !c.back);
        } else {
            EXPECT_EQ(exists(name), !c.left.empty());
        }
        EXPECT_TRUE(namesIn(home.records()).empty()) << "the record stays";
    }
}

// A run notes what it makes before it makes it, and completes the note with
// what it made right after (makeNoted). Killed in between, it leaves either
// nothing at the name, and the note is forgotten, or what it made, which
// nothing shows is the one made (another program may have made a file
// under that name), so the sweep leaves it and tells it; killed once the
// note is complete, the sweep removes what it made. A name taken when the
// run came to it is the taker's: the run makes the next, and the sweep
// neither removes nor tells the file at the taken one.
TEST(AbandonedEntries, WhatAKilledRunWasMakingIsRemovedOrTold) {
    enum class Kill { BeforeMaking, AfterMaking, AfterTheNote };
    struct Case {
        const char* what;
        TarvoBased::Making making;
        const char* kind;
        std::vector<std::string> names;  // tried in turn
        bool firstTaken;                 // a file of the user's at the first name
        Kill kill;
        std::vector<std::string> removed;
        std::vector<std::string> left;  // told as left
    };
    const Case cases[] = {
        {"an output killed before it was made",
         TarvoBased::Making::File,
         "output",
         {".clip.mp4.Ab12Cd.part"},
         false,
         Kill::BeforeMaking,
         {},
         {}},
        {"an output killed once made, before its note was complete",
         TarvoBased::Making::File,
         "output",
         {".clip.mp4.Ab12Cd.part"},
         false,
         Kill::AfterMaking,
         {},
         {".clip.mp4.Ab12Cd.part"}},
        {"an output killed once noted",
         TarvoBased::Making::File,
         "output",
         {".clip.mp4.Ab12Cd.part"},
         false,
         Kill::AfterTheNote,
         {".clip.mp4.Ab12Cd.part"},
         {}},
        {"a partial copy folder killed once made, before its note was complete",
         TarvoBased::Making::Folder,
         "copy",
         {".disc.partial-12"},
         false,
         Kill::AfterMaking,
         {},
         {".disc.partial-12"}},
        {"a partial copy folder killed once noted",
         TarvoBased::Making::Folder,
         "copy",
         {".disc.partial-12"},
         false,
         Kill::AfterTheNote,
         {".disc.partial-12"},
         {}},
        {"an output whose first name was taken",
         TarvoBased::Making::File,
         "output",
         {".clip.mp4.Ab12Cd.part", ".clip.mp4.Ef34Gh.part"},
         true,
         Kill::AfterTheNote,
         {".clip.mp4.Ef34Gh.part"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::PrivateRunHome home;
        const std::string out = home.folder("out");
        const auto at = [&out](const std::string& name) { return out + "/" + name; };
        if (c.firstTaken) {
            std::ofstream(at(c.names.front())) << "the user's";
        }
        TestSupport::ChildProcess child([&] {
            const std::string path = at(c.names.front());
            if (c.kill == Kill::AfterTheNote) {
                const TarvoBased::NotedWork made = TarvoBased::makeNoted(
                    c.making, c.kind, 0700, [&](int n) { return at(c.names[n]); },
                    static_cast<int>(c.names.size()));
                if (made.fd < 0 || !made.noted) {
                    return 1;
                }
            } else if (!TarvoBased::notePending(path, c.kind)) {
                return 1;
            } else if (c.kill == Kill::AfterMaking &&
                       (c.making == TarvoBased::Making::File
                            ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                            : ::mkdir(path.c_str(), 0700)) < 0) {
                return 1;
            }
            ::raise(SIGKILL);
            return 2;
        });
        ASSERT_TRUE(child.wait(60000) && child.killedBy(SIGKILL)) << child.describe();
        std::vector<std::string> removed;
        std::vector<std::string> left;
        const auto nameOf = [](const std::string& path) {
            return fs::path(path).filename().string();
        };
        TarvoBased::removeAbandoned(
            out, std::string(), [&](const std::string& path) { removed.push_back(nameOf(path)); },
            nullptr, [&](const TarvoBased::LeftWork& told) { left.push_back(nameOf(told.path)); });
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(left, c.left);
        for (const std::string& name : c.left) {
            EXPECT_TRUE(exists(at(name))) << name << " was removed";
        }
        if (c.firstTaken) {
            EXPECT_EQ(TestSupport::readFile(at(c.names.front())), "the user's");
        }
        std::vector<std::string> there = namesIn(out);
        std::sort(there.begin(), there.end());
        std::vector<std::string> expected = c.left;
        if (c.firstTaken) {
            expected.push_back(c.names.front());
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(there, expected);
        EXPECT_TRUE(namesIn(home.records()).empty()) << "the record stays";
    }
}
