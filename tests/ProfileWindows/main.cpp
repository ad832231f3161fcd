// Runs the Profile Settings and Profile Manager suites in one QApplication.
// "--screenshot <folder>" instead saves pictures of the windows with the
// default skin, in English and in Chinese: the Profile Settings dialog on
// its normal and 3D pages, the Save As dialog, and the Profile Manager on
// its tree and with a search.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>
#include <memory>

#include "CSkinManager.h"
#include "ChooserTestRegistry.h"
#include "InstalledLibrary.h"
#include "SettingsBench.h"
#include "frmProfileManager.h"
#include "profileSaveDialog.h"
#include "profileSettings.h"

// The list is a function-local static, built on the first call, so a factory can be added during
// static initialization whatever order the source files initialize in.
std::vector<std::function<QObject*()>>& chooserTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

namespace {

bool save(QWidget* window, const QString& path) {
    // qWait keeps the event loop running for 300 ms, so pending layout and paint events are
    // handled before the grab.
    QTest::qWait(300);
    return window->grab().save(path);
}

// Takes one language's set of pictures with a fresh bench, so the widgets are built under the
// translators installed at that moment. Only a failed first open() stops early. Later steps put
// the call before "&& ok", so one failed picture does not skip the rest, yet the result stays
// false.
bool shootLanguage(const QString& folder, const QString& language) {
    SettingsBench bench;
    if (!bench.open(Installed::kMp4)) {
        return false;
    }
    bench.dialog->resize(bench.dialog->sizeHint());
    const QString prefix = folder + QStringLiteral("/") + language + QStringLiteral("_");
    bool ok = save(bench.dialog.get(), prefix + QStringLiteral("settings_normal.png"));
    frmProfileSaveDialog* saveDialog = bench.dialog->findChild<frmProfileSaveDialog*>();
    saveDialog->setName(QStringLiteral("MP4 H.264 Video"));
    saveDialog->setComment(QStringLiteral("MPEG-4 video with H.264 and AAC"));
    saveDialog->show();
    ok = save(saveDialog, prefix + QStringLiteral("settings_save_as.png")) && ok;
    saveDialog->hide();
    ok = bench.open(Installed::k3DSideBySide) && ok;
    ok = save(bench.dialog.get(), prefix + QStringLiteral("settings_3d.png")) && ok;
    bench.pressCancel();

    // Declared after the bench, so it is destroyed before the library whose node manager it uses.
    frmProfileManager manager(nullptr);
    manager.setNodeManager(&bench.library.manager());
    manager.on_btnCustom_clicked();
    ok = save(&manager, prefix + QStringLiteral("manager_tree.png")) && ok;
    manager.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    manager.findChild<QLineEdit*>(QStringLiteral("edtSearch"))->setText(QStringLiteral("mp4"));
    ok = save(&manager, prefix + QStringLiteral("manager_search.png")) && ok;
    manager.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    return ok;
}

int takeScreenshots(const QString& folder) {
    const QString bin = InstalledLibrary::binDir();
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(bin + QStringLiteral("/skin"));
    skins->SetSkin(QStringLiteral("skin_default"));
    qApp->setStyleSheet(skins->GetStyleSheet(QStringLiteral("skin.css")));
    QDir().mkpath(folder);
    // English is shot before any translator is installed.
    bool ok = shootLanguage(folder, QStringLiteral("en"));
    QTranslator program;
    QTranslator qt;
    if (!program.load(bin + QStringLiteral("/languages/Language_zh_CN.qm"))) {
        return 1;
    }
    // The result is not checked: without this file only Qt's own texts stay untranslated, and the
    // run goes on.
    qt.load(bin + QStringLiteral("/languages/qt_zh_CN.qm"));
    QApplication::installTranslator(&program);
    QApplication::installTranslator(&qt);
    ok = shootLanguage(folder, QStringLiteral("zh")) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tarvo Profile Windows Tests"));
    const QStringList args = app.arguments();
    const int shot = args.indexOf(QStringLiteral("--screenshot"));
    // The option needs a folder after it; as the last argument it is ignored and the suites run.
    if (shot >= 0 && shot + 1 < args.size()) {
        return takeScreenshots(args[shot + 1]);
    }
    int failures = 0;
    for (const auto& make : chooserTestFactories()) {
        std::unique_ptr<QObject> test(make());
        // qExec returns 0 when a suite passes, so the sum is 0 only if none failed.
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // The sum is reduced to 0 or 1 because some platforms keep just the low 8 bits of an exit
    // code, where 256 failures would read as 0.
    return failures == 0 ? 0 : 1;
}
