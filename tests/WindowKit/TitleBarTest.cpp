/*
 * Tests the title bar through the window that owns it: names and texts of its children, maximizing
 * and restoring, and what the minimize and close buttons do under the window's switches. The tests
 * find the tool buttons by object name, click them, and compare geometry, signal counts and which
 * buttons are hidden. The title bar keeps its own maximized state and the geometry to go back to,
 * and the window system's maximized state stays unused. Modes such as dialog mode or fixed size
 * change which buttons are offered and must also block the double click.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "CSkinManager.h"
#include "MyWidget.h"
#include "MyWidgetTitleBar.h"
#include "WindowKitTestRegistry.h"

namespace {
// Searches the whole window and gives null if there is no such button; the tests use the result
// without a check, so the object names must stay as they are.
QToolButton* button(MyWidget& w, const char* name) {
    return w.findChild<QToolButton*>(name);
}
}  // namespace

class TitleBarTest : public QObject {
    Q_OBJECT

private slots:
    void childrenCarryTheSkinNames() {
        MyWidget w(nullptr);
        MyWidgetTitleBar* bar = w.titleBar();
        QVERIFY(bar);
        for (const char* name :
             {"icon", "minimizeButton", "maximizeButton", "restoreButton", "closeButton"}) {
            QToolButton* b = bar->findChild<QToolButton*>(name);
            QVERIFY2(b, name);
            // Without a focus policy a click on a title bar button does not take the keyboard
            // focus from the form.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        QLabel* title = bar->findChild<QLabel*>("title");
        QVERIFY(title);
        QCOMPARE(title->text(), QString("Windows Title"));
        QCOMPARE(bar->height(), 27);
        // The window is not shown in this test, so isHidden is read: it tells whether the button
        // itself was hidden.
        QVERIFY(button(w, "restoreButton")->isHidden());
        QVERIFY(!button(w, "maximizeButton")->isHidden());
        QCOMPARE(button(w, "closeButton")->toolTip(), QString("Close"));
        QCOMPARE(button(w, "restoreButton")->toolTip(), QString("Restore"));

        w.setWindowTitle("Converter");
        QCOMPARE(title->text(), QString("Converter"));
        QCOMPARE(w.windowTitle(), QString("Converter"));
    }

    void maximizeAndRestoreToggle() {
        MyWidget w(nullptr);
        w.setGeometry(40, 50, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect normal = w.geometry();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

        button(w, "maximizeButton")->click();
        // Maximizing is a plain change of geometry to the available area, so isMaximized stays
        // false and only the title bar knows of it.
        QCOMPARE(w.geometry(), area);
        QVERIFY(!w.isMaximized());
        QVERIFY(w.titleBar()->isWindowMaximized());
        QVERIFY(button(w, "maximizeButton")->isHidden());
        QVERIFY(!button(w, "restoreButton")->isHidden());

        button(w, "restoreButton")->click();
        QCOMPARE(w.geometry(), normal);
        QVERIFY(!w.titleBar()->isWindowMaximized());
        QVERIFY(!button(w, "maximizeButton")->isHidden());
        QVERIFY(button(w, "restoreButton")->isHidden());

        // A second maximize saves the geometry anew.
        w.setGeometry(70, 80, 320, 210);
        const QRect moved = w.geometry();
        // The double click must act like the two buttons: the first one maximizes, the second
        // restores.
        QTest::mouseDClick(w.titleBar(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
        QCOMPARE(w.geometry(), area);
        QTest::mouseDClick(w.titleBar(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
        QCOMPARE(w.geometry(), moved);
    }

    void onlyALeftDoubleClickToggles() {
        MyWidget w(nullptr);
        w.setGeometry(40, 50, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect normal = w.geometry();
        QTest::mouseDClick(w.titleBar(), Qt::RightButton, Qt::NoModifier, QPoint(60, 10));
        QCOMPARE(w.geometry(), normal);
        QVERIFY(!w.titleBar()->isWindowMaximized());
    }

    void dialogsAndFixedWindowsNeverMaximize_data() {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("dialog mode") << true;
        QTest::newRow("fixed size") << false;
    }
    void dialogsAndFixedWindowsNeverMaximize() {
        QFETCH(bool, dialog);
        MyWidget w(nullptr);
        // Dialog mode takes away the minimize button as well, while a fixed size leaves it.
        if (dialog) {
            w.setDialogMode(true);
            QVERIFY(button(w, "minimizeButton")->isHidden());
        } else {
            w.setFixedSizeWindow(true);
            QVERIFY(!button(w, "minimizeButton")->isHidden());
        }
        QVERIFY(button(w, "maximizeButton")->isHidden());
        QVERIFY(button(w, "restoreButton")->isHidden());
        w.setGeometry(40, 50, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect normal = w.geometry();
        // Hiding the buttons is not enough: the double click is a second way to maximize and must
        // be blocked too.
        QTest::mouseDClick(w.titleBar(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
        QCOMPARE(w.geometry(), normal);

        // Leaving the mode brings back exactly the button the state asks for.
        if (dialog) {
            w.setDialogMode(false);
            QVERIFY(!button(w, "minimizeButton")->isHidden());
        } else {
            w.setFixedSizeWindow(false);
        }
        // The window was not maximized meanwhile, so the maximize button returns and the restore
        // button stays hidden.
        QVERIFY(!button(w, "maximizeButton")->isHidden());
        QVERIFY(button(w, "restoreButton")->isHidden());
    }

    void minimizeFollowsTheWindowsSwitches() {
        MyWidget w(nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy minimized(&w, &MyWidget::minimizedSignal);

        // With no switch set the button only sends the signal and leaves the window as it is.
        button(w, "minimizeButton")->click();
        QCOMPARE(minimized.count(), 1);
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());

        w.setMinimizeToTaskbar(true);
        QVERIFY(w.isMinimizeToTaskbar());
        // Now the signal is sent and the window is minimized as well.
        button(w, "minimizeButton")->click();
        QCOMPARE(minimized.count(), 2);
        QVERIFY(w.isMinimized());
        QVERIFY(!w.titleBar()->isWindowMaximized());

        w.showNormal();
        // Minimizing to the taskbar is still on, so this shows that hiding takes precedence: the
        // window disappears and the signal count stays at 2.
        w.setHideOnMinimize(true);
        button(w, "minimizeButton")->click();
        QCOMPARE(minimized.count(), 2);
        QVERIFY(w.isHidden());
    }

    void closeAsksTheOwnerWhenTold() {
        MyWidget w(nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy request(&w, &MyWidget::sig_RequestCloseWindow);
        w.setRequestCloseWindow(true);
        // With the request switched on the button only sends the signal, and the window stays open
        // for its owner to decide.
        button(w, "closeButton")->click();
        QCOMPARE(request.count(), 1);
        QVERIFY(w.isVisible());

        w.setCloseButtonEnabled(false);
        QVERIFY(!button(w, "closeButton")->isEnabled());
        // Must be enabled again before the last click, because click does nothing on a disabled
        // button.
        w.setCloseButtonEnabled(true);

        w.setRequestCloseWindow(false);
        button(w, "closeButton")->click();
        QCOMPARE(request.count(), 1);
        QVERIFY(!w.isVisible());
    }

    void titleVisibilityAndIconSize() {
        MyWidget w(nullptr);
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::red);
        w.setWindowIcon(QIcon(pixmap));
        QToolButton* icon = button(w, "icon");
        // The icon side grows with the skin's scale factor and is rounded: a factor of 1.25 gives
        // 30.
        const int side = qRound(24 * CSkinManager::instance()->GetMultiple());
        QCOMPARE(icon->iconSize(), QSize(side, side));
        QVERIFY(!icon->icon().isNull());
        QVERIFY(!w.windowIcon().isNull());
        // One switch hides both the icon and the title text.
        w.setTitleVisible(false);
        QVERIFY(icon->isHidden());
        QVERIFY(w.titleBar()->findChild<QLabel*>("title")->isHidden());
        w.setTitleVisible(true);
        QVERIFY(!icon->isHidden());
    }
};

WINDOWKIT_TEST(TitleBarTest)
#include "TitleBarTest.moc"
