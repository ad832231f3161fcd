// A library that stands in for the C library's file calls (preloaded into a
// program with LD_PRELOAD, or linked into a test before the C library) and
// makes every call on one path, or on anything below it, wait as a call on
// a network share that no longer answers does, until it is released.
//
// In a program started with it preloaded, the environment says what to
// block when the program starts: TARVO_TEST_BLOCKED_PATH (a full path),
// TARVO_TEST_BLOCKED_RELEASE (a file whose coming into being releases the
// calls) and TARVO_TEST_BLOCKED_LOG (a file that gets one line,
// "<call> <path>", for each call that started to wait). A test that links
// it says so with the calls below.
//
// The calls: stat, lstat, fstatat, statx, open, openat, fopen, opendir,
// access, faccessat, realpath, readlink, mkdir, rmdir, unlink, unlinkat,
// rename, renameat and renameat2 (the 64-bit forms too).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// From now on, calls on path (or below it) wait until tarvo_test_release();
// each that starts to wait is told in log (a file; null: nowhere).
void tarvo_test_block_path(const char* path, const char* log);
// The same for the calls that open a file (open, openat, fopen, their
// 64-bit forms) alone: every other call on path goes through.
void tarvo_test_block_opens(const char* path, const char* log);
// Lets every waiting and later call through.
void tarvo_test_release(void);

#ifdef __cplusplus
}
#endif
