// The recommended-products window (its form, its setting, its probe's relay)
// and the main window's page and skin buttons and language icons.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "CAppSettings.h"
#include "CNetWorkProbeEngine.h"
#include "CSkinManager.h"
#include "MessageBoxRecorder.h"
#include "WebViewDialog.h"
#include "WindowLookup.h"
#include "WindowSandbox.h"
#include "mymainwindow.h"
#include "usersettings.h"

using WindowLookup::child;

namespace {

// The page address of this suite's configuration.
const QString kPage = QStringLiteral("http://127.0.0.1:9/products/");
// The page opens by itself this long after its button appears, and a bit.
constexpr int kAutoOpenWaitMs = 8000;

QVariant storedShowAgain() {
    return openUserSettings()->value(QStringLiteral("Settings/ShowWebViewAgain"));
}

// The language menu's actions of a main window: the group whose entries
// carry locale codes.
QList<QAction*> languageActions(MyMainWindow& window) {
    const QRegularExpression code(QStringLiteral("^[a-z]{2}_[A-Z]{2}$"));
    for (QActionGroup* group : window.findChildren<QActionGroup*>()) {
        const QList<QAction*> actions = group->actions();
        if (!actions.isEmpty() && code.match(actions.first()->data().toString()).hasMatch()) {
            return actions;
        }
    }
    return {};
}

QString writeIcon(const QTemporaryDir& dir, const QString& name, Qt::GlobalColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

}  // namespace

class WebPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        m_boxes = new MessageBoxRecorder(this);
    }

    void windowHasItsFormAndTitle() {
        WebViewDialog dialog(nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("WebViewDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Recommended Products"));
        QCOMPARE(child<QCheckBox>(&dialog, "cbShowAgain")->text(),
                 QStringLiteral("Don't show this again"));
        QCOMPARE(child<QToolButton>(&dialog, "btnReLoad")->text(), QStringLiteral("Refresh"));
        QCOMPARE(child<QToolButton>(&dialog, "btnReLoad")->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(child<QToolButton>(&dialog, "btnOk")->text(), QStringLiteral(" OK"));
        QCOMPARE(child<QWidget>(&dialog, "MyWebViewClass")->maximumSize(), QSize(585, 450));
    }

    void checkBoxKeepsTheShowAgainSetting() {
        WebViewDialog dialog(nullptr);
        auto* box = child<QCheckBox>(&dialog, "cbShowAgain");
        box->setChecked(true);
        QCOMPARE(storedShowAgain(), QVariant(true));
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(storedShowAgain(), QVariant(true));
        box->setChecked(false);
        QCOMPARE(storedShowAgain(), QVariant(false));
    }

    void refreshDoesNothingAndOkCloses() {
        WebViewDialog dialog(nullptr);
        dialog.loadUrl(kPage);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString linkBefore = child<QLabel>(&dialog, "pageLink")->text();
        QVERIFY(linkBefore.contains(kPage));
        QTest::keyClick(&dialog, Qt::Key_F5);
        child<QToolButton>(&dialog, "btnReLoad")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QLabel>(&dialog, "pageLink")->text(), linkBefore);
        QCOMPARE(dialog.pageUrl(), kPage);
        child<QToolButton>(&dialog, "btnOk")->click();
        QVERIFY(!dialog.isVisible());
    }

    void probeAnswerReachesTheGuiThread() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        WebViewDialog dialog(nullptr);
        QSignalSpy visible(&dialog, &WebViewDialog::PostButtonVisible);
        dialog.setProbeUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(port));
        dialog.startProbe();
        QVERIFY(visible.wait(10000));
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.at(0).at(0).toBool(), false);
    }

    void hiddenPageButtonOpensNothing() {
        MyMainWindow window(nullptr, nullptr);
        WebViewDialog* dialog = window.webViewDialog();
        QVERIFY(dialog != nullptr);
        QVERIFY(!child<QToolButton>(&window, "btnViewPage")->isVisibleTo(&window));
        window.on_btnViewPage_clicked();
        QVERIFY(!dialog->isVisible());
    }

    void pageButtonOpensTheConfiguredPage() {
        // The user asked not to see the page again: it opens only on a click.
        openUserSettings()->setValue(QStringLiteral("Settings/ShowWebViewAgain"), true);
        {
            MyMainWindow window(nullptr, nullptr);
            WebViewDialog* dialog = window.webViewDialog();
            auto* button = child<QToolButton>(&window, "btnViewPage");
            window.SpecialButtonVisible(true);
            QVERIFY(button->isVisibleTo(&window));
            QTest::qWait(kAutoOpenWaitMs);
            QVERIFY(!dialog->isVisible());
            button->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->pageUrl(), kPage);
            dialog->close();
            window.SpecialButtonVisible(false);
            QVERIFY(!button->isVisibleTo(&window));
        }
        // Otherwise the page opens by itself once its button shows.
        openUserSettings()->setValue(QStringLiteral("Settings/ShowWebViewAgain"), false);
        {
            MyMainWindow window(nullptr, nullptr);
            WebViewDialog* dialog = window.webViewDialog();
            window.SpecialButtonVisible(true);
            QVERIFY(!dialog->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), kAutoOpenWaitMs);
            QCOMPARE(dialog->pageUrl(), kPage);
            dialog->close();
        }
    }

    void skinButtonAppliesTheSkinAgain() {
        MyMainWindow window(nullptr, nullptr);
        const QString sheet = CSkinManager::instance()->GetStyleSheet(QStringLiteral("skin.css"));
        QVERIFY(!sheet.isEmpty());
        qApp->setStyleSheet(QString());
        child<QToolButton>(&window, "btnEvaluatePage")->click();
        QCOMPARE(qApp->styleSheet(), sheet);
    }

    void iconNamesGiveTheLanguageActionsTheirIcons() {
        QTemporaryDir icons;
        const QString red = writeIcon(icons, QStringLiteral("red.png"), Qt::red);
        const QString blue = writeIcon(icons, QStringLiteral("blue.png"), Qt::blue);
        MyMainWindow window(nullptr, nullptr);
        const QList<QAction*> actions = languageActions(window);
        QVERIFY2(actions.size() >= 2, "the program ships two languages");

        window.setProperty("IconNameList", red + QLatin1Char('|') + blue);
        QCOMPARE(window.property("IconNameList").toString(), red + QLatin1Char('|') + blue);
        QVERIFY(!actions[0]->icon().isNull());
        QVERIFY(!actions[1]->icon().isNull());

        // An empty part gives no picture; a list shorter than the menu
        // leaves the rest without one, and nothing breaks.
        window.setProperty("IconNameList", QStringLiteral("|") + blue);
        QVERIFY(actions[0]->icon().isNull());
        QVERIFY(!actions[1]->icon().isNull());
        window.setProperty("IconNameList", red);
        QVERIFY(!actions[0]->icon().isNull());
        QVERIFY(actions[1]->icon().isNull());
        window.setProperty("IconNameList", QString());
        QVERIFY(actions[0]->icon().isNull());

        // The skin's style sheet reaches the property.
        window.setStyleSheet(
            QStringLiteral("MyMainWindow { qproperty-IconNameList: \"%1|%2\"; }").arg(blue, red));
        window.ensurePolished();
        QCOMPARE(window.property("IconNameList").toString(), blue + QLatin1Char('|') + red);
        QVERIFY(!actions[1]->icon().isNull());
    }

private:
    MessageBoxRecorder* m_boxes = nullptr;
};

int main(int argc, char* argv[]) {
    if (!inWindowSandbox()) {
        return runInWindowSandbox(argc, argv);
    }
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        return 1;
    }
    WebPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WebPageTest.moc"
