// Qt's debug and info lines of a command-line run (the settings', the task
// profile's, the naming rule's) go to the run's log, never to the terminal.
#pragma once

namespace BenchKit {

// From now on Qt's debug and info lines are written to the log
// (GetTarvoLogger) while it is open and held until it opens; warnings and
// worse go where Qt writes them.
void routeDebugToLog();

// Writes the lines held so far into the log, which has just opened.
void writeHeldDebugLines();

}  // namespace BenchKit
