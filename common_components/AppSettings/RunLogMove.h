// The run log's move into the per-user folder, where its name is the
// program's own: the log takes that name in place of whatever file is
// there (an earlier run's log, or any file put there since), in one step, so
// that the name always leads to a whole log, and the log is never lost on
// the way.
//
// Free function; any thread.
#pragma once

#include <string>

namespace RunLogMove {

// Moves the file at from to to, replacing the file (or link) at to in one
// step: a rename where both lie on one file system; else a copy saved whole
// beside to (TarvoBased::FileSave) and renamed over it, after which from
// is removed. A folder at to is never replaced. Answers "" when the log is
// at to; else why it is not (from then stays as it was, to as it was).
std::string move(const std::string& from, const std::string& to);

}  // namespace RunLogMove
