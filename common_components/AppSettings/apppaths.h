// Names of the fixed files and folders beside the executable (the
// application folder, QCoreApplication::applicationDirPath) and in the
// temporary folder. Paths use "/". Each function logs its result.
// Any thread once the application object exists.
#pragma once

#include <QString>

// "appconfig", the base name of the configuration pair.
extern const QString g_strAppConfigBaseName;
// "appconfig.xml".
extern const QString g_strAppConfigFileName;

// <application folder>/languages
QString getLanguagePath();
// <application folder>/skin
QString getSkinRootPath();
// <temporary folder>/appconfig.xml
QString getPlainAppConfigPath();
// <application folder>/appconfig.key, or appconfig.<language>.key.
QString getSecretKeyPath(const QString& language);
// <application folder>/appconfig.xml, or appconfig.<language>.xml.
QString getApplicationDirAppconfigPath(const QString& language);
// getSkinRootPath()/<name>, with "style_one" for an empty name.
QString getSkinPath(const QString& name);
