// The crash reporter: "baseInfo.xml" at set-up, "crash.dmp" when the process
// crashes, one set-up per process.
#include <csignal>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "CrashReportor.h"
#include "TestSupport.h"

namespace {

// Sets the reporter up for first (then, without effect, for second) and
// dies of a segmentation fault.
[[noreturn]] void crashAfterSetup(const std::string& first, const std::string& second) {
    // Static because QCoreApplication keeps references to argc and argv, which must stay valid as
    // long as it exists.
    static int argc = 1;
    static char name[] = "crash_child";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CreateCrashReport(QString::fromStdString(first));
    CreateCrashReport(QString::fromStdString(second));
    // Volatile keeps the compiler from dropping the write through the null pointer, which is what
    // raises SIGSEGV.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    // Keeps the promise not to return. Were the write to pass without a fault, the child would die
    // of SIGABRT and the check for SIGSEGV would fail.
    std::abort();
}

[[noreturn]] void abortAfterSetup(const std::string& folder) {
    static int argc = 1;
    static char name[] = "abort_child";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CreateCrashReport(QString::fromStdString(folder));
    std::abort();
}

}  // namespace

TEST(CrashReport, CrashLeavesDumpAndSystemDescriptionInTheFirstFolder) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    // The parent makes the folders and reads them after the child has died. In the "fast" style
    // the child is forked here and goes straight on, so both use the same paths.
    TestSupport::TempDir first;
    TestSupport::TempDir second;
    // The signal itself has to end the child: a reporter that wrote its dump and then called exit
    // would fail here. The empty pattern accepts whatever is printed to stderr.
    EXPECT_EXIT(crashAfterSetup(first.path(), second.path()), ::testing::KilledBySignal(SIGSEGV),
                "");
    const std::string dump = TestSupport::readFile(first.file("crash.dmp"));
    EXPECT_NE(std::string::npos, dump.find("signal: 11 (SIGSEGV)\n")) << dump;
    // The address is that of the null pointer written through.
    EXPECT_NE(std::string::npos, dump.find("fault address: 0x0000000000000000\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("\nbacktrace:\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("shell_tests(")) << dump;
    EXPECT_NE(std::string::npos, dump.find("\nmodules:\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("libAppShell.so")) << dump;
    const std::string info = TestSupport::readFile(first.file("baseInfo.xml"));
    EXPECT_NE(std::string::npos, info.find("<SystemInfo>")) << info;
    EXPECT_NE(std::string::npos, info.find("<Win32_OperatingSystem>")) << info;
    EXPECT_NE(std::string::npos, info.find("<Win32_Processor>")) << info;
    // Neither file may appear in the second folder, as the first set-up stays in force.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(second.file("crash.dmp"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(second.file("baseInfo.xml"))));
}

TEST(CrashReport, AbortIsReportedToo) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    TestSupport::TempDir folder;
    const std::string path = folder.path();
    EXPECT_EXIT(abortAfterSetup(path), ::testing::KilledBySignal(SIGABRT), "");
    const std::string dump = TestSupport::readFile(folder.file("crash.dmp"));
    EXPECT_NE(std::string::npos, dump.find("signal: 6 (SIGABRT)\n")) << dump;
}
