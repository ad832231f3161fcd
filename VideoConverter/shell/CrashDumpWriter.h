// The text crash report "crash.dmp", written from inside a signal handler.
// Everything here is async-signal-safe: no allocation, no locks, no stdio;
// only open/read/write/close and the backtrace calls primed beforehand.
#pragma once

#include <csignal>

namespace CrashDumpWriter {

// Loads what the first backtrace would otherwise load lazily (it may
// allocate); call once before any handler can run.
void prime();

// Writes the report for signal sig to fd: signal, code, fault address,
// instruction pointer, process and thread ids, time, program, backtrace and
// the loaded modules (/proc/self/maps).
void writeReport(int fd, int sig, const siginfo_t* info, const void* context, const char* program);

// Writes text (zero-terminated) to fd, retrying short writes.
void writeText(int fd, const char* text);

}  // namespace CrashDumpWriter
