/*
 * Turns a registry-style settings path into the path of an INI file below the user's configuration
 * folder, and opens QSettings on that file.
 */
#include "usersettings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include "CAppSettings.h"

namespace {

const QLatin1String kRegistryRoot("HKEY_CURRENT_USER\\Software\\");

}  // namespace

QString userSettingsFilePath(const QString& settingsPath) {
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QString relative = settingsPath;
    // The root is cut off in whatever case it is written; a path without it is used whole.
    if (relative.startsWith(kRegistryRoot, Qt::CaseInsensitive)) {
        relative = relative.mid(kRegistryRoot.size());
    }
    const QStringList segments =
        relative.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        QString app = QCoreApplication::applicationName();
        if (app.isEmpty()) {
            app = QStringLiteral("VideoConverter");
        }
        return configHome + QLatin1Char('/') + app + QStringLiteral("/settings.conf");
    }
    return configHome + QLatin1Char('/') + segments.join(QLatin1Char('/')) +
           QStringLiteral(".conf");
}

std::unique_ptr<QSettings> openUserSettings() {
    return std::make_unique<QSettings>(userSettingsFilePath(g_appSettings.GetSettingsPath()),
                                       QSettings::IniFormat);
}
