// The program's entry: one instance per user, the run log, the verified
// application configuration, translations, the skin and the splash, then the
// main window and the event loop. Exit codes: 0 when another instance was
// running, 200 / 201 / 202 for the start-up failures of Internal::ExitCode,
// -1 for any other exception, otherwise the event loop's result.

#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTextCodec>
#include <QTranslator>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ExitCodes.h"
#include "RunLogConfig.h"
#include "ScreenFit.h"
#include "SingleApplication.h"
#include "StartupRules.h"
#include "TerminationSignals.h"
#include "TestDialogCloser.h"
#include "TestStartHold.h"
#include "Translator.h"
#include "VSplashScreen.h"
#include "apppaths.h"
#include "cappmutex.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "runtemporaries.h"
#include "usersettings.h"

namespace {

const char kWakeUp[] = "Wake up!";
constexpr int kWakeUpTimeoutMs = 5000;
constexpr int kInstallerWaitMs = 10;

QString fromLocal8Bit(const std::string& text) {
    return QTextCodec::codecForLocale()->toUnicode(QByteArray::fromStdString(text));
}

// The product name and version at the top right, the legal notice above
// the line where the start-up steps appear.
void addSplashLabels(VSplashScreen* splash, float multiple) {
    auto* copyright = new QLabel(fromLocal8Bit(g_appSettings.GetLongCopyright()), splash);
    copyright->setObjectName(QStringLiteral("lblCopyRight"));
    copyright->setAlignment(Qt::AlignCenter);
    auto* product = new QLabel(fromLocal8Bit(g_appSettings.GetProductName()), splash);
    product->setObjectName(QStringLiteral("lblProductName"));
    product->setAlignment(Qt::AlignRight);
    auto* version = new QLabel(QObject::tr("Current Version:%1", "当前版本:%1")
                                   .arg(fromLocal8Bit(g_appSettings.GetVersion())),
                               splash);
    version->setObjectName(QStringLiteral("lblProductVersion"));
    version->setAlignment(Qt::AlignRight);

    auto* layout = new QGridLayout(splash);
    const int margin = static_cast<int>(18 * multiple);
    layout->setContentsMargins(margin, margin, margin, static_cast<int>(30 * multiple));
    layout->addWidget(product, 0, 0);
    layout->addWidget(version, 1, 0);
    layout->setRowStretch(2, 1);
    layout->addWidget(copyright, 3, 0);
}

}  // namespace

