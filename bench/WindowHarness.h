// What the benchmarks that run the program's main window in their own
// process share: a private home for the per-user files the window reads and
// writes, and the process set-up main does before the window (configuration,
// skin, message boxes that close themselves).
#pragma once

namespace WindowHarness {

// When variable is not set: starts this executable again with HOME, the XDG
// folders and TMPDIR inside a fresh folder "/tmp/<prefix>_XXXXXX" (variable
// names it), removes the folder when that run ends and returns the run's
// exit status. Returns -1 when variable is set: this is the run inside.
int reenterInSandbox(char** argv, const char* variable, const char* prefix);

// Before the QApplication: the offscreen platform unless one is chosen,
// message boxes closed after a second, the program's debug lines off the
// terminal.
void prepareEnvironment();

// After the QApplication: the configuration beside the executable, the
// default skin, the box closer. False (said on stderr) when the
// configuration cannot be read.
bool setUpProgram();

}  // namespace WindowHarness
