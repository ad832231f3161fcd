/*
 * Runs a FUSE daemon as a child process and keeps its pid and the mount's state in step. The
 * constructor makes the image, forks the daemon and polls until the mount shows up or the daemon
 * ends; a failure leaves a reason in unavailable_. Stopping, resuming and releasing share one
 * mutex, as a watchdog thread may release the mount while the test's own thread is blocked on it.
 */
#include "FatFuseMount.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "TestPicture.h"

namespace TestSupport {
namespace {

using TestPicture::shellQuoted;

constexpr int kMountLimitMs = 20000;

// The braces group the command, so that the redirection covers every part of an "a && b" list, not
// just the last.
bool succeeds(const std::string& command) {
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// A line of /proc/mounts reads "device folder type options". The space after the folder keeps
// /t/fat from matching /t/fat2, and "fuse" without a closing space also takes types such as
// fuse.fusefat.
bool isMountedAt(const std::string& folder) {
    return readFile("/proc/mounts").find(" " + folder + " fuse") != std::string::npos;
}

// fusefat in the foreground on image and folder, as a child that dies with
// this process; its pid, -1 when it could not be started.
pid_t startDaemon(const std::string& image, const std::string& folder) {
    const pid_t pid = ::fork();
    // Both the parent (child's pid) and a failed fork (-1) leave here; only the child goes on.
    if (pid != 0) {
        return pid;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = ::open("/dev/null", O_RDWR);
    ::dup2(quiet, STDIN_FILENO);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execlp("fusefat", "fusefat", "-f", "-o", "rw+", image.c_str(), folder.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
}

}  // namespace

FatFuseMount::FatFuseMount(int megabytes) : folder_(dir_.mkdir("fat")) {
    const std::string image = dir_.file("fat.img");
    if (!succeeds("command -v fusefat && command -v mkfs.fat")) {
        unavailable_ = "fusefat or mkfs.fat is not installed";
        return;
    }
    if (!succeeds("truncate -s " + std::to_string(megabytes) + "M " + shellQuoted(image) +
                  " && mkfs.fat -F 32 " + shellQuoted(image))) {
        unavailable_ = "no FAT image could be made";
        return;
    }
    daemon_ = startDaemon(image, folder_);
    if (daemon_ < 0) {
        unavailable_ = "fusefat could not be started";
        return;
    }
    (void)waitUntil(
        [&] {
            // WNOHANG gives 0 while the daemon runs. Once it has ended, this call reaps it, and
            // its pid must not be signalled again as the system may reuse it.
            if (::waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
                daemon_ = -1;  // it ended: it could not mount
            }
            return daemon_ < 0 || isMountedAt(folder_);
        },
        kMountLimitMs);
    // Checked afresh, as the wait may also have run out with the daemon alive but nothing mounted;
    // release() then kills it.
    mounted_ = daemon_ > 0 && isMountedAt(folder_);
    if (!mounted_) {
        unavailable_ = "fusefat cannot mount here (no /dev/fuse, or FUSE mounts are not allowed)";
        release();
    }
}

FatFuseMount::~FatFuseMount() {
    release();
}

void FatFuseMount::stopAnswering() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The guard matters: kill() with pid -1 would signal every process this one may signal.
    if (daemon_ > 0) {
        ::kill(daemon_, SIGSTOP);
    }
}

void FatFuseMount::answerAgain() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (daemon_ > 0) {
        ::kill(daemon_, SIGCONT);
    }
}

void FatFuseMount::release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (daemon_ > 0) {
        // Killed, also while stopped: the mount's connection ends with it,
        // and every call waiting on it fails.
        ::kill(daemon_, SIGKILL);
        ::waitpid(daemon_, nullptr, 0);
        daemon_ = -1;
    }
    // Apart from the daemon's check, since the mount entry can outlast its daemon.
    if (mounted_) {
        if (::umount2(folder_.c_str(), MNT_DETACH) != 0) {
            // Plain umount2 needs privileges; fusermount is the helper that lets an ordinary user
            // detach a FUSE mount.
            succeeds("fusermount -uz " + shellQuoted(folder_));
        }
        mounted_ = false;
    }
}

int fuseWaiters(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    // A process that has already ended gives 0 too.
    if (folder == nullptr) {
        return 0;
    }
    int waiting = 0;
    while (const dirent* task = ::readdir(folder)) {
        const std::string wchan = readFile(tasks + "/" + task->d_name + "/wchan");
        if (wchan.find("request_wait_answer") != std::string::npos ||
            wchan.find("fuse") != std::string::npos) {
            ++waiting;
        }
    }
    ::closedir(folder);
    return waiting;
}

// The thread keeps a reference to mount, so mount must outlive this object.
ReleaseAfter::ReleaseAfter(FatFuseMount& mount, int limitSeconds)
    : thread_([this, &mount, limitSeconds] {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
          while (!done_ && std::chrono::steady_clock::now() < end) {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          if (!done_) {
              // Set before the release, so that a test thread freed by it already finds fired()
              // true.
              fired_ = true;
              mount.release();
          }
      }) {}

ReleaseAfter::~ReleaseAfter() {
    // The thread looks at done_ every 50 ms, so the join is short unless a release is under way.
    done_ = true;
    thread_.join();
}

}  // namespace TestSupport
