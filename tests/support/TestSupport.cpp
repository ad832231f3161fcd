#include "TestSupport.h"

#include "ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <filesystem>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace TestSupport {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore rights a test may have taken away so the tree can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink()) {
            ::chmod(it->path().c_str(), 0755);
        }
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string full = file(name);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    return full;
}

std::string TempDir::mkdir(const std::string& name) const {
    const std::string full = file(name);
    fs::create_directories(full);
    ::chmod(full.c_str(), 0755);
    return full;
}

WorkingFolder::WorkingFolder(const std::string& folder) : previous_(fs::current_path().string()) {
    fs::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

namespace {

// A private media folder, removed at exit by the process that made it (not
// by a forked child that exits through exit()).
class PrivateMediaFolder {
public:
    PrivateMediaFolder() : owner_(::getpid()) {}
    ~PrivateMediaFolder() {
        if (!path_.empty() && ::getpid() == owner_) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    const std::string& path() {
        if (path_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "tarvo-media-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                std::abort();
            }
            ::chmod(pattern.c_str(), 0755);
            path_ = pattern;
        }
        return path_;
    }

private:
    pid_t owner_;
    std::string path_;
};

}  // namespace

std::string sharedMediaFolder() {
    std::error_code ec;
    if (fs::is_directory(TARVO_TEST_MEDIA, ec)) {
        return TARVO_TEST_MEDIA;
    }
    static PrivateMediaFolder folder;
    return folder.path();
}

bool flipMiddleByte(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (!file || size <= 0) {
        return false;
    }
    char byte = 0;
    file.seekg(size / 2);
    file.read(&byte, 1);
    byte = static_cast<char>(~byte);
    file.seekp(size / 2);
    file.write(&byte, 1);
    file.flush();
    return static_cast<bool>(file);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool makeOld(const std::string& path) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool waitUntil(const std::function<bool()>& condition, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

namespace {
bool unprivilegedIds(uid_t* uid, gid_t* gid) {
    if (geteuid() != 0) {
        *uid = geteuid();
        *gid = getegid();
        return true;
    }
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) {
        return false;
    }
    *uid = nobody->pw_uid;
    *gid = nobody->pw_gid;
    return true;
}
}  // namespace

void giveToUnprivileged(const std::string& path) {
    uid_t uid;
    gid_t gid;
    if (geteuid() == 0 && unprivilegedIds(&uid, &gid)) {
        if (::chown(path.c_str(), uid, gid) != 0) {
            std::abort();
        }
    }
}

Unprivileged runUnprivileged(const std::function<bool()>& check) {
    uid_t uid;
    gid_t gid;
    if (!unprivilegedIds(&uid, &gid)) {
        return Unprivileged::Unavailable;
    }
    const pid_t child = fork();
    if (child < 0) {
        return Unprivileged::Unavailable;
    }
    if (child == 0) {
        if (geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
                _exit(3);
            }
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return Unprivileged::Failed;
    }
    if (WEXITSTATUS(status) == 3) {
        return Unprivileged::Unavailable;
    }
    return WEXITSTATUS(status) == 0 ? Unprivileged::Passed : Unprivileged::Failed;
}

}  // namespace TestSupport

namespace TestSupport {

int runInPrivateHome(char** argv, const char* variable, const char* prefix) {
    std::string home = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(home.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_CACHE_HOME", "/.cache"},      {"XDG_RUNTIME_DIR", "/run"},
        {"TMPDIR", "/tmp"},
    };
    for (const auto& folder : folders) {
        const std::string path = home + folder.second;
        std::error_code ignored;
        fs::create_directories(path, ignored);
        ::chmod(path.c_str(), 0700);
        ::setenv(folder.first, path.c_str(), 1);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("USER", "tester", 1);
    ::setenv(variable, home.c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv("/proc/self/exe", argv);
        std::perror("execv");
        std::_Exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    std::error_code ignored;
    fs::remove_all(home, ignored);
    if (waited && WIFSIGNALED(status)) {
        std::fprintf(stderr, "%s ended by signal %d\n", argv[0], WTERMSIG(status));
    }
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace TestSupport

namespace TestSupport {

OwnTestsRun runOwnTests(const std::string& filter,
                        const std::vector<std::pair<std::string, std::string>>& env,
                        int limitMs) {
    OwnTestsRun run;
    TempDir folder;
    const std::string log = folder.file("output");
    {
        ChildProcess child([&] {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) {
                return 126;
            }
            for (const auto& variable : env) {
                ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
            }
            const std::string filterArgument = "--gtest_filter=" + filter;
            char name[] = "own-tests";
            char* argv[] = {name, const_cast<char*>(filterArgument.c_str()), nullptr};
            ::execv("/proc/self/exe", argv);
            return 127;
        });
        run.ended = child.wait(limitMs);
        for (int code = 0; code < 256 && run.ended; ++code) {
            if (child.exitedWith(code)) {
                run.exitCode = code;
                break;
            }
        }
        if (!run.ended) {
            run.output = child.describe() + "\n";
        }
    }
    run.output += readFile(log);
    return run;
}

}  // namespace TestSupport
