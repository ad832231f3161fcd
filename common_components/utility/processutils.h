// Questions about the running system: the Windows version tests (always
// false here) and whether a program runs. Any thread; no state.
#pragma once

#include <QString>

bool isWindowsXP();
bool isWindowsVista();
bool isWindows7();
bool isWindows8OrLater();

// Whether a process runs whose executable file name (without folder) is
// exactly executableName, letter case included. Processes whose executable
// the caller may not inspect (other users' processes, for an unprivileged
// caller) are not seen. False, with a debug-log line, when the process list
// cannot be read.
bool isProcessRunning(QString executableName);
