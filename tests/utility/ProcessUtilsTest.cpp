#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "TestSupport.h"
#include "processutils.h"

namespace {

std::string ownExecutableName() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return std::string();
    }
    const std::string full(path, static_cast<size_t>(length));
    return full.substr(full.rfind('/') + 1);
}

std::string flipCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

TEST(ProcessUtils, WindowsVersionTestsAnswerFalse) {
    EXPECT_FALSE(isWindowsXP());
    EXPECT_FALSE(isWindowsVista());
    EXPECT_FALSE(isWindows7());
    EXPECT_FALSE(isWindows8OrLater());
}

TEST(ProcessUtils, OwnExecutableRunsButOnlyUnderItsExactName) {
    const std::string own = ownExecutableName();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(isProcessRunning(QString::fromStdString(own)));
    EXPECT_FALSE(isProcessRunning(QString::fromStdString(flipCase(own))));
    EXPECT_FALSE(isProcessRunning(QString::fromStdString(own.substr(0, own.size() - 1))));
    EXPECT_FALSE(isProcessRunning(QString::fromStdString("/proc/self/" + own)));
    EXPECT_FALSE(isProcessRunning(QString()));
}

// A program with a long name of its own, started and stopped by the test.
TEST(ProcessUtils, SeesAStartedProgramUntilItEnds) {
    TestSupport::TempDir dir;
    const std::string name = "tarvo-probe-program-" + std::to_string(::getpid());
    const std::string program = dir.file(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), QString::fromStdString(program)));
    ::chmod(program.c_str(), 0755);
    const QString qname = QString::fromStdString(name);
    EXPECT_FALSE(isProcessRunning(qname));

    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // The child takes its name when it runs the program (a busy machine
    // may take a while).
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        seen = isProcessRunning(qname);
        if (!seen) {
            ::usleep(10 * 1000);
        }
    }
    EXPECT_TRUE(seen);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(isProcessRunning(qname));
}
