/*
 * Puts together the paths of the program's languages, skins and configuration files from the
 * application folder or the temporary folder. The functions only build strings: no file or folder
 * is made here, or looked for.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

const QString g_strAppConfigBaseName = QStringLiteral("appconfig");
// Must stay below g_strAppConfigBaseName: globals of one source file are initialised in the order
// they are defined, and this one is built from the other.
const QString g_strAppConfigFileName = QStringLiteral("%1.xml").arg(g_strAppConfigBaseName);

namespace {

QString logged(const char* signature, const QString& result) {
    qDebug("%s: %s", signature, qUtf8Printable(result));
    return result;
}

// The suffix comes without its dot. An empty language needs its own pattern, or the name would get
// two dots in a row, "appconfig..key".
QString configPairPath(const QString& language, const char* suffix) {
    const QString dir = QCoreApplication::applicationDirPath();
    if (language.isEmpty()) {
        return QStringLiteral("%1/%2.%3").arg(dir, g_strAppConfigBaseName, QLatin1String(suffix));
    }
    return QStringLiteral("%1/%2.%3.%4")
        .arg(dir, g_strAppConfigBaseName, language, QLatin1String(suffix));
}

}  // namespace

QString getLanguagePath() {
    return logged(Q_FUNC_INFO,
                  QCoreApplication::applicationDirPath() + QStringLiteral("/languages"));
}

QString getSkinRootPath() {
    return logged(Q_FUNC_INFO, QCoreApplication::applicationDirPath() + QStringLiteral("/skin"));
}

QString getPlainAppConfigPath() {
    return logged(Q_FUNC_INFO,
                  QStringLiteral("%1/%2").arg(QDir::tempPath(), g_strAppConfigFileName));
}

QString getSecretKeyPath(const QString& language) {
    return logged(Q_FUNC_INFO, configPairPath(language, "key"));
}

QString getApplicationDirAppconfigPath(const QString& language) {
    return logged(Q_FUNC_INFO, configPairPath(language, "xml"));
}

QString getSkinPath(const QString& name) {
    const QString skin = name.isEmpty() ? QStringLiteral("style_one") : name;
    return logged(Q_FUNC_INFO, getSkinRootPath() + QLatin1Char('/') + skin);
}
