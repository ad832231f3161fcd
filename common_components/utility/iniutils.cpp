/*
 * Reads and writes one INI value per call through a short-lived QSettings, whose destructor writes
 * any pending change to the file.
 */
#include "iniutils.h"

#include <QFile>
#include <QSettings>

void writeIniValue(QString iniFile, QString key, QString value) {
    QSettings settings(iniFile, QSettings::IniFormat);
    settings.setValue(key, QVariant(value));
}

QString readIniValue(QString iniFile, QString key) {
    if (!QFile::exists(iniFile)) {
        return QString();
    }
    QSettings settings(iniFile, QSettings::IniFormat);
    return settings.value(key, QStringLiteral("")).toString();
}
