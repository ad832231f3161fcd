/*
 * Stands in front of the C library's file calls: each wrapper first passes its path to
 * holdWhileBlocked and then hands the call on to the real function, found with dlsym. What to
 * block comes from the environment as the library loads, or from the tarvo_test_ calls, and both
 * fill the same static buffers and atomic state. A call whose path matches is logged once and then
 * polls until the state is no longer 1. Logging and the look for the release file use raw system
 * calls, since the wrapped functions could wait on themselves.
 */
#define _GNU_SOURCE
#include "BlockedPath.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Keeps the wrappers visible to the dynamic linker even if the library is built with hidden
// visibility; a hidden wrapper would not take the place of the C library's function.
#define EXPORT __attribute__((visibility("default")))

// Fixed buffers, so blocking allocates nothing. They are plain memory: only the two state
// variables below are atomic, which is why the buffers are filled before g_state becomes 1.
static char g_path[4096];
static char g_release[4096];
static char g_log[4096];
// 0: nothing blocked; 1: g_path blocked; 2: released.
static int g_state;
// Only the calls that open a file wait.
static int g_opensOnly;

// A null source becomes the empty string, which the rest of the code reads as "no release file" or
// "no log". strncpy writes no terminator when the source fills the space, hence the explicit one;
// longer paths are cut to 4095 bytes.
static void copy(char* to, const char* from) {
    if (from == NULL) {
        to[0] = '\0';
        return;
    }
    strncpy(to, from, 4095);
    to[4095] = '\0';
}

// Runs when the library is loaded, before the program's main. A path that is unset or not absolute
// leaves the state at 0, so every call goes through until a test blocks one itself.
__attribute__((constructor)) static void readEnvironment(void) {
    const char* path = getenv("TARVO_TEST_BLOCKED_PATH");
    if (path != NULL && path[0] == '/') {
        copy(g_path, path);
        copy(g_release, getenv("TARVO_TEST_BLOCKED_RELEASE"));
        copy(g_log, getenv("TARVO_TEST_BLOCKED_LOG"));
        __atomic_store_n(&g_state, 1, __ATOMIC_SEQ_CST);
    }
}

EXPORT void tarvo_test_block_path(const char* path, const char* log) {
    copy(g_path, path);
    copy(g_log, log);
    // Forgets a release file named by the environment, so that a block set from code ends only
    // through tarvo_test_release.
    g_release[0] = '\0';
    __atomic_store_n(&g_opensOnly, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_state, 1, __ATOMIC_SEQ_CST);
}

EXPORT void tarvo_test_block_opens(const char* path, const char* log) {
    tarvo_test_block_path(path, log);
    __atomic_store_n(&g_opensOnly, 1, __ATOMIC_SEQ_CST);
}

EXPORT void tarvo_test_release(void) {
    __atomic_store_n(&g_state, 2, __ATOMIC_SEQ_CST);
}

// Straight to the kernel: these must not come back in here.
static int released(void) {
    // True for state 0 as well as 2: with nothing blocked yet, the wrappers take this short way
    // out and never look at the paths.
    if (__atomic_load_n(&g_state, __ATOMIC_SEQ_CST) != 1) {
        return 1;
    }
    if (g_release[0] != '\0' && syscall(SYS_faccessat, AT_FDCWD, g_release, F_OK) == 0) {
        // Remembers the release, so removing the file afterwards does not block calls again, and
        // later calls are spared the lookup.
        __atomic_store_n(&g_state, 2, __ATOMIC_SEQ_CST);
        return 1;
    }
    return 0;
}

static void tell(const char* call, const char* path) {
    if (g_log[0] == '\0') {
        return;
    }
    // Opened anew for each line and with O_APPEND, so lines from several threads or processes go
    // to the end of the file instead of over each other.
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, g_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                                0600);
    if (fd < 0) {
        return;
    }
    char line[8300];
    // snprintf returns the length the full line would have had, so the write below is capped at
    // what the buffer really holds, without the terminator.
    const int n = snprintf(line, sizeof line, "%s %s\n", call, path);
    if (n > 0) {
        (void)!syscall(SYS_write, fd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
    }
    syscall(SYS_close, fd);
}

// Waits while path lies at or below the blocked path.
static void holdWhileBlocked(const char* call, const char* path) {
    if (path == NULL || released()) {
        return;
    }
    // Goes by the wrapper's name: the prefix "open" takes in open, open64, openat and openat64,
    // and "fopen" takes in fopen64. opendir shares the prefix but opens no file, so it is taken
    // out.
    const int opens = (strncmp(call, "open", 4) == 0 && strcmp(call, "opendir") != 0) ||
                      strncmp(call, "fopen", 5) == 0;
    if (__atomic_load_n(&g_opensOnly, __ATOMIC_SEQ_CST) && !opens) {
        return;
    }
    const size_t length = strlen(g_path);
    // The character after the prefix decides: with "/mnt/share" blocked, "/mnt/share" and
    // "/mnt/share/a" wait, but "/mnt/shared" does not. The path is compared as the caller wrote
    // it.
    if (strncmp(path, g_path, length) != 0 || (path[length] != '\0' && path[length] != '/')) {
        return;
    }
    // Told before the wait starts, so a test can watch the log to learn that a call is now stuck.
    tell(call, path);
    // 20 ms between looks. A signal that ends the sleep early only brings the next look forward.
    const struct timespec pause = {0, 20 * 1000 * 1000};
    while (!released()) {
        nanosleep(&pause, NULL);
    }
}

