// The program's own temporary files (the conversion window's ".seix"
// timelines) live in one folder per run in the temporary folder,
// "<tmp>/VideoConverter-run-XXXXXX", which the run notes making in its
// record of what it made (AbandonedEntries.h). A run that ends as it should
// removes its folder; one that is killed or crashes leaves it behind, and
// the next start removes it (sweepStaleRunFolders). Folders of runs that
// still live, other users' folders and folders no run noted, whatever their
// names, are never touched.
//
// The run also notes there the folders it writes outputs into
// (noteOutputFolder), so that the start after a run that was killed knows
// where that run may have left unfinished outputs (endedRunOutputFolders).
//
// Any thread; the folder is made once per process.
#pragma once

#include <QString>
#include <QStringList>

namespace RunTemporaries {

// This run's folder, made with its lock on first use; "" when it cannot be
// made (callers then use the temporary folder itself).
QString folder();
// Removes this run's folder with everything in it; the next folder() makes
// a new one. Called at the end of the program.
void release();
// Removes the folders that ended runs of this user noted making in tmp (the
// temporary folder when empty) and left behind, keeping the
// output folders they noted for endedRunOutputFolders. Returns how many
// were removed.
int sweepStaleRunFolders(const QString& tmp = QString());

// Notes folder (absolute) as one this run writes outputs into, in this
// run's folder (made when there is none yet); each folder is noted once.
// Nothing is noted when the run has no folder.
void noteOutputFolder(const QString& folder);

// The output folders that the runs sweepStaleRunFolders removed had noted,
// each once, in the order first noted.
QStringList endedRunOutputFolders();

}  // namespace RunTemporaries
