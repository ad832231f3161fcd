// Where the user's well-known folders are: home, application data (plain and
// with the running application's organisation and application names), the
// documents, music, pictures and movies folders, and the common-files
// folder.
//
// The user folders come from Qt's standard locations when those name an
// existing folder, else from the desktop's user-folder list
// ($XDG_CONFIG_HOME/user-dirs.dirs, the "shell" here), else from the home
// folder with a fixed name appended. Texts are returned as QString; the
// functions never fail. wellKnownDir keeps its last answer in one
// process-wide text and may be called from one thread at a time; the others
// keep no state and may be called from any thread.
#pragma once

#include <QString>

// The numbers of wellKnownDir.
enum WellKnownFolder {
    WellKnownAppData = 0,
    WellKnownHome = 1,
    WellKnownDocuments = 2,
    WellKnownMusic = 3,
    WellKnownPictures = 4,
    WellKnownMovies = 5,
    WellKnownAppDataApp = 6,
};

// The base library's home folder ($HOME, else the user database); may be "".
QString homeDir();
// The user's data folder ($XDG_DATA_HOME, else ~/.local/share).
QString appDataDir();
// appDataDir + "/" + the organisation name + "/" + the application name, as
// QCoreApplication has them (possibly empty).
QString appDataAppDir();
// Kinds 2 documents, 3 music, 4 pictures, 5 movies: the user-folder list's
// entry ("XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", "XDG_PICTURES_DIR",
// "XDG_VIDEOS_DIR"), else the home folder followed by "/Documents",
// "/Music", "/Pictures" or "/Videos". Any other kind: "" without looking.
QString shellFolderPath(int kind);
// Qt's location when it is not empty and names an existing folder, else
// shellFolderPath of kind 2, 3, 4 or 5.
QString documentsDir();
QString musicDir();
QString picturesDir();
QString moviesDir();
// The folder of a WellKnownFolder number; "" for any other number. The
// answer is kept in the process-wide text first and a copy returned.
QString wellKnownDir(int which);
// which 0: the common-files folder, which this system does not have ("");
// any other value: a null text.
QString commonFilesDir(int which);
