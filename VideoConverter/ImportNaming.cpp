#include "ImportNaming.h"

QString chapterDestName(const QString& fileBaseName, const QString& chapterName) {
    QString stem = chapterName;
    const int dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        stem.truncate(dot);
    }
    const int bracket = stem.indexOf(QLatin1Char('['));
    if (bracket >= 0) {
        stem.truncate(bracket);
    }
    return fileBaseName + QLatin1Char('_') + stem.trimmed();
}
