// What the program's sweeps leave for good (TarvoBased::tellLeftTo): the
// unfinished outputs and partial copies of conversions that were stopped
// (killed, crashed), left where nothing shows they are still the program's
// own (a file system that keeps no mark, as FAT or exFAT) or where they hold
// what the program did not make. Gathered from the sweeps' threads for the
// conversion window to tell the user, each once.
#pragma once

#include <QStringList>

namespace LeftBehind {

// From now on every path a sweep leaves is gathered. Any thread; again
// does nothing.
void listen();
// The paths gathered since the last take (in the order left); any thread.
QStringList take();

}  // namespace LeftBehind
