// CrashNotice [<run log>]: started by the crash handler of a program that
// just crashed, as a fresh process, to tell the user: the "Crashed!" box
// with the support address and the per-user folder whose files to send. It
// reads the same configuration and language as the program and appends its
// lines to the crashed program's run log.

#include <QApplication>
#include <QDir>
#include <QTranslator>

#include "CAppSettings.h"
#include "CrashReportor.h"
#include "RunLogConfig.h"
#include "StartupRules.h"
#include "TestDialogCloser.h"
#include "apppaths.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installTestDialogCloser();
    const QStringList args = QCoreApplication::arguments();

    std::unique_ptr<RunLogConfig> logConfig;
    if (args.size() > 1 && !args[1].isEmpty()) {
        // The log already lies where the configuration would move it.
        g_appSettings.SetRunLogPath(args[1].toUtf8().constData());
        logConfig.reset(new RunLogConfig(args[1]));
        logConfig->apply();
        RunLogConfig::routeQtMessages(true);
    }

    const QString systemLocale = QLocale::system().name();
    g_appSettings.SetDefaultLocale(systemLocale);
    g_appSettings.loadDefaultLocaleInfo();
    if (!g_appSettings.ReadAppConfig(g_appSettings.GetDefaultLocale())) {
        qWarning("%s: configuration unreadable: %s", Q_FUNC_INFO,
                 g_appSettings.GetConfigErrorText().c_str());
    }

    const QString folder = QDir(getLanguagePath()).absolutePath();
    const QStringList locales = catalogLocales(g_appSettings.GetDefaultLocale(), systemLocale);
    QTranslator languageTranslator;
    QTranslator qtTranslator;
    installFirstCatalog(languageTranslator, QStringLiteral("Language"), locales, folder);
    installFirstCatalog(qtTranslator, QStringLiteral("qt"), locales, folder);

    qDebug("%s: showing the crash notice", Q_FUNC_INFO);
    CrashReportor::showCrashedNotice();
    return 0;
}
