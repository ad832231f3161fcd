// What lies in a folder named as the program names its unfinished work (an
// unfinished output, a disc copy's partial folder, a file given up aside)
// while a file among the records cannot be read as one (RunRecords.h's
// census): what no record notes there may be what the run of that record
// left, and is told as left, never removed (nothing shows whose it is),
// once in each process that sweeps the folder.
//
// Free function; any thread.
#pragma once

#include <string>
#include <vector>

#include "AbandonedEntries.h"

namespace TarvoBased {

// The unrecorded work in folder (a full path) that this process has not
// told yet, each as left; none while every file among the records can be
// read.
std::vector<LeftWork> unrecordedWork(const std::string& folder);

}  // namespace TarvoBased
