// The program's per-run folder of temporary files: made once and noted,
// removed at the end, and swept at the next start only when the run that
// made it has ended.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AbandonedEntries.h"
#include "ChildProcess.h"
#include "ScopedEnv.h"
#include "TestSupport.h"
#include "TmpFile.h"
#include "runtemporaries.h"

namespace {

// A child process that makes its run folder with a timeline in it (as the
// conversion window makes one), writes the timeline's path to pipeOut, then
// lives until its input closes (alive) or ends at once (killed, without any
// clean-up). Killed and reaped, if it still runs, when the object goes.
std::unique_ptr<TestSupport::ChildProcess> childWithRunFolder(bool alive, int pipeOut[2],
                                                              int pipeIn[2]) {
    auto child = std::make_unique<TestSupport::ChildProcess>([&] {
        ::close(pipeOut[0]);
        ::close(pipeIn[1]);
        TarvoBased::CTmpFile made(RunTemporaries::folder().toStdString(), ".seix");
        const QByteArray path = QByteArray::fromStdString(made.GetFileName());
        QFile timeline(QFile::decodeName(path));
        timeline.open(QIODevice::WriteOnly);
        timeline.write("<SimpleEditTimeline/>");
        timeline.close();
        const QByteArray line = path + '\n';
        [[maybe_unused]] const ssize_t written =
            ::write(pipeOut[1], line.constData(), static_cast<size_t>(line.size()));
        ::close(pipeOut[1]);
        if (alive) {
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(pipeIn[0], &byte, 1);
        }
        return 0;
    });
    ::close(pipeOut[1]);
    ::close(pipeIn[0]);
    return child;
}

// One line from fd, waiting 30 s at most for each byte (the other children
// hold copies of the write ends, so no end of file comes); what came until
// then when the line did not.
QString readLine(int fd) {
    QByteArray text;
    char byte = 0;
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 30000) == 1 && ::read(fd, &byte, 1) == 1 && byte != '\n') {
        text.append(byte);
    }
    ::close(fd);
    return QFile::decodeName(text);
}

// What the start sweeps in the temporary folder (StaleOutputSweep).
int sweepTemporaryFolder() {
    return TarvoBased::removeAbandoned(QDir::tempPath().toStdString(), std::string());
}

}  // namespace

