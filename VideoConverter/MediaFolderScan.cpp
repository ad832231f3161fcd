#include "MediaFolderScan.h"

#include <QDir>
#include <QFileInfo>

#include "ImportFormatRule.h"
#include "descentguard.h"

namespace {

void walk(const QString& folder, const ImportFormatRule& rule, CDescentGuard* guard,
          QStringList* out) {
    if (!guard->enter(folder)) {
        return;
    }
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            walk(entry.absoluteFilePath(), rule, guard, out);
        } else if (rule.scanCollects(entry.suffix())) {
            out->append(entry.absoluteFilePath());
        }
    }
    guard->leave(folder);
}

}  // namespace

bool scanMediaFolder(const QString& folder, bool recursive, const ImportFormatRule& rule,
                     QStringList* out) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        return false;
    }
    if (recursive) {
        CDescentGuard guard;
        walk(info.absoluteFilePath(), rule, &guard, out);
        return true;
    }
    const QFileInfoList files =
        QDir(info.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        if (rule.scanCollects(file.suffix())) {
            out->append(file.absoluteFilePath());
        }
    }
    return true;
}
