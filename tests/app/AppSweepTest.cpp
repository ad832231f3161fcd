// The real program started as a child process, after runs that were killed
// (made by the converter's and the disc copy's own code in child processes
// of the test): its start removes what those runs left wherever they wrote,
// also once the temporary folder was emptied, also for a run killed an
// instant before it; it never waits for a folder that does not answer; and
// what is not the runs' own stays, whatever its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include "AppSandbox.h"
#include "BatchFolders.h"
#include "ChildProcess.h"
#include "OutputFiles.h"
#include "RunRecords.h"
#include "TmpFile.h"
#include "VerifiedCopy.h"
#include "runtemporaries.h"

namespace {

const QString kWindowBuilt = AppSandbox::windowShownLine();
constexpr int kExitTimeoutMs = AppSandbox::kExitTimeoutMs;

// Waits up to a minute (the start sweeps beside its work, and once more
// a little later for a run killed an instant before) until none of paths
// exists; false when one still does.
bool waitUntilGone(const QStringList& paths) {
    const QDeadlineTimer deadline(60000);
    const auto anyLeft = [&paths] {
        return std::any_of(paths.begin(), paths.end(),
                           [](const QString& path) { return QFileInfo::exists(path); });
    };
    while (anyLeft() && !deadline.hasExpired()) {
        QThread::msleep(100);
    }
    return !anyLeft();
}

// Runs body in a child process whose user data folder and temporary folder
// are the sandbox's, as a run of the program has them; what body tells
// through its pipe (fd) comes back, one path a line. The child is then
// killed (SIGKILL), at once or, with held, once release() is called or the
// object ends: until then it lives on, holding what it made.
class RunInChild {
public:
    RunInChild(const AppSandbox& sandbox, const std::function<void(int fd)>& body,
               bool held = false) {
        // Closed on exec: the program started later must hold no end.
        int told[2];
        int hold[2];
        if (::pipe2(told, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) {
            return;
        }
        const QByteArray tmp = QFile::encodeName(sandbox.path(QStringLiteral("tmp")));
        const QByteArray data = QFile::encodeName(sandbox.path(QStringLiteral("data")));
        const QByteArray home = QFile::encodeName(sandbox.path(QStringLiteral("home")));
        child_ = std::make_unique<TestSupport::ChildProcess>([&] {
            ::close(told[0]);
            ::close(hold[1]);
            qputenv("TMPDIR", tmp);
            qputenv("XDG_DATA_HOME", data);
            qputenv("HOME", home);
            body(told[1]);
            ::close(told[1]);
            if (held) {
                char byte;
                (void)!::read(hold[0], &byte, 1);
            }
            ::raise(SIGKILL);
            return 1;
        });
        ::close(told[1]);
        ::close(hold[0]);
        holdFd_ = hold[1];
        QByteArray text;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(told[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<int>(n));
        }
        ::close(told[0]);
        for (const QByteArray& line : text.split('\n')) {
            if (!line.isEmpty()) {
                told_.append(QFile::decodeName(line));
            }
        }
        if (!held) {
            release();
        }
    }
    ~RunInChild() { ::close(holdFd_); }

    const QStringList& told() const { return told_; }
    // Whether the child was killed (once released).
    bool killed() const { return killed_; }
    // Lets a held child be killed, and waits for its end.
    void release() {
        ::close(holdFd_);
        holdFd_ = -1;
        killed_ = child_ && child_->wait(60000) && child_->killedBy(SIGKILL);
    }

    // Tells path through fd.
    static void tell(int fd, const std::string& path) {
        const std::string line = path + "\n";
        (void)!::write(fd, line.data(), line.size());
    }

private:
    std::unique_ptr<TestSupport::ChildProcess> child_;
    int holdFd_ = -1;
    QStringList told_;
    bool killed_ = false;
};

// What a conversion killed mid-way left: its unfinished output beside
// finalPath (as the converter makes it), told through fd.
void makeUnfinishedOutput(int fd, const QString& finalPath) {
    const auto* output = new kovrane::TemporaryOutput(QFile::encodeName(finalPath).toStdString());
    RunInChild::tell(fd, output->path());
}

// A disc copy into destination killed while it writes its first file: its
// partial folder (as the copy makes it), told through fd. Does not return.
void makeKilledCopy(int fd, const QString& source, const QString& destination) {
    enginecommon::CopyControl control;
    control.written = [fd](const std::string& path) {
        RunInChild::tell(fd, path.substr(0, path.rfind('/')));
        ::raise(SIGKILL);
    };
    try {
        enginecommon::copyVerified({{QFile::encodeName(source).toStdString(), "VIDEO_TS.IFO"}},
                                   QFile::encodeName(destination).toStdString(), control);
    } catch (...) {
    }
}

// A batch splitting an output into parts by number or by time, killed as
// it writes its first part in the folder it made for them (the window's
// own making of that folder, the converter's of the part): the folder and
// the part told through fd.
void makeKilledSplit(int fd, const QString& folder) {
    auto* folders = new BatchFolders;
    if (folders->make(QFile::encodeName(folder).toStdString())) {
        RunInChild::tell(fd, QFile::encodeName(folder).toStdString());
        makeUnfinishedOutput(fd, folder + QStringLiteral("/movie_Part1.mp4"));
    }
}

// The record in the sandbox that notes path ("" none, or more than one).
QString recordNoting(const AppSandbox& sandbox, const QString& path) {
    const QDir records(sandbox.path(QStringLiteral("data/Tarvo/VideoConverter/run-records")));
    QStringList noting;
    for (const QString& name : records.entryList(QDir::Files)) {
        QFile record(records.filePath(name));
        if (record.open(QIODevice::ReadOnly) && record.readAll().contains(QFile::encodeName(path))) {
            noting.append(records.filePath(name));
        }
    }
    return noting.size() == 1 ? noting.front() : QString();
}

// The run's folder of temporary files with a timeline in it, as the
// conversion window makes them: the folder told through fd.
void makeRunFolder(int fd) {
    const auto* timeline =
        new TarvoBased::CTmpFile(RunTemporaries::folder().toStdString(), ".seix");
    QFile file(QString::fromStdString(timeline->GetFileName()));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("<SimpleEditTimeline/>");
        RunInChild::tell(fd, QFile::encodeName(RunTemporaries::folder()).toStdString());
    }
}

// Gives path the modification time of a minute ago.
bool minuteOld(const QString& path) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(before.toSecsSinceEpoch());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Files of the user's at names (each holding "written", a minute old).
bool writeUsersFiles(const QStringList& names) {
    for (const QString& name : names) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write("written") != 7) {
            return false;
        }
        file.close();
        if (!minuteOld(name)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// SIGTERM ends the program as quitting does; a start removes the
// temporaries a killed run left behind (its run folder, and the unfinished
// output it made in the output folder), not a file or folder of the user's
// with the form of their names.
TEST(AppSweep, TerminationEndsCleanlyAndTheNextStartSweepsKilledRuns) {
    AppSandbox::ensureApp();
    AppSandbox sandbox;
    const RunInChild killedRun(sandbox, makeRunFolder);
    ASSERT_TRUE(killedRun.killed());
    ASSERT_EQ(killedRun.told().size(), 1);
    const QString stale = killedRun.told().front();
    ASSERT_EQ(QDir(stale).entryList(QDir::Files).size(), 1);
    // A folder of the user's with the name and the contents of a run's.
    const QString userFolder = sandbox.path(QStringLiteral("tmp/VideoConverter-run-a1b2c3"));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    for (const char* name : {"/.lock", "/x1y2z3.tmp.seix"}) {
        QFile file(userFolder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString foreign = sandbox.path(QStringLiteral("tmp/kept.seix"));
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // An unfinished output a killed conversion left in the output folder
    // (nobody holds it, written a minute ago), and a file of the user's
    // that only looks alike.
    const QString outputs = sandbox.path(QStringLiteral("home/out"));
    ASSERT_TRUE(QDir().mkpath(outputs));
    sandbox.setOutputFolder(outputs);
    const RunInChild killed(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, outputs + QStringLiteral("/clip.mp4"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 1);
    const QString unfinished = killed.told().front();
    ASSERT_TRUE(QFile::exists(unfinished));
    const QString lookAlike = outputs + QStringLiteral("/.notes.abc123.part");
    ASSERT_TRUE(writeUsersFiles({lookAlike}));

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    EXPECT_TRUE(waitUntilGone({stale, unfinished}));
    EXPECT_TRUE(QFile::exists(userFolder + QStringLiteral("/x1y2z3.tmp.seix")));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(lookAlike));
    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, app->exitStatus());
    EXPECT_EQ(0, app->exitCode());
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("ending on signal 15"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("application exit code = 0 ")));
}

// A start removes what killed runs left in the folders the program writes
// to: in the output folder, the unfinished output of a conversion killed an
// instant before the start; in another folder a killed run wrote to, an
// unfinished output and a disc copy's partial folder. The unfinished output
// of a conversion still writing stays, and so do the user's own files and
// folders, also those with the very form of the names.
TEST(AppSweep, TheStartSweepsWhatKilledRunsLeftWhereTheyWrote) {
    AppSandbox::ensureApp();
    AppSandbox sandbox;
    const QString outputs = sandbox.path(QStringLiteral("home/out"));
    const QString elsewhere = sandbox.path(QStringLiteral("home/elsewhere"));
    for (const QString& folder : {outputs, elsewhere}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    sandbox.setOutputFolder(outputs);
    const QString users = elsewhere + QStringLiteral("/movie.mkv");
    const QString usersAlike = elsewhere + QStringLiteral("/.notes.abc123.part");
    const QString usersFolder = elsewhere + QStringLiteral("/.photos.partial-2023");
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    ASSERT_TRUE(writeUsersFiles({users, usersAlike, usersFolder + QStringLiteral("/pic.jpg")}));
    ASSERT_TRUE(minuteOld(usersFolder));
    // A conversion still writing.
    const RunInChild writing(
        sandbox,
        [&](int fd) { makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/other.mp4")); },
        true);
    ASSERT_EQ(writing.told().size(), 1);
    const QString held = writing.told().front();
    // The run that wrote into the other folder, killed mid-way.
    const RunInChild killed(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/movie.mkv"));
        makeKilledCopy(fd, users, elsewhere + QStringLiteral("/DISC"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 2);
    const QString unfinished = killed.told().at(0);
    const QString partialCopy = killed.told().at(1);
    // And one killed an instant before the start.
    const RunInChild justKilled(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, outputs + QStringLiteral("/clip.mp4"));
    });
    ASSERT_TRUE(justKilled.killed());
    ASSERT_EQ(justKilled.told().size(), 1);
    for (const QString& path : {held, unfinished, partialCopy, justKilled.told().front()}) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    EXPECT_TRUE(waitUntilGone({justKilled.told().front(), unfinished, partialCopy}))
        << QDir(outputs).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString()
        << " / "
        << QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(held));
    for (const QString& name : {users, usersAlike, usersFolder + QStringLiteral("/pic.jpg")}) {
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    }
    AppSandbox::stop(*app);
}

// A batch splitting an output into parts (by number or by time) killed as
// it wrote a part: the next start removes the part and then the folder the
// batch made for the parts, once empty; where the user put a file into
// such a folder meanwhile, the folder stays, with the file, and the run log
// names it.
TEST(AppSweep, TheStartSweepsTheFolderAKilledSplitMadeForItsParts) {
    AppSandbox::ensureApp();
    AppSandbox sandbox;
    const QString outputs = sandbox.path(QStringLiteral("home/out"));
    ASSERT_TRUE(QDir().mkpath(outputs));
    sandbox.setOutputFolder(outputs);
    const RunInChild emptied(
        sandbox, [&](int fd) { makeKilledSplit(fd, outputs + QStringLiteral("/movie")); });
    const RunInChild kept(
        sandbox, [&](int fd) { makeKilledSplit(fd, outputs + QStringLiteral("/holiday")); });
    ASSERT_TRUE(emptied.killed());
    ASSERT_TRUE(kept.killed());
    ASSERT_EQ(emptied.told().size(), 2);
    ASSERT_EQ(kept.told().size(), 2);
    const QString usersFile = kept.told().at(0) + QStringLiteral("/notes.txt");
    ASSERT_TRUE(writeUsersFiles({usersFile}));

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    EXPECT_TRUE(waitUntilGone({emptied.told().at(1), emptied.told().at(0), kept.told().at(1)}))
        << QDir(outputs).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(AppSandbox::waitForText(
        sandbox.perUserRunLog(),
        QStringLiteral("StaleOutputSweep: left %1, ").arg(kept.told().at(0)), 60000))
        << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
    EXPECT_TRUE(QFile::exists(usersFile));
    AppSandbox::stop(*app);
}

// Lines added by hand to a killed run's record, each naming a file or folder
// of the user's by its very identity, whatever the kind and form of their
// names ("db.sqlite" and "notes.backup" as saves, an unfinished output's
// ".userB.mp4.abc123.part", a disc copy's folder ".userdvd.partial-77" and
// the notes in it, an output's placeholder): the start takes the killed
// run's own unfinished output and nothing of the user's.
TEST(AppSweep, LinesAddedByHandToARecordTakeNothingOfTheUsers) {
    AppSandbox::ensureApp();
    AppSandbox sandbox;
    const QString elsewhere = sandbox.path(QStringLiteral("home/elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const RunInChild killed(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/movie.mkv"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 1);
    const QString unfinished = killed.told().front();
    const QString record = recordNoting(sandbox, unfinished);
    ASSERT_FALSE(record.isEmpty());
    struct Forged {
        const char* kind;
        const char* name;  // in elsewhere; a name ending in '/' is a folder
    };
    const Forged forged[] = {
        {"saving", "db.sqlite"},
        {"saving", "notes.backup"},
        {"output", ".userB.mp4.abc123.part"},
        {"copy", ".userdvd.partial-77/"},
        {"copy", ".userdvd.partial-77/notes.txt"},
        {"placeholder", "empty.txt"},
        {"placeholder-for", "empty.txt"},
    };
    QStringList users;
    std::string lines;
    for (const Forged& line : forged) {
        QString path = elsewhere + QLatin1Char('/') + QString::fromLatin1(line.name);
        const bool folder = path.endsWith(QLatin1Char('/'));
        path.chop(folder ? 1 : 0);
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (!QFile::exists(path)) {
            ASSERT_TRUE(writeUsersFiles({path}));
            users.append(path);
        }
        if (std::string(line.name) == "empty.txt") {
            ASSERT_TRUE(QFile::resize(path, 0));
        }
        TarvoBased::records::Entry entry;
        entry.path = QFile::encodeName(path).toStdString();
        entry.kind = line.kind;
        ASSERT_TRUE(TarvoBased::identify(entry.path, &entry.made)) << entry.path;
        if (entry.kind == "placeholder-for") {
            // The source the placeholder is for: the killed run's output.
            ASSERT_TRUE(
                TarvoBased::identify(QFile::encodeName(unfinished).toStdString(), &entry.made));
        }
        lines += TarvoBased::records::line('+', entry);
    }
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(lines.data(), static_cast<qint64>(lines.size())),
                  static_cast<qint64>(lines.size()));
    }

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    // The sweep took the run's output and emptied its record.
    EXPECT_TRUE(waitUntilGone({unfinished, record}));
    for (const QString& path : users) {
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString() << " was taken";
    }
    EXPECT_TRUE(QFileInfo(elsewhere + QStringLiteral("/.userdvd.partial-77")).isDir());
    AppSandbox::stop(*app);
}

// What a killed run made is noted where it lasts: after the temporary
// folder was emptied (a reboot with a temporary folder in memory, a
// cleaner), the next start still removes the run's unfinished output and
// partial disc copy in a folder that is not the output folder, and nothing
// of the user's beside them.
TEST(AppSweep, TheNextStartSweepsAKilledRunAfterTheTemporaryFolderWasEmptied) {
    AppSandbox::ensureApp();
    AppSandbox sandbox;
    const QString elsewhere = sandbox.path(QStringLiteral("home/elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString users = elsewhere + QStringLiteral("/movie.mkv");
    const QString usersAlike = elsewhere + QStringLiteral("/.notes.abc123.part");
    ASSERT_TRUE(writeUsersFiles({users, usersAlike}));
    const RunInChild killed(sandbox, [&](int fd) {
        makeRunFolder(fd);
        makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/movie.mkv"));
        makeKilledCopy(fd, users, elsewhere + QStringLiteral("/DISC"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 3);
    const QString unfinished = killed.told().at(1);
    const QString partialCopy = killed.told().at(2);
    ASSERT_TRUE(QDir(sandbox.path(QStringLiteral("tmp"))).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(sandbox.path(QStringLiteral("tmp"))));

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    EXPECT_TRUE(waitUntilGone({unfinished, partialCopy}))
        << QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(users));
    EXPECT_TRUE(QFile::exists(usersAlike));
    AppSandbox::stop(*app);
}

// A run killed an instant before the start, still ending when the start's
// sweep first looks (its record still held), is swept by the second look
// after the grace time: its unfinished output goes, in a folder the first
// look did not sweep as in one it swept for a run killed before.
TEST(AppSweep, TheStartSweepsAgainForARunThatWasEndingWhenItBegan) {
    AppSandbox::ensureApp();
    struct Case {
        const char* name;
        bool killedBeforeToo;  // the folder holds a file of a run killed before
    };
    for (const Case& c : {Case{"a folder only the ending run wrote to", false},
                          Case{"a folder a run killed before wrote to as well", true}}) {
        SCOPED_TRACE(c.name);
        AppSandbox sandbox;
        const QString elsewhere = sandbox.path(QStringLiteral("home/elsewhere"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        RunInChild ending(
            sandbox,
            [&](int fd) { makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/clip.mp4")); },
            true);
        ASSERT_EQ(ending.told().size(), 1);
        const QString unfinished = ending.told().front();
        // Killed after the ending run made its output: a run's start sweeps
        // the folder it writes to.
        QStringList killedBefore;
        if (c.killedBeforeToo) {
            const RunInChild killed(sandbox, [&](int fd) {
                makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/movie.mkv"));
            });
            ASSERT_TRUE(killed.killed());
            killedBefore = killed.told();
            ASSERT_EQ(killedBefore.size(), 1);
            ASSERT_TRUE(QFile::exists(killedBefore.front()));
        }
        ASSERT_TRUE(QFile::exists(unfinished));

        auto app = sandbox.start();
        ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
        ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(),
                                            QStringLiteral("StaleOutputSweep: first pass")))
            << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
        // The first look sweeps what the run killed before left.
        EXPECT_TRUE(waitUntilGone(killedBefore));
        ASSERT_TRUE(QFile::exists(unfinished)) << "taken from a run that still went on";
        ending.release();
        ASSERT_TRUE(ending.killed());
        EXPECT_TRUE(waitUntilGone({unfinished}))
            << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
        AppSandbox::stop(*app);
    }
}

// A folder whose every file call hangs (a network share gone away) holds
// a killed run's unfinished output: the window shows all the same, the
// run's output in the output folder goes, and the start's sweep of the
// hanging folder, which waits off the window's thread, takes the other
// once the folder answers again.
TEST(AppSweep, TheWindowShowsWhileAFolderOfAKilledRunHangs) {
    AppSandbox::ensureApp();
    AppSandbox sandbox;
    const QString outputs = sandbox.path(QStringLiteral("home/out"));
    const QString hanging = sandbox.path(QStringLiteral("home/share"));
    for (const QString& folder : {outputs, hanging}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    sandbox.setOutputFolder(outputs);
    const RunInChild killed(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, hanging + QStringLiteral("/far.mp4"));
        makeUnfinishedOutput(fd, outputs + QStringLiteral("/near.mp4"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 2);
    const QString far = killed.told().at(0);
    const QString near = killed.told().at(1);
    const QString release = sandbox.path(QStringLiteral("release"));
    const QString blocked = sandbox.path(QStringLiteral("blocked.log"));
    QProcessEnvironment shim;
    shim.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BLOCKED_PATH_PRELOAD));
    shim.insert(QStringLiteral("TARVO_TEST_BLOCKED_PATH"), hanging);
    shim.insert(QStringLiteral("TARVO_TEST_BLOCKED_RELEASE"), release);
    shim.insert(QStringLiteral("TARVO_TEST_BLOCKED_LOG"), blocked);

    auto app = sandbox.startWith(shim);
    const bool shown = AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt);
    // The sweep went to the hanging folder and waits there.
    const bool waiting = AppSandbox::waitForText(blocked, hanging);
    const bool nearGone = waitUntilGone({near});
    const bool farKept = QFile::exists(far);
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(shown) << "the window waited for " << hanging.toStdString();
    EXPECT_TRUE(waiting) << AppSandbox::readText(blocked).toStdString();
    EXPECT_TRUE(nearGone);
    EXPECT_TRUE(farKept);
    EXPECT_TRUE(waitUntilGone({far}));
    AppSandbox::stop(*app);
}
