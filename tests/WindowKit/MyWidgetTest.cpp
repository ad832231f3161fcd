/*
 * Drives the kit's window from outside with synthetic mouse, key and window system events, then
 * compares its geometry, mask, signals and title bar state. Most tests that send such events first
 * wait for the window to be exposed, since they need a real shown window. The drag tests count on
 * ShownWindow's start at 100,100 with a size of 300 by 200, and their expected numbers follow from
 * it. Maximizing is checked through the title bar, which keeps that state itself, and not through
 * the window's own maximized flag.
 */
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include "MyWidget.h"
#include "MyWidgetTitleBar.h"
#include "WindowKitTestRegistry.h"

namespace {
// A MyWidget with a form in its content widget, shown at a known place.
struct ShownWindow {
    // A null parent makes this a top-level window; as a member it is destroyed with the struct at
    // the end of the test.
    MyWidget window{nullptr};
    ShownWindow() {
        auto* layout = new QVBoxLayout;
        // The label gives draggingMovesUnlessImmovable a child widget to press on.
        layout->addWidget(new QLabel("content"));
        window.setContentLayout(layout);
        window.setGeometry(100, 100, 300, 200);
        window.show();
    }
};
}  // namespace

class MyWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void cornersAreCutOff() {
        MyWidget w(nullptr);
        // Smaller than the title bar would allow.
        w.layout()->setSizeConstraint(QLayout::SetNoConstraint);
        w.resize(100, 60);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(100, 60));
        const QRegion mask = w.mask();
        // At 100 by 60 the last pixel is 99,59, so these are the four corner pixels.
        for (QPoint outside : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59)}) {
            QVERIFY2(!mask.contains(outside),
                     qPrintable(QString("%1,%2").arg(outside.x()).arg(outside.y())));
        }
        // The cut is at most four pixels long on an edge: 4,0 is already inside, and so is 95,59,
        // which is four left of the last pixel.
        for (QPoint inside :
             {QPoint(4, 0), QPoint(0, 4), QPoint(95, 59), QPoint(99, 55), QPoint(50, 30)}) {
            QVERIFY2(mask.contains(inside),
                     qPrintable(QString("%1,%2").arg(inside.x()).arg(inside.y())));
        }
        // The spy is made after the first resize and show, so it counts only the resize that
        // follows.
        QSignalSpy resized(&w, &MyWidget::resizeSignal);
        w.resize(120, 80);
        QCOMPARE(resized.count(), 1);
        // The mask must be rebuilt for the new size: the last pixel is now 119,79 and is cut,
        // while 115,79, four to its left, is kept.
        QVERIFY(!w.mask().contains(QPoint(119, 79)));
        QVERIFY(w.mask().contains(QPoint(115, 79)));
    }

    // In a plain QDialog Return and Enter press the default button and Escape rejects the dialog.
    // Each row sends one of these keys.
    void keysDoNotCloseADialog_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void keysDoNotCloseADialog() {
        QFETCH(int, key);
        MyWidget w(nullptr);
        auto* layout = new QVBoxLayout;
        auto* ok = new QPushButton("OK");
        // With a default button present, Return and Enter have something to press, so the test
        // would notice if they still did.
        ok->setDefault(true);
        layout->addWidget(ok);
        w.setContentLayout(layout);
        QSignalSpy clicked(ok, &QPushButton::clicked);
        QSignalSpy finished(&w, &QDialog::finished);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The key goes to the window itself and not to the button, since the window's own handling
        // is under test.
        QTest::keyClick(&w, Qt::Key(key));
        QVERIFY(w.isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(clicked.count(), 0);
    }

    void draggingMovesUnlessImmovable() {
        ShownWindow s;
        MyWidget& w = s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint start = w.pos();
        // 150,100 is the middle of the 300 by 200 window, far from the resizing border, so the
        // press starts a move. From 100,100 the window goes to 130,110 and keeps its size.
        dragWith(&w, QPoint(150, 100), QPoint(30, 10));
        QCOMPARE(w.pos(), start + QPoint(30, 10));
        QCOMPARE(w.size(), QSize(300, 200));

        // A press on a child that does not take it moves the window too.
        QLabel* label = w.findChild<QLabel*>();
        QVERIFY(label);
        const QPoint before = w.pos();
        // dragWith takes points in the window's coordinates, so the label's point is mapped first.
        const QPoint inLabel = label->mapTo(&w, QPoint(2, 2));
        dragWith(&w, inLabel, QPoint(-20, 5));
        QCOMPARE(w.pos(), before + QPoint(-20, 5));

        w.setMovable(false);
        const QPoint fixed = w.pos();
        dragWith(&w, QPoint(150, 100), QPoint(30, 10));
        QCOMPARE(w.pos(), fixed);
    }

    void borderResizesUnlessFixed() {
        ShownWindow s;
        MyWidget& w = s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 299,199 is the last pixel of a 300 by 200 window, its bottom right corner. Dragging it
        // by 20,10 gives 320 by 210, which is why the next drag starts at 319,209.
        dragWith(&w, QPoint(299, 199), QPoint(20, 10));
        QCOMPARE(w.size(), QSize(320, 210));

        w.setResizable(false);
        const QRect before = w.geometry();
        dragWith(&w, QPoint(319, 209), QPoint(20, 10));
        QCOMPARE(w.size(), before.size());

        w.setResizable(true);
        // Resizing is allowed again just before, so it is the fixed size alone that must stop the
        // drag: the two switches work separately.
        w.setFixedSizeWindow(true);
        QVERIFY(w.titleBar()->findChild<QToolButton*>("maximizeButton")->isHidden());
        dragWith(&w, QPoint(w.width() - 1, w.height() - 1), QPoint(20, 10));
        QCOMPARE(w.size(), before.size());

        w.setFixedSizeWindow(false);
        // With the fixed size lifted the corner works again: 320 less 20 and 210 less 10 give the
        // first size back.
        dragWith(&w, QPoint(w.width() - 1, w.height() - 1), QPoint(-20, -10));
        QCOMPARE(w.size(), QSize(300, 200));
    }

    void dialogModeIsMovableButNotResizable() {
        ShownWindow s;
        MyWidget& w = s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Moving is switched off first to show that dialog mode makes the window movable all the
        // same.
        w.setMovable(false);
        w.setDialogMode(true);
        const QPoint start = w.pos();
        dragWith(&w, QPoint(299, 199), QPoint(20, 10));
        QCOMPARE(w.size(), QSize(300, 200));
        dragWith(&w, QPoint(150, 100), QPoint(15, 5));
        // Only the fact of the move is checked here, not its distance.
        QVERIFY(w.pos() != start);
    }

    void maximizedWindowStaysPut() {
        ShownWindow s;
        MyWidget& w = s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The same slot maximizes and restores, so the second call below puts the window back at
        // 100,100.
        w.titleBar()->on_btnMaximize_clicked();
        const QRect maximized = w.geometry();
        // Neither the middle nor the corner may react while maximized: one would move the window,
        // the other resize it.
        dragWith(&w, QPoint(150, 100), QPoint(30, 10));
        dragWith(&w, QPoint(w.width() - 1, w.height() - 1), QPoint(-30, -10));
        QCOMPARE(w.geometry(), maximized);
        w.titleBar()->on_btnMaximize_clicked();
        dragWith(&w, QPoint(150, 100), QPoint(30, 10));
        // Moving works again after the restore: 100,100 plus 30,10.
        QCOMPARE(w.pos(), QPoint(130, 110));
    }

    void windowManagerMaximizeGoesThroughTheTitleBar() {
        ShownWindow s;
        MyWidget& w = s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect normal = w.geometry();
        const QRect area = w.screen()->availableGeometry();
        // Plays a window manager that has maximized the window. The window must turn this into the
        // title bar's own kind of maximizing, so isMaximized is false while the geometry covers
        // the available area.
        QWindowSystemInterface::handleWindowStateChanged<
            QWindowSystemInterface::SynchronousDelivery>(w.windowHandle(), Qt::WindowMaximized);
        // Runs whatever the window has queued in answer to the state change before the results are
        // read.
        QCoreApplication::processEvents();
        QVERIFY(!w.isMaximized());
        QVERIFY(w.titleBar()->isWindowMaximized());
        QCOMPARE(w.geometry(), area);
        QVERIFY(w.titleBar()->findChild<QToolButton*>("maximizeButton")->isHidden());

        // A second request while so maximized only lays it over the area again.
        w.move(area.topLeft() + QPoint(5, 5));
        QWindowSystemInterface::handleWindowStateChanged<
            QWindowSystemInterface::SynchronousDelivery>(w.windowHandle(), Qt::WindowMaximized);
        QCoreApplication::processEvents();
        QCOMPARE(w.geometry(), area);
        QVERIFY(w.titleBar()->isWindowMaximized());

        // The restore must lead back to the geometry from before the first request. Had the second
        // request saved the geometry anew, the maximized rectangle would come back instead.
        w.titleBar()->on_btnMaximize_clicked();
        QCOMPARE(w.geometry(), normal);
    }

    void windowManagerCloseAsksTheOwner() {
        ShownWindow s;
        MyWidget& w = s.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy request(&w, &MyWidget::sig_RequestCloseWindow);
        w.setRequestCloseWindow(true);
        // This close arrives by way of the window system, as from a window manager, unlike the
        // direct call to close below.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            w.windowHandle());
        QCOMPARE(request.count(), 1);
        // A close the program asks for itself does not ask again.
        w.show();
        w.close();
        QCOMPARE(request.count(), 1);
    }

    void iconForAllReachesOnlyOtherKitWindows() {
        MyWidget a(nullptr);
        MyWidget b(nullptr);
        QWidget plain;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        const QIcon icon(pixmap);
        a.setWindowIconForAll(icon);
        // QIcon has no comparison operator; equal cache keys show that both hold the same icon
        // data.
        QCOMPARE(b.windowIcon().cacheKey(), icon.cacheKey());
        QVERIFY(!b.titleBar()->findChild<QToolButton*>("icon")->icon().isNull());
        QCOMPARE(QApplication::windowIcon().cacheKey(), icon.cacheKey());
        // A plain window falls back to the application icon but was never
        // given one of its own.
        QVERIFY(!plain.testAttribute(Qt::WA_SetWindowIcon));
        QVERIFY(b.testAttribute(Qt::WA_SetWindowIcon));
        // All test classes run in one QApplication, so the icon is taken back lest later tests
        // inherit it.
        QApplication::setWindowIcon(QIcon());
    }

    void menuBarIsMadeOnceAndCanBeReplaced() {
        MyWidget w(nullptr);
        w.setContentLayout(new QVBoxLayout);
        QMenuBar* bar = w.menuBar();
        QVERIFY(bar);
        // The first call makes the bar and later calls must return that same one.
        QCOMPARE(w.menuBar(), bar);
        QCOMPARE(w.contentWidget()->layout()->menuBar(), bar);

        auto* corner = new QToolButton;
        bar->setCornerWidget(corner, Qt::TopRightCorner);
        // A QPointer turns null when its object is deleted, which lets the test see the end of the
        // replaced bar.
        QPointer<QMenuBar> old(bar);
        auto* replacement = new QMenuBar(&w);
        w.setMenuBar(replacement);
        QCOMPARE(w.menuBar(), replacement);
        // The corner widget must be handed over to the new bar; left behind, it would be deleted
        // with the old one.
        QCOMPARE(replacement->cornerWidget(Qt::TopRightCorner), corner);
        // deleteLater acts only when its event is delivered, and no event loop runs here, so the
        // pending deletions are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());

        // Setting the same bar again keeps it.
        w.setMenuBar(replacement);
        // Had the window scheduled its current bar for deletion, this would carry it out and the
        // next check would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.menuBar(), replacement);
    }

    void menuBarBeforeTheFormWaitsForItsLayout() {
        MyWidget w(nullptr);
        // The bar is asked for while there is no content layout yet; the window must keep it and
        // put it into the layout once that is set.
        QMenuBar* bar = w.menuBar();
        QVERIFY(bar);
        w.setContentLayout(new QVBoxLayout);
        QCOMPARE(w.contentWidget()->layout()->menuBar(), bar);
    }

    void nativeFrameSwapsTheTitleBar() {
        MyWidget w(nullptr);
        // The flags are compared as one number, so a single flag added or dropped fails here.
        QCOMPARE(int(w.windowFlags()), 0x0800E801);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setNativeFrame(true);
        // Changing window flags hides a widget in Qt, so a window that was visible has to be shown
        // again after the swap.
        QVERIFY(w.isVisible());
        QVERIFY(w.titleBar()->isHidden());
        QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
        w.setNativeFrame(false);
        QVERIFY(!w.titleBar()->isHidden());
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);

        w.setMinimizeButtonHint(false);
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        w.setMaximizeButtonHint(false);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    }
};

WINDOWKIT_TEST(MyWidgetTest)
#include "MyWidgetTest.moc"
