#include "foldertests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include "OwnedPath.h"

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
    const QDir folder(path);
    for (;;) {
        const QString probePath = folder.filePath(
            QStringLiteral("%1test.txt").arg(QRandomGenerator::global()->generate()));
        if (QFileInfo::exists(probePath)) {
            continue;
        }
        // NewOnly: a file that appeared meanwhile is somebody else's.
        QFile probe(probePath);
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Removed while still the file made here, held open.
            TarvoBased::FileIdentity made;
            if (TarvoBased::identify(probe.handle(), &made)) {
                TarvoBased::removeIfStill(QFile::encodeName(probePath).toStdString(), made,
                                          probe.handle());
            }
            probe.close();
            return true;
        }
        if (!QFileInfo::exists(probePath)) {
            return false;
        }
    }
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
    const bool writable = isDirWritable(path, create);
    const bool readable = isDirReadable(path, create);
    return writable && readable;
}

bool hasSubDirectory(const QString& path) {
    const QDir folder(path);
    if (!folder.exists()) {
        return false;
    }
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
