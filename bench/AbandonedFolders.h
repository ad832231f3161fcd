// The work folders of benchmark runs: each is noted, from before it is made,
// as the run's own work (TarvoBased::makeNoted), so that a run killed on its
// way (SIGKILL, a crash) leaves a folder the next run knows for its own and
// removes when it starts, with the files the run noted making in it
// (makeWorkFile); a folder that holds anything else stays, and so does one
// made the instant the run was killed (both said). A folder merely named
// alike is never taken.
#pragma once

#include <string>

namespace BenchKit {

// makeFolder(prefix), noted as this run's own work: its path, "" when it
// cannot be made.
std::string makeWorkFolder(const char* prefix);
// An empty file name made in folder (a folder of makeWorkFolder(prefix))
// and noted as this run's own work like the folder, for the run to write
// over in place (a log, a clip the command line makes) or to save whole
// over (a timeline): the sweep of a killed run's folder takes only what the
// run noted making in it. Its path; "" when it cannot be made.
std::string makeWorkFile(const std::string& folder, const std::string& name, const char* prefix);
// removeFolder(folder); the folder is no longer noted.
void removeWorkFolder(const std::string& folder);

// Removes from temporaryFolder() the folders makeWorkFolder(prefix) made
// in runs that have ended and that those runs left, each only while its
// name still leads to the very folder made. Folders of runs that still go
// on and anything made otherwise stay. Each removal is said on standard
// output, and from now on whatever any sweep of the run leaves for good (a
// killed run's unfinished output where its file system keeps no mark).
// Answers how many were removed.
int sweepAbandonedFolders(const char* prefix);

// Removes from folder (an output folder) what runs of this program that
// have ended left there unfinished (unfinished outputs and disc copies, the
// placeholders of a commit cut short), each only while its name still leads
// to what was made, and puts back the files their Overwrite rule gave up
// where the names are free: before the run names its outputs, so a name a
// killed run held is free again. Each removal, each file left (once, as
// sweepAbandonedFolders says it) and each file put back or left is said on
// standard output.
void sweepOutputFolder(const std::string& folder);

}  // namespace BenchKit
