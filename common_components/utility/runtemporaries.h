// The program's own temporary files (the conversion window's ".seix"
// timelines, a Blu-ray title's and chapter's timelines) live in one folder
// per run in the temporary folder, "<tmp>/VideoConverter-run-XXXXXX", which
// the run notes making in its record of what it made (AbandonedEntries.h).
// A run that ends as it should removes its folder; one that is killed or
// crashes leaves it behind, and the next start removes it
// (StaleOutputSweep), also when the temporary folder was emptied meanwhile
// (the record lives in the per-user state folder). Folders of runs that
// still live, other users' folders and folders no run noted, whatever
// their names, are never touched.
//
// Any thread; the folder is made once per process.
#pragma once

#include <QString>

namespace RunTemporaries {

// This run's folder, made and noted on first use; "" when it cannot be made
// (callers then use the temporary folder itself).
QString folder();
// Removes this run's folder with everything in it, while its name still
// leads to the folder made (whatever took the name is left as it is); the
// next folder() makes a new one. Called at the end of the program.
void release();

}  // namespace RunTemporaries
