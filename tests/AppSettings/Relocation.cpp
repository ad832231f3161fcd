/*
 * Re-runs the current test case in a child process started from a copy of the executable, with
 * folders of its own. The parent copies the binary, creates the folders, forks and waits for the
 * exit status. The child gets a marker variable holding the sandbox path, which both tells the two
 * processes apart and lets sandboxPath build paths into that folder.
 */
#include "Relocation.h"

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace fs = std::filesystem;

namespace {

const char kChildMarker[] = "TARVO_RELOCATED_SANDBOX";
const char* const kSandboxFolders[] = {"home", "data", "config", "runtime", "tmp"};

}  // namespace

namespace Relocation {

bool inChild() {
    return qEnvironmentVariableIsSet(kChildMarker);
}

int runCurrentTest(const std::string& sandbox) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    // The link gives the real path of the running binary whatever argv[0] holds.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = fs::path(sandbox) / "app" / self.filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(self, copy, fs::copy_options::overwrite_existing);
    for (const char* folder : kSandboxFolders) {
        fs::create_directories(fs::path(sandbox) / folder);
    }
    ::chmod((fs::path(sandbox) / "runtime").c_str(), 0700);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kChildMarker, sandbox.c_str(), 1);
        ::setenv("HOME", (sandbox + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (sandbox + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (sandbox + "/config").c_str(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("XDG_RUNTIME_DIR", (sandbox + "/runtime").c_str(), 1);
        ::setenv("TMPDIR", (sandbox + "/tmp").c_str(), 1);
        ::setenv("USER", "tester", 1);
        const std::string program = copy.string();
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                              nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    // A failed fork or wait and death by a signal all give -1, while a failed execv comes back as
    // 127, a normal exit.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

QString appDir() {
    return QCoreApplication::applicationDirPath();
}

QString sandboxPath(const QString& name) {
    return QString::fromLocal8Bit(qgetenv(kChildMarker)) + QLatin1Char('/') + name;
}

void ensureApplication() {
    // QApplication keeps referring to argc and argv for its whole life, so they are static rather
    // than locals.
    static int argc = 1;
    static char name[] = "relocated";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QApplication(argc, argv);
    }
}

}  // namespace Relocation