TEST(RunTemporaries, FolderIsMadeOnceAndRemovedAtTheEnd) {
    TestSupport::PrivateRunHome home;
    const std::string tmp = home.tmp();
    const QString folder = RunTemporaries::folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(QString::fromStdString(tmp) +
                                  QStringLiteral("/VideoConverter-run-")));
    EXPECT_EQ(folder, RunTemporaries::folder());
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                  QFile::WriteUser | QFile::ExeUser,
              QFileInfo(folder).permissions());
    // This run's own folder is never swept.
    EXPECT_EQ(0, sweepTemporaryFolder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    RunTemporaries::release();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Without a per-user state folder (its place taken by a file) the run's
// folder cannot be noted, and it is still removed at the end with what the
// run put in it; but a folder another program put at its name meanwhile
// (the run's own moved away) is left as it is, with all it holds.
TEST(RunTemporaries, WithoutARecordTheEndRemovesOnlyTheFolderMade) {
    TestSupport::PrivateRunHome home;
    const std::string blocked = home.folder("state") + "/file";
    {
        QFile file(QString::fromStdString(blocked));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TestSupport::ScopedEnv noState("XDG_DATA_HOME", blocked.c_str());
    const struct {
        const char* name;
        bool moved;  // the run's folder moved away and another put at its name
    } cases[] = {{"the run's folder", false}, {"another's folder at its name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = RunTemporaries::folder();
        ASSERT_FALSE(folder.isEmpty());
        {
            QFile timeline(folder + QStringLiteral("/a.tmp.seix"));
            ASSERT_TRUE(timeline.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
        const QString away = folder + QStringLiteral("-away");
        if (c.moved) {
            ASSERT_TRUE(QDir().rename(folder, away));
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile others(folder + QStringLiteral("/notes.txt"));
            ASSERT_TRUE(others.open(QIODevice::WriteOnly));
        }
        RunTemporaries::release();
        if (c.moved) {
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
            EXPECT_TRUE(QDir(away).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << "the run's own files stay";
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
    }
}

TEST(RunTemporaries, OnlyFoldersOfEndedRunsAreSwept) {
    TestSupport::PrivateRunHome home;
    const QString base = QString::fromStdString(home.tmp());

    int liveOut[2], liveIn[2], deadOut[2], deadIn[2];
    ASSERT_EQ(0, ::pipe(liveOut));
    ASSERT_EQ(0, ::pipe(liveIn));
    ASSERT_EQ(0, ::pipe(deadOut));
    ASSERT_EQ(0, ::pipe(deadIn));
    const auto live = childWithRunFolder(true, liveOut, liveIn);
    const auto dead = childWithRunFolder(false, deadOut, deadIn);
    const QString liveTimeline = readLine(liveOut[0]);
    const QString deadTimeline = readLine(deadOut[0]);
    const QString liveFolder = QFileInfo(liveTimeline).absolutePath();
    const QString deadFolder = QFileInfo(deadTimeline).absolutePath();
    ASSERT_TRUE(dead->wait(30000)) << "the ended run " << dead->describe();
    ASSERT_TRUE(QFileInfo::exists(deadTimeline));
    // Not of a run: kept whatever its name says, also with the very
    // contents of a run's folder.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/VideoConverter-run-nolock")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/other")));
    const QString lookAlike = base + QStringLiteral("/VideoConverter-run-l0ck3d");
    ASSERT_TRUE(QDir().mkpath(lookAlike));
    for (const char* name : {"/.lock", "/abc.tmp.seix"}) {
        QFile file(lookAlike + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    EXPECT_EQ(1, sweepTemporaryFolder());
    EXPECT_FALSE(QFileInfo::exists(deadFolder));
    EXPECT_TRUE(QFileInfo::exists(liveTimeline));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/VideoConverter-run-nolock")));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/other")));
    EXPECT_TRUE(QFileInfo::exists(lookAlike + QStringLiteral("/abc.tmp.seix")));

    // Once the live run has ended too, its folder goes as well.
    ::close(liveIn[1]);
    ASSERT_TRUE(live->wait(30000)) << "the live run " << live->describe();
    EXPECT_EQ(1, sweepTemporaryFolder());
    EXPECT_FALSE(QFileInfo::exists(liveFolder));
    ::close(deadIn[1]);
}

// A killed run's folder into which another program put a file: the run's
// own timeline goes, the folder stays with that file, and the sweep says
// what it left.
TEST(RunTemporaries, AFolderHoldingAnothersFileStaysWithIt) {
    TestSupport::PrivateRunHome home;
    int out[2], in[2];
    ASSERT_EQ(0, ::pipe(out));
    ASSERT_EQ(0, ::pipe(in));
    const auto dead = childWithRunFolder(false, out, in);
    const QString timeline = readLine(out[0]);
    ASSERT_TRUE(dead->wait(30000)) << "the ended run " << dead->describe();
    const QString folder = QFileInfo(timeline).absolutePath();
    const QString others = folder + QStringLiteral("/notes.txt");
    {
        QFile file(others);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("another's");
    }

    std::vector<std::string> left;
    EXPECT_EQ(0, TarvoBased::removeAbandoned(home.tmp(), std::string(), nullptr, nullptr,
                                             [&](const TarvoBased::LeftWork& told) {
                                                 left.push_back(told.path);
                                             }));
    EXPECT_FALSE(QFileInfo::exists(timeline));
    EXPECT_TRUE(QFileInfo::exists(others));
    EXPECT_EQ(left, std::vector<std::string>{folder.toStdString()});
    ::close(in[1]);
}