// The C library's own call, looked up once.
#define REAL(name)                                                      \
    ({                                                                  \
        static __typeof__(&name) real;                                  \
        if (real == NULL) {                                             \
            real = (__typeof__(&name))dlsym(RTLD_NEXT, #name);          \
        }                                                               \
        real;                                                           \
    })

EXPORT int stat(const char* path, struct stat* info) {
    holdWhileBlocked("stat", path);
    return REAL(stat)(path, info);
}
EXPORT int lstat(const char* path, struct stat* info) {
    holdWhileBlocked("lstat", path);
    return REAL(lstat)(path, info);
}
EXPORT int stat64(const char* path, struct stat64* info) {
    holdWhileBlocked("stat64", path);
    return REAL(stat64)(path, info);
}
EXPORT int lstat64(const char* path, struct stat64* info) {
    holdWhileBlocked("lstat64", path);
    return REAL(lstat64)(path, info);
}
EXPORT int fstatat(int folder, const char* path, struct stat* info, int flags) {
    holdWhileBlocked("fstatat", path);
    return REAL(fstatat)(folder, path, info, flags);
}
EXPORT int fstatat64(int folder, const char* path, struct stat64* info, int flags) {
    holdWhileBlocked("fstatat64", path);
    return REAL(fstatat64)(folder, path, info, flags);
}
EXPORT int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* info) {
    holdWhileBlocked("statx", path);
    return REAL(statx)(folder, path, flags, mask, info);
}

// The mode argument of the opening calls, when the flags say there is one.
#define MODE_OF(flags, last)                                 \
    mode_t mode = 0;                                         \
    if (((flags) & (O_CREAT | __O_TMPFILE)) != 0) {          \
        va_list more;                                        \
        va_start(more, last);                                \
        mode = (mode_t)va_arg(more, int);                    \
        va_end(more);                                        \
    }

EXPORT int open(const char* path, int flags, ...) {
    // Reads the mode before any waiting. Without a creating flag the caller passed none, so va_arg
    // is not touched and 0 is handed on, which open then ignores.
    MODE_OF(flags, flags);
    holdWhileBlocked("open", path);
    return REAL(open)(path, flags, mode);
}
EXPORT int open64(const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    holdWhileBlocked("open64", path);
    return REAL(open64)(path, flags, mode);
}
EXPORT int openat(int folder, const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    holdWhileBlocked("openat", path);
    return REAL(openat)(folder, path, flags, mode);
}
EXPORT int openat64(int folder, const char* path, int flags, ...) {
    MODE_OF(flags, flags);
    holdWhileBlocked("openat64", path);
    return REAL(openat64)(folder, path, flags, mode);
}
// The entry point glibc's fortified headers use for an open without a mode argument. It is logged
// as plain "open", which also makes it count as an opening call.
EXPORT int __open_2(const char* path, int flags) {
    holdWhileBlocked("open", path);
    return REAL(__open_2)(path, flags);
}
EXPORT int __open64_2(const char* path, int flags) {
    holdWhileBlocked("open64", path);
    return REAL(__open64_2)(path, flags);
}
EXPORT FILE* fopen(const char* path, const char* how) {
    holdWhileBlocked("fopen", path);
    return REAL(fopen)(path, how);
}
EXPORT FILE* fopen64(const char* path, const char* how) {
    holdWhileBlocked("fopen64", path);
    return REAL(fopen64)(path, how);
}
EXPORT DIR* opendir(const char* path) {
    holdWhileBlocked("opendir", path);
    return REAL(opendir)(path);
}
EXPORT int access(const char* path, int how) {
    holdWhileBlocked("access", path);
    return REAL(access)(path, how);
}
EXPORT int faccessat(int folder, const char* path, int how, int flags) {
    holdWhileBlocked("faccessat", path);
    return REAL(faccessat)(folder, path, how, flags);
}
EXPORT char* realpath(const char* path, char* resolved) {
    holdWhileBlocked("realpath", path);
    return REAL(realpath)(path, resolved);
}
EXPORT ssize_t readlink(const char* path, char* text, size_t size) {
    holdWhileBlocked("readlink", path);
    return REAL(readlink)(path, text, size);
}
EXPORT int mkdir(const char* path, mode_t mode) {
    holdWhileBlocked("mkdir", path);
    return REAL(mkdir)(path, mode);
}
EXPORT int rmdir(const char* path) {
    holdWhileBlocked("rmdir", path);
    return REAL(rmdir)(path);
}
EXPORT int unlink(const char* path) {
    holdWhileBlocked("unlink", path);
    return REAL(unlink)(path);
}
EXPORT int unlinkat(int folder, const char* path, int flags) {
    holdWhileBlocked("unlinkat", path);
    return REAL(unlinkat)(folder, path, flags);
}
EXPORT int rename(const char* from, const char* to) {
    // Both names are checked, as either may lie below the blocked path. If both do, only the first
    // waits and is logged: by the time it returns the block is released, and the second check
    // passes at once.
    holdWhileBlocked("rename", from);
    holdWhileBlocked("rename", to);
    return REAL(rename)(from, to);
}
EXPORT int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    holdWhileBlocked("renameat", from);
    holdWhileBlocked("renameat", to);
    return REAL(renameat)(fromFolder, from, toFolder, to);
}
EXPORT int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                     unsigned int flags) {
    holdWhileBlocked("renameat2", from);
    holdWhileBlocked("renameat2", to);
    return REAL(renameat2)(fromFolder, from, toFolder, to, flags);
}
