// Tests on files and folders, some creating a missing folder on request.
// They answer false instead of failing. Any thread.
#pragma once

#include <QString>

// Whether a file or folder exists at path.
bool pathExists(const QString& path);
// False when nothing exists at path (*isFile untouched); otherwise true with
// *isFile set to whether the path is not a folder. isFile may be null.
bool queryPathKind(QString path, bool* isFile);
// True when path is a folder; otherwise, with create, whether the folder and
// its missing parents could be made.
bool ensureDirectory(const QString& path, bool create);
// True when path is a file; otherwise, with create, whether an empty file
// could be created there.
bool ensureFile(const QString& path, bool create);

// With create, a missing path is made as a folder tree; a file is never
// created in its place, so a folder that cannot be made answers false.
// True for a writable existing file (no probe) or for a folder in which a
// new file could be made (TarvoBased::probeFolder: a file without a name, or
// "XXXXXX.tmptmp" removed again at once); an existing file is never touched.
bool isDirWritable(const QString& path, bool create);
// The same first step; then true for a readable file or a readable folder.
bool isDirReadable(const QString& path, bool create);
// Both of the above, both evaluated (writable first).
bool isDirReadWritable(const QString& path, bool create);
// Whether the folder has a subfolder that is not hidden.
bool hasSubDirectory(const QString& path);
