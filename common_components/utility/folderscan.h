// Recursive folder scans and sizes. Lists use QDir's default order (by name,
// case-insensitive) and skip hidden entries; a folder's own entries come
// before those of the next folder (depth first). A missing or unreadable
// folder gives a shorter or empty list. A folder reached again through a
// symbolic link to one of its own parents is not entered a second time.
// Any thread.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

// path, then every folder beneath it, each parent before its children.
QStringList listFolderTree(QString path);
// The absolute paths of every file beneath path; folders are not listed.
QStringList listFilesRecursive(QString path);
// The files beneath path that end with one of the "|"-separated suffixes
// (each compared case-insensitively, in list order, so a file matching two
// suffixes is listed twice; an empty suffix matches every file).
QStringList findFilesBySuffixes(QString path, QString suffixList);
// The entries of listFolderTree(path) ending with suffix (case-sensitive).
QStringList findDirsBySuffix(QString path, QString suffix);
// For every folder beneath path that ends with one of the "|"-separated
// folder suffixes (in list order), its files matching the file suffixes.
// Empty when no folder matches.
QStringList findFilesInFolders(QString path, QString folderSuffixList, QString fileSuffixList);

// Bytes of a file, or of every file in a folder tree (hidden entries count);
// 0 when nothing exists there.
quint64 pathTotalSize(QFileInfo entry);
