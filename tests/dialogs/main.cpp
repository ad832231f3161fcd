// Runs the dialog suites in a private home. "--screenshot <folder>" instead
// shows the options dialog on each of its pages, in English and in Chinese,
// and saves a picture of each ("options_<en|zh>_<page>.png"; run it under
// an X server, e.g. scripts/xserver-run.sh).
#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTranslator>
#include <QtTest>

#include "AboutDialogTest.h"
#include "AutoSplitBoxTest.h"
#include "CSkinManager.h"
#include "EjectDialogTest.h"
#include "MultiStreamManagerTest.h"
#include "OptionDialog.h"
#include "OptionDialogTest.h"
#include "MultiStreamDialogTest.h"
#include "PropertiesDialogTest.h"
#include "SplitDialogTest.h"
#include "WindowSandbox.h"

namespace {

// The options dialog on each page, named options_<language>_<page>.png.
bool shootOptions(OptionDialog& dialog, const QString& folder, const QString& language) {
    const char* pages[] = {"general", "snapshot", "acceleration", "conversion"};
    for (int page = 0; page < 4; ++page) {
        dialog.setCurrentPage(page);
        QTest::qWait(500);
        const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                                    ? dialog.screen()->grabWindow(0, dialog.x(), dialog.y(),
                                                                  dialog.width(), dialog.height())
                                    : dialog.grab();
        if (!picture.save(
                folder + QStringLiteral("/options_%1_%2.png").arg(language, pages[page]))) {
            return false;
        }
    }
    return true;
}

int takeScreenshots(const QString& folder) {
    // The program's own style sheet, as its main window sets it.
    qApp->setStyleSheet(CSkinManager::instance()->GetStyleSheet(QStringLiteral("skin.css")));
    QDir().mkpath(folder);
    OptionDialog dialog(nullptr);
    dialog.setSnapSavePath(QDir::homePath() + QStringLiteral("/Pictures"));
    dialog.setCPUUseMode(2, 2);
    dialog.show();
    dialog.saveCurrentOptions();
    if (!shootOptions(dialog, folder, QStringLiteral("en"))) {
        return 1;
    }
    QTranslator chinese;
    if (!chinese.load(QStringLiteral("Language_zh_CN"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/languages"))) {
        return 1;
    }
    QCoreApplication::installTranslator(&chinese);
    return shootOptions(dialog, folder, QStringLiteral("zh")) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!inWindowSandbox()) {
        return runInWindowSandbox(argc, argv);
    }
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        return 1;
    }
    if (argc == 3 && qstrcmp(argv[1], "--screenshot") == 0) {
        return takeScreenshots(QString::fromLocal8Bit(argv[2]));
    }
    int failures = 0;
    OptionDialogTest options;
    failures += QTest::qExec(&options, argc, argv);
    MultiStreamManagerTest manager;
    failures += QTest::qExec(&manager, argc, argv);
    AutoSplitBoxTest autoSplit;
    failures += QTest::qExec(&autoSplit, argc, argv);
    AboutDialogTest about;
    failures += QTest::qExec(&about, argc, argv);
    SplitDialogTest split;
    failures += QTest::qExec(&split, argc, argv);
    MultiStreamDialogTest multiStream;
    failures += QTest::qExec(&multiStream, argc, argv);
    PropertiesDialogTest properties;
    failures += QTest::qExec(&properties, argc, argv);
    EjectDialogTest eject;
    failures += QTest::qExec(&eject, argc, argv);
    return failures == 0 ? 0 : 1;
}
