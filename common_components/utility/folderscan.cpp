/*
 * Walks folder trees to list folders or files, filter them by the ending of their paths, and add
 * up sizes. Each public walk makes its own CDescentGuard and hands it down the recursion; a folder
 * is entered before it is read and left afterwards, and a refused folder is not read. The find
 * functions filter the results of the two listings.
 */
#include "folderscan.h"

#include <QDir>
#include <QFileInfoList>
#include "descentguard.h"
#include "foldertests.h"

namespace {

void collectFolderTree(const QString& path, CDescentGuard* guard, QStringList* out) {
    // Added before the guard is asked, so a path that cannot be resolved, or a link back up the
    // tree, is still listed though not walked.
    out->append(path);
    if (!guard->enter(path)) {
        return;
    }
    const QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString child = path + QDir::separator() + name;
        // A child that is walked adds itself on entry; the other branch adds it here, so either
        // way it is listed once.
        if (hasSubDirectory(child)) {
            collectFolderTree(child, guard, out);
        } else {
            out->append(child);
        }
    }
    guard->leave(path);
}

void collectFiles(const QString& path, CDescentGuard* guard, QStringList* out) {
    if (!guard->enter(path)) {
        return;
    }
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            collectFiles(entry.filePath(), guard, out);
        } else {
            out->append(entry.absoluteFilePath());
        }
    }
    // The guard holds only the current descent: two links side by side to the same folder are both
    // walked, and its files appear under each.
    guard->leave(path);
}

quint64 totalSize(const QFileInfo& entry, CDescentGuard* guard) {
    if (entry.isDir()) {
        const QString path = entry.filePath();
        if (!guard->enter(path)) {
            return 0;
        }
        quint64 sum = 0;
        // Hidden entries count towards the size, whereas collectFiles does not ask for them.
        const QFileInfoList children = QDir(path).entryInfoList(
            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& child : children) {
            sum += totalSize(child, guard);
        }
        guard->leave(path);
        return sum;
    }
    if (entry.isFile()) {
        return static_cast<quint64>(entry.size());
    }
    return 0;
}

// Compares plain text endings, not the part after the dot: "ts" matches a.m2ts, ".ts" does not.
bool endsWithNoCase(const QString& text, const QString& suffix) {
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

}  // namespace

QStringList listFolderTree(QString path) {
    QStringList out;
    CDescentGuard guard;
    collectFolderTree(path, &guard, &out);
    return out;
}

QStringList listFilesRecursive(QString path) {
    QStringList out;
    CDescentGuard guard;
    collectFiles(path, &guard, &out);
    return out;
}

QStringList findFilesBySuffixes(QString path, QString suffixList) {
    const QStringList suffixes = suffixList.split(QLatin1Char('|'));
    QStringList out;
    const QStringList files = listFilesRecursive(path);
    for (const QString& file : files) {
        for (const QString& suffix : suffixes) {
            if (endsWithNoCase(file, suffix)) {
                out.append(file);
            }
        }
    }
    return out;
}

QStringList findDirsBySuffix(QString path, QString suffix) {
    QStringList out;
    const QStringList folders = listFolderTree(path);
    for (const QString& folder : folders) {
        // Case matters here, unlike for files; path itself is among the candidates.
        if (folder.endsWith(suffix, Qt::CaseSensitive)) {
            out.append(folder);
        }
    }
    return out;
}

QStringList findFilesInFolders(QString path, QString folderSuffixList, QString fileSuffixList) {
    QStringList folders;
    const QStringList folderSuffixes = folderSuffixList.split(QLatin1Char('|'));
    for (const QString& suffix : folderSuffixes) {
        folders += findDirsBySuffix(path, suffix);
    }
    QStringList out;
    for (const QString& folder : folders) {
        out += findFilesBySuffixes(folder, fileSuffixList);
    }
    return out;
}

quint64 pathTotalSize(QFileInfo entry) {
    CDescentGuard guard;
    return totalSize(entry, &guard);
}