int main(int argc, char* argv[]) {
    SingleApplication app(argc, argv, true);
    // Every window from the splash on stays within its screen.
    ScreenFit::watchApplication();
    installTestDialogCloser();
    if (app.isRunning()) {
        app.sendMessage(QString::fromLatin1(kWakeUp), kWakeUpTimeoutMs);
        qDebug("%s %d: application exit code = %d ", Q_FUNC_INFO, __LINE__, 0);
        return 0;
    }

    QTextCodec::setCodecForLocale(QTextCodec::codecForLocale());
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));

    const QString systemLocale = QLocale::system().name();
    const QString languagePath = QDir(getLanguagePath()).absolutePath();
    RunLogConfig logConfig(QString::fromStdString(g_appSettings.GetRunLogPath()));
    logConfig.apply();
    RunLogConfig::routeQtMessages(true);
    g_appSettings.logUserFolders();

    int exitCode = 0;
    try {
        g_appSettings.SetDefaultLocale(systemLocale);
        g_appSettings.loadDefaultLocaleInfo();
        qDebug("%s: %s", Q_FUNC_INFO, "ReadAppConfig begin..");
        if (!g_appSettings.ReadAppConfig(g_appSettings.GetDefaultLocale())) {
            const QString details = QString::fromStdString(g_appSettings.GetConfigErrorText());
            Tarvo::Utililty_Qt::notifyUser(QObject::tr("Application Error", "应用程序错误"),
                                           details, QMessageBox::Ok, QMessageBox::Warning,
                                           QString());
            qDebug("%s: AppConfig Read Error Details = %s", Q_FUNC_INFO, qUtf8Printable(details));
            throw Internal::ExitAppConfigError;
        }

        const QString runLogPath = QString::fromStdString(g_appSettings.GetRunLogPath());
        logConfig.setRunLogPath(runLogPath);
        logConfig.apply();
        RunLogConfig::routeQtMessages(true);
        g_appSettings.saveDefaultLocaleInfo(g_appSettings.GetDefaultLocale());
        g_appSettings.initSettingsPath();
        qDebug("%s: Global App RunLog File Path = %s", Q_FUNC_INFO, qUtf8Printable(runLogPath));

        holdBeforeGuidCheckForTest();
        qDebug("%s: %s", Q_FUNC_INFO, "GUID Init");
        if (app.sendMessage(QString::fromLatin1(kWakeUp), kWakeUpTimeoutMs)) {
            throw Internal::ExitAnotherInstance;
        }

        qDebug("%s: %s", Q_FUNC_INFO, "AppMutex Init and Check");
        CAppMutex appMutex;
        if (!appMutex.TryLock(QString::fromStdString(g_appSettings.GetAppGUID()),
                              kInstallerWaitMs)) {
            throw Internal::ExitInstallerRunning;
        }

        const QStringList locales = catalogLocales(g_appSettings.GetDefaultLocale(), systemLocale);
        QTranslator languageTranslator;
        installFirstCatalog(languageTranslator, QStringLiteral("Language"), locales, languagePath);
        QTranslator qtTranslator;
        installFirstCatalog(qtTranslator, QStringLiteral("qt"), locales, languagePath);

        std::unique_ptr<QSettings> settings = openUserSettings();
        const QString storedSkin = settings->value(QStringLiteral("Settings/skin")).toString();
        CSkinManager* skins = CSkinManager::instance();
        skins->SetSkinsPath(getSkinRootPath());
        const QString skin = chooseStartupSkin(skins->GetSkinList(), storedSkin);
        if (!skin.isEmpty()) {
            skins->SetSkin(skin);
        }
        qDebug("%s: skin = %s", Q_FUNC_INFO, qUtf8Printable(skins->GetCurrentSkinName()));

        QPixmap pixmap(skins->GetCurrentSkinPath() + QStringLiteral("splashscreen.png"));
        pixmap = pixmap.scaled(VSplashScreen::scaledSize(skins->GetMultiple()),
                               Qt::IgnoreAspectRatio, Qt::FastTransformation);
        auto* splash = new VSplashScreen(pixmap);
        addSplashLabels(splash, skins->GetMultiple());
        splash->setStyleSheet(skins->GetStyleSheet(QStringLiteral("splash.css")));
        splash->show();
        QCoreApplication::processEvents();
        qDebug("%s: %s", Q_FUNC_INFO, "init MyMainwindow..");

        MyMainWindow window(splash, nullptr);
        QWidget* finishOn = window.GetSplashFinishWindow();
        window.setFocus(Qt::OtherFocusReason);
        // Shown first: QSplashScreen::finish waits (up to a second) until the
        // window it finishes on is on screen.
        window.show();
        splash->finish(finishOn);
        app.setActivationWindow(&window, true);
        delete splash;  // with its labels
        qDebug("%s: %s", Q_FUNC_INFO, "MyMainwindow shown");

        // A logout, "kill" or Ctrl+C ends the program as quitting does: a
        // running conversion is stopped and its temporaries removed.
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                         &MyMainWindow::endOnSignal);

        exitCode = QApplication::exec();

        settings->setValue(QStringLiteral("Settings/skin"), skins->GetCurrentSkinName());
        g_appSettings.saveDefaultLocaleInfo(g_appSettings.GetDefaultLocale());
    } catch (Internal::ExitCode code) {
        exitCode = code;
    } catch (...) {
        exitCode = -1;
    }
    RunTemporaries::release();
    qDebug("%s %d: application exit code = %d ", Q_FUNC_INFO, __LINE__, exitCode);
    return exitCode;
}
