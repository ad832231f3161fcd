/*
 * Recognises disc folders and disc files by matching names against lists from the application
 * settings, their entries separated by "|". The public checks differ in the list, type word and
 * flag they hand on: folders go through checkFolder, files through checkSuffix, and both report a
 * match through describe. Properties are written only after a match, and a failed check does not
 * clear those of an earlier one.
 */
#include "discpaths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "CAppSettings.h"

namespace Tarvo {
namespace Utililty_Qt {
namespace {

QString listOf(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str());
}

void describe(QObject* target, const QString& type, const QString& path) {
    if (target != nullptr) {
        target->setProperty("Type", type);
        target->setProperty("Path", path);
    }
}

bool checkFolder(const char* check, const QString& path, const QString& list, const char* type,
                 const char* flag, QObject* target) {
    if (path.isEmpty()) {
        qDebug("[%s] path is empty!", check);
        return false;
    }
    // Splitting an empty list would give one empty name instead of none.
    if (list.isEmpty()) {
        return false;
    }
    const QStringList names = list.split(QLatin1Char('|'));
    const QDir dir(path);
    const QString absolute = dir.absolutePath();
    if (!dir.exists()) {
        return false;
    }
    QString found;
    // The chosen folder's own name is tried before its subfolders: with "BDMV|BDAV", /d/BDMV gives
    // itself. For /d holding both, the result is /d/BDAV, because entryList sorts by name and the
    // order of the list plays no part.
    if (names.contains(dir.dirName())) {
        found = QDir(absolute + QLatin1Char('/')).absolutePath();
    } else {
        for (const QString& name :
             dir.entryList(QDir::AllDirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
            if (names.contains(name)) {
                found = QDir(absolute + QLatin1Char('/') + name + QLatin1Char('/')).absolutePath();
                break;
            }
        }
    }
    if (found.isEmpty()) {
        return false;
    }
    describe(target, QString::fromLatin1(type), QDir::toNativeSeparators(found));
    if (target != nullptr) {
        target->setProperty(flag, true);
    }
    return true;
}

bool checkSuffix(const char* check, const QString& path, const QString& list, QObject* target) {
    if (path.isEmpty()) {
        qDebug("[%s] path is empty!", check);
        return false;
    }
    const QFileInfo file(path);
    // isFile follows links, so a link to an image passes; "Path" then holds the location of the
    // link, not of its target.
    if (!file.isFile()) {
        qDebug("[%s] the path is not a filePath!", check);
        return false;
    }
    // Only the part after the last dot counts: "film.disc1.iso" has the suffix "iso", matches the
    // entry "ISO" and gets "ISO" as its "Type".
    const QString suffix = file.suffix();
    for (const QString& entry : list.split(QLatin1Char('|'))) {
        if (entry.compare(suffix, Qt::CaseInsensitive) == 0) {
            describe(target, entry, QDir::toNativeSeparators(file.absoluteFilePath()));
            return true;
        }
    }
    return false;
}

}  // namespace

bool validateBDPath(const QString& path, QObject* target) {
    return checkFolder(Q_FUNC_INFO, path, listOf(g_appSettings.GetPermitImportBDTailDirFormats()),
                       "Blu-ray", "IsBD", target);
}

bool validateDVDPath(const QString& path, QObject* target) {
    return checkFolder(Q_FUNC_INFO, path, listOf(g_appSettings.GetPermitImportDVDTailDirFormats()),
                       "DVD", "IsDVD", target);
}

bool validateDVDFileFormat(const QString& path, QObject* target) {
    return checkSuffix(Q_FUNC_INFO, path, listOf(g_appSettings.GetPermitImportDVDFileFormats()),
                       target);
}

bool validateBDFileFormat(const QString& path, QObject* target) {
    return checkSuffix(Q_FUNC_INFO, path, listOf(g_appSettings.GetPermitImportBDFileFormats()),
                       target);
}

bool checkInLimitBDDVDFileFormat(const QString& path, QObject* target) {
    return checkSuffix(Q_FUNC_INFO, path,
                       listOf(g_appSettings.GetLimitFullDiscCopyBDDVDFileFormats()), target);
}

}  // namespace Utililty_Qt
}  // namespace Tarvo
