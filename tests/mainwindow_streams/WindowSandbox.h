// Runs this test executable again in a private home: its own HOME, XDG
// data, config and runtime folders and TMPDIR under a fresh temporary
// folder, removed afterwards. The program's settings object reads the home
// folder before main runs, so the environment must be set before the
// process starts.
#pragma once

// True in the process started by runInWindowSandbox.
bool inWindowSandbox();

// Starts this executable with argv in the sandbox, waits for it and returns
// its exit code (1 when it could not be run).
int runInWindowSandbox(int argc, char* argv[]);

// The program's start-up before its main window: the configuration, the
// settings path and the skin; its sounds go nowhere. False, with the reason
// logged, when the configuration cannot be read.
bool prepareProgram();
