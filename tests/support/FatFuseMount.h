// A FAT image made at test time (mkfs.fat) and mounted through FUSE
// (fusefat) on a folder of its own, its daemon a child of the test's
// process (in the foreground, killed should the test's process die).
// stopAnswering() stops the daemon (SIGSTOP), as a network share that is
// gone stops answering: every call on the mount then waits in the kernel,
// where only a fatal signal ends it. release() (and the end of the object,
// whatever happened) kills the daemon and unmounts the folder lazily, so
// that every call still waiting on it fails at once and nothing of the
// mount outlives the test. Where fusefat, mkfs.fat or FUSE is missing,
// unavailable() says why, for the test to skip with.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace TestSupport {

class FatFuseMount {
public:
    explicit FatFuseMount(int megabytes = 64);
    ~FatFuseMount();
    FatFuseMount(const FatFuseMount&) = delete;
    FatFuseMount& operator=(const FatFuseMount&) = delete;

    // "" when the image was made and mounted; else why it was not.
    const std::string& unavailable() const { return unavailable_; }
    const std::string& folder() const { return folder_; }

    // The daemon stops answering (SIGSTOP); answerAgain undoes it.
    void stopAnswering();
    void answerAgain();
    // Kills the daemon and unmounts the folder lazily; again does nothing.
    // Any thread (a watchdog's, while the test's thread waits on the mount).
    void release();

private:
    std::mutex mutex_;
    TempDir dir_;
    std::string folder_;
    pid_t daemon_ = -1;
    bool mounted_ = false;
    std::string unavailable_;
};

// How many threads of the process pid wait in the kernel for a FUSE
// mount's answer.
int fuseWaiters(pid_t pid);

// Releases mount once limitSeconds have passed, unless it ends before: a
// test whose own thread waits on the stopped mount (the window's thread,
// frozen) fails instead of hanging. fired() tells whether it had to.
class ReleaseAfter {
public:
    ReleaseAfter(FatFuseMount& mount, int limitSeconds);
    ~ReleaseAfter();
    ReleaseAfter(const ReleaseAfter&) = delete;
    ReleaseAfter& operator=(const ReleaseAfter&) = delete;

    bool fired() const { return fired_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace TestSupport
