// The program's per-run folder of temporary files: made once with its lock,
// removed at the end, and swept at the next start only when the run that
// made it has ended.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "runtemporaries.h"

namespace {

// A child process that makes its run folder with a timeline in it, notes
// outputs as folders it writes to, writes the folder's path to pipeOut,
// then lives until its input closes (alive) or ends at once (killed,
// without any clean-up). Killed and reaped, if it still runs, when the
// object goes.
std::unique_ptr<TestSupport::ChildProcess> childWithRunFolder(bool alive, int pipeOut[2],
                                                              int pipeIn[2],
                                                              const QStringList& outputs = {}) {
    auto child = std::make_unique<TestSupport::ChildProcess>([&] {
        ::close(pipeOut[0]);
        ::close(pipeIn[1]);
        const QByteArray folder = QFile::encodeName(RunTemporaries::folder());
        QFile timeline(RunTemporaries::folder() + QStringLiteral("/abc.tmp.seix"));
        timeline.open(QIODevice::WriteOnly);
        timeline.write("<SimpleEditTimeline/>");
        timeline.close();
        for (const QString& output : outputs) {
            RunTemporaries::noteOutputFolder(output);
        }
        const QByteArray line = folder + '\n';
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

// Points TMPDIR at a folder for one case and puts it back afterwards.
class TempFolderScope {
public:
    explicit TempFolderScope(const std::string& folder)
        : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QByteArray::fromStdString(folder));
    }
    ~TempFolderScope() {
        if (m_had) {
            qputenv("TMPDIR", m_old);
        } else {
            qunsetenv("TMPDIR");
        }
    }

private:
    bool m_had;
    QByteArray m_old;
};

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

}  // namespace

TEST(RunTemporaries, FolderIsMadeOnceAndRemovedAtTheEnd) {
    TestSupport::TempDir tmp;
    TempFolderScope scope(tmp.path());
    const QString folder = RunTemporaries::folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(QString::fromStdString(tmp.path()) +
                                  QStringLiteral("/VideoConverter-run-")));
    EXPECT_EQ(folder, RunTemporaries::folder());
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                  QFile::WriteUser | QFile::ExeUser,
              QFileInfo(folder).permissions());
    // This run's own folder is never swept.
    EXPECT_EQ(0, RunTemporaries::sweepStaleRunFolders());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    RunTemporaries::release();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(RunTemporaries, OnlyFoldersOfEndedRunsAreSwept) {
    TestSupport::TempDir tmp;
    const QString base = QString::fromStdString(tmp.path());
    TempFolderScope scope(tmp.path());

    int liveOut[2], liveIn[2], deadOut[2], deadIn[2];
    ASSERT_EQ(0, ::pipe(liveOut));
    ASSERT_EQ(0, ::pipe(liveIn));
    ASSERT_EQ(0, ::pipe(deadOut));
    ASSERT_EQ(0, ::pipe(deadIn));
    const auto live = childWithRunFolder(true, liveOut, liveIn);
    const auto dead = childWithRunFolder(false, deadOut, deadIn);
    const QString liveFolder = readLine(liveOut[0]);
    const QString deadFolder = readLine(deadOut[0]);
    ASSERT_TRUE(dead->wait(30000)) << "the ended run " << dead->describe();
    ASSERT_TRUE(QFileInfo::exists(deadFolder + QStringLiteral("/abc.tmp.seix")));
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

    EXPECT_EQ(1, RunTemporaries::sweepStaleRunFolders());
    EXPECT_FALSE(QFileInfo::exists(deadFolder));
    EXPECT_TRUE(QFileInfo::exists(liveFolder + QStringLiteral("/abc.tmp.seix")));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/VideoConverter-run-nolock")));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/other")));
    EXPECT_TRUE(QFileInfo::exists(lookAlike + QStringLiteral("/abc.tmp.seix")));

    // Once the live run has ended too, its folder goes as well.
    ::close(liveIn[1]);
    ASSERT_TRUE(live->wait(30000)) << "the live run " << live->describe();
    EXPECT_EQ(1, RunTemporaries::sweepStaleRunFolders(base));
    EXPECT_FALSE(QFileInfo::exists(liveFolder));
    ::close(deadIn[1]);
}

// The output folders a killed run noted are handed on when its folder is
// swept (each once, a name with a line end whole), those of a run that
// still goes on are not.
TEST(RunTemporaries, OutputFoldersOfEndedRunsAreHandedOn) {
    TestSupport::TempDir tmp;
    TempFolderScope scope(tmp.path());
    const QString first = QStringLiteral("/videos/first");
    const QString lined = QStringLiteral("/videos/two\nlines");
    const QString living = QStringLiteral("/videos/of the living run");
    int liveOut[2], liveIn[2], deadOut[2], deadIn[2];
    ASSERT_EQ(0, ::pipe(liveOut));
    ASSERT_EQ(0, ::pipe(liveIn));
    ASSERT_EQ(0, ::pipe(deadOut));
    ASSERT_EQ(0, ::pipe(deadIn));
    const auto live = childWithRunFolder(true, liveOut, liveIn, {living});
    const auto dead = childWithRunFolder(false, deadOut, deadIn, {first, lined, first});
    readLine(liveOut[0]);
    readLine(deadOut[0]);
    ASSERT_TRUE(dead->wait(30000)) << "the ended run " << dead->describe();

    EXPECT_EQ(1, RunTemporaries::sweepStaleRunFolders());
    EXPECT_EQ(RunTemporaries::endedRunOutputFolders(), (QStringList{first, lined}));
    ::close(liveIn[1]);
    ::close(deadIn[1]);
}
