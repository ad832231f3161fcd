#include "filecopy.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>

#include "descentguard.h"

namespace {

void logResult(const char* where, const char* srcfile, const char* desfile, bool ok) {
    qDebug("%s: srcfile=%s, desfile=%s", where, srcfile ? srcfile : "", desfile ? desfile : "");
    qDebug(ok ? "%s: It's succeed!" : "%s: It's losed!", where);
}

// Whether folder is root or lies beneath it (both resolved through links).
bool isWithin(const QString& folder, const QString& root) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) {
        return false;
    }
    // The target may not exist yet: resolve its nearest existing parent.
    QString existing = QFileInfo(folder).absoluteFilePath();
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.path() == existing) {
            return false;
        }
        rest = QLatin1Char('/') + info.fileName() + rest;
        existing = info.path();
    }
    const QString resolved = QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
    return resolved == canonicalRoot || resolved.startsWith(canonicalRoot + QLatin1Char('/')) ||
           canonicalRoot == QLatin1String("/");
}

bool copyTree(const QDir& source, QDir target, int mode, CDescentGuard* guard) {
    if (!source.exists()) {
        return false;
    }
    // Copying a folder into itself would never run out of entries to copy.
    if (isWithin(target.absolutePath(), source.absolutePath())) {
        return false;
    }
    if (!target.exists() && !target.mkpath(target.absolutePath())) {
        return false;
    }
    // A link back to a folder being copied is skipped, not copied endlessly.
    if (!guard->enter(source.absolutePath())) {
        return true;
    }
    bool ok = true;
    const QFileInfoList entries = source.entryInfoList();
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name == QLatin1String(".") || name == QLatin1String("..")) {
            continue;
        }
        if (entry.isDir()) {
            ok = copyTree(QDir(entry.filePath()), QDir(target.filePath(name)), 1, guard);
        } else if (mode == 1) {
            if (target.exists(name)) {
                target.remove(name);
            }
            ok = QFile::copy(entry.filePath(), target.filePath(name));
        }
        if (!ok) {
            break;
        }
    }
    guard->leave(source.absolutePath());
    return ok;
}

}  // namespace

namespace Tarvo {
namespace Utililty_Qt {

bool copyFile(const char* srcfile, const char* desfile) {
    const bool ok = QFile::copy(QString::fromUtf8(srcfile), QString::fromUtf8(desfile));
    logResult(Q_FUNC_INFO, srcfile, desfile, ok);
    return ok;
}

bool moveFile(const char* srcfile, const char* desfile) {
    const QString source = QString::fromUtf8(srcfile);
    bool ok = QFile::copy(source, QString::fromUtf8(desfile));
    if (ok) {
        ok = QFile::remove(source);
    }
    logResult(Q_FUNC_INFO, srcfile, desfile, ok);
    return ok;
}

}  // namespace Utililty_Qt
}  // namespace Tarvo

bool copyDirectory(QString source, QString target, int mode) {
    return copyDirRecursive(QDir(source), QDir(target), mode);
}

bool copyDirRecursive(QDir source, QDir target, int mode) {
    CDescentGuard guard;
    return copyTree(source, target, mode, &guard);
}
