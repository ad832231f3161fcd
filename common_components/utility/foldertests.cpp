/*
 * Answers yes or no about paths from fresh QFileInfo and QDir lookups, with nothing cached between
 * calls. ensureDirectory and ensureFile test first and create only when asked; the readable and
 * writable tests go through both with file creation switched off, then judge what is really there.
 * A folder's writability is settled by TarvoBased::probeFolder rather than by permission bits.
 */
#include "foldertests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "FolderProbe.h"

namespace {

// The common first step of the folder tests: a missing path may become a
// folder, never a file, which would block the folder that was wanted.
bool existsOrMadeFolder(const QString& path, bool create) {
    return ensureDirectory(path, create) || ensureFile(path, false);
}

}  // namespace

bool pathExists(const QString& path) {
    return QFileInfo::exists(path);
}

bool queryPathKind(QString path, bool* isFile) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    if (isFile) {
        *isFile = !info.isDir();
    }
    return true;
}

bool ensureDirectory(const QString& path, bool create) {
    if (QFileInfo(path).isDir()) {
        return true;
    }
    if (!create) {
        return false;
    }
    return QDir().mkpath(path);
}

bool ensureFile(const QString& path, bool create) {
    if (QFileInfo(path).isFile()) {
        return true;
    }
    if (!create) {
        return false;
    }
    QFile file(path);
    // A folder at path makes the open fail, and so does a missing parent, since QFile makes no
    // folders on the way.
    const bool created = file.open(QIODevice::WriteOnly);
    file.close();
    return created;
}

bool isDirWritable(const QString& path, bool create) {
    if (!existsOrMadeFolder(path, create)) {
        return false;
    }
    const QFileInfo info(path);
    if (info.isFile() && info.isWritable()) {
        return true;
    }
    if (!info.isDir()) {
        return false;
    }
    // A file made there goes again at once, also where the file system
    // keeps no mark of it (TarvoBased::probeFolder).
    const TarvoBased::FolderProbe probe =
        TarvoBased::probeFolder(QFile::encodeName(path).toStdString());
    if (!probe.left.empty()) {
        qWarning("isDirWritable: left %s", probe.left.c_str());
    }
    return probe.takesFiles;
}

bool isDirReadable(const QString& path, bool create) {
    if (!existsOrMadeFolder(path, create)) {
        return false;
    }
    const QFileInfo info(path);
    if (info.isFile() && info.isReadable()) {
        return true;
    }
    return info.isDir() && QDir(path).isReadable();
}

bool isDirReadWritable(const QString& path, bool create) {
    // Both run before the && so that the readable test is not skipped; with create, the second
    // call finds the folder the first one made.
    const bool writable = isDirWritable(path, create);
    const bool readable = isDirReadable(path, create);
    return writable && readable;
}

bool hasSubDirectory(const QString& path) {
    const QDir folder(path);
    if (!folder.exists()) {
        return false;
    }
    // Without QDir::Hidden the list leaves out hidden folders, but it does include the two dot
    // entries skipped below.
    const QStringList names = folder.entryList(QDir::Dirs);
    for (const QString& name : names) {
        if (name == QLatin1String(".") || name == QLatin1String("..")) {
            continue;
        }
        if (QFileInfo(path + QDir::separator() + name).isDir()) {
            return true;
        }
    }
    return false;
}
