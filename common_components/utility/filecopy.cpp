#include "filecopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>

#include "FileIdentity.h"
#include "OwnedPath.h"
#include "descentguard.h"

namespace {

// A file looked at, held open (a regular file) so that its inode cannot go
// to another file while it is held: what removeGone removes is the very
// file looked at, never one that took its name since.
class LookedAt {
public:
    explicit LookedAt(const QString& path) : name_(QFile::encodeName(path).toStdString()) {
        known_ = TarvoBased::identify(name_, &identity_);
        held_ = known_ ? TarvoBased::holdIfStill(name_, identity_) : -1;
    }
    ~LookedAt() {
        if (held_ >= 0) {
            ::close(held_);
        }
    }
    LookedAt(const LookedAt&) = delete;
    LookedAt& operator=(const LookedAt&) = delete;

    // Removes the file looked at while its name still leads to it (never a
    // folder).
    bool removeGone() const {
        return known_ && !S_ISDIR(identity_.type) &&
               TarvoBased::removeIfStill(name_, identity_, held_).done();
    }

private:
    std::string name_;
    TarvoBased::FileIdentity identity_;
    bool known_ = false;
    int held_ = -1;
};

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
            // The file at the name is the one this mode replaces, and only it.
            const QString replaced = target.filePath(name);
            if (QFileInfo(replaced).exists() || QFileInfo(replaced).isSymLink()) {
                LookedAt(replaced).removeGone();
            }
            ok = QFile::copy(entry.filePath(), replaced);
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
    // The source removed is the file copied: one another program put at
    // its name meanwhile stays.
    const LookedAt copied(source);
    bool ok = QFile::copy(source, QString::fromUtf8(desfile));
    if (ok) {
        ok = copied.removeGone();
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
