// The work folders that benchmark runs killed on their way (SIGKILL, a
// crash) left in the temporary folder: a run removes the ones of its kind
// when it starts.
#pragma once

namespace BenchKit {

// Removes from temporaryFolder() every folder of this user that
// makeFolder(prefix) made ("<prefix>-XXXXXX") and whose run is gone: no
// process holds its lock and it has not changed for a few seconds (a
// folder is made an instant before it is locked). Folders of runs that
// still go on and anything named otherwise stay. Each removal is said on
// standard output. Answers how many were removed.
int sweepAbandonedFolders(const char* prefix);

}  // namespace BenchKit
