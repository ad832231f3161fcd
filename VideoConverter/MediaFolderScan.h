// The folder scans of the add-folder command and of dropped folders: the
// files of a folder that the format rule's scan test takes
// (ImportFormatRule::scanCollects), as absolute paths with forward slashes.
// The import judges each file again by the stricter rule. Hidden entries are
// not listed.
//
// Flat: the folder's own files, by name ignoring case. Recursive: the
// folder's entries by name with case, folders first, each folder walked
// where it is met, so the files of subfolders come before the folder's own
// (depth first). A folder reached again through a symbolic link to one of
// the folders being walked is not entered a second time.
//
// Any thread; nothing throws.
#pragma once

#include <QString>
#include <QStringList>

class ImportFormatRule;

// Appends the files found to out; false (out untouched) when folder is not an
// existing folder.
bool scanMediaFolder(const QString& folder, bool recursive, const ImportFormatRule& rule,
                     QStringList* out);
