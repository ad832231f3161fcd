/*
 * Tests where the pop-up frame opens beside its anchor, how it is cut to the room there, and how
 * it closes. AnchorWindow places a button with a chosen number of rows above and below it, popUp
 * opens the frame at that button, and the tests read back its geometry, its visibility and the
 * count of popCloseUp. The closing tests send mouse and key events straight to the frame, because
 * an open pop-up receives clicks made outside it too. isAnchorPressed links the press that closes
 * the frame to the click the anchor gets next.
 */
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "POPControl.h"
#include "WindowKitTestRegistry.h"

namespace {
// A window whose anchor button lies at a chosen distance from the screen's
// top and bottom edges.
struct AnchorWindow {
    QWidget window;
    // Declared after window because its initializer uses it. The window is the button's parent and
    // deletes it.
    QPushButton* anchor = new QPushButton("Profiles", &window);
    // roomAbove: from the screen's top to the anchor's top row;
    // roomBelow: from the anchor's bottom row to the screen's bottom.
    AnchorWindow(int roomAbove, int roomBelow) {
        // Without a frame the window's geometry is exactly its content, so the button lands on the
        // rows asked for.
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The anchor takes all rows that are left: on a screen of 800 rows, 100 above and 300
        // below make it 400 high.
        const int anchorHeight = screen.height() - roomAbove - roomBelow;
        window.setGeometry(screen.left() + 50, screen.top() + roomAbove, 120, anchorHeight);
        anchor->setGeometry(0, 0, 120, anchorHeight);
        window.show();
    }
};
// Window systems show pop-ups without decoration; the offscreen platform
// would give them a frame of its own unless told.
void undecorated(POPControl& pop) {
    // Must come before popUp, since changing window flags hides a widget that is already shown.
    pop.setWindowFlags(pop.windowFlags() | Qt::FramelessWindowHint);
}
}  // namespace

class POPControlTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data() {
        QTest::addColumn<int>("roomAbove");
        QTest::addColumn<int>("roomBelow");
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<bool>("preferBelow");
        QTest::addColumn<bool>("expectBelow");
        QTest::addColumn<int>("expectHeight");
        // The preferred side wins if the frame fits there, else the other side if it fits there:
        // 200 rows do not fit into 150 below, so the next row goes above.
        QTest::newRow("fits below") << 100 << 300 << 200 << true << true << 200;
        QTest::newRow("too little below") << 400 << 150 << 200 << true << false << 200;
        QTest::newRow("prefers above, fits") << 250 << 250 << 200 << false << false << 200;
        QTest::newRow("prefers above, only below fits")
            << 100 << 300 << 200 << false << true << 200;
        // 300 rows fit into neither 80 above nor 100 below, so the larger side is taken whatever
        // the preference, and the height is cut to 100.
        QTest::newRow("fits nowhere, prefer below") << 80 << 100 << 300 << true << true << 100;
        QTest::newRow("fits nowhere, prefer above") << 80 << 100 << 300 << false << true << 100;
        QTest::newRow("fits nowhere, more above") << 120 << 90 << 300 << true << false << 120;
        // With equal room on both sides and no fit, the preference decides.
        QTest::newRow("tie, prefer above") << 100 << 100 << 300 << false << false << 100;
        QTest::newRow("tie, prefer below") << 100 << 100 << 300 << true << true << 100;
    }
    void placement() {
        QFETCH(int, roomAbove);
        QFETCH(int, roomBelow);
        QFETCH(int, frameHeight);
        QFETCH(bool, preferBelow);
        QFETCH(bool, expectBelow);
        QFETCH(int, expectHeight);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Leaves the anchor more than 20 rows; on a smaller screen its height could reach zero or
        // less.
        QVERIFY(screen.height() > roomAbove + roomBelow + 20);

        AnchorWindow w(roomAbove, roomBelow);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Measured as the frame measures it: bottom row to the screen's last
        // row, top row from the screen's first.
        QCOMPARE(screen.bottom() - w.anchor->mapToGlobal(w.anchor->rect().bottomLeft()).y(),
                 roomBelow);
        QCOMPARE(w.anchor->mapToGlobal(QPoint(0, 0)).y() - screen.top(), roomAbove);

        POPControl pop(nullptr);
        undecorated(pop);
        pop.gridLayout()->addWidget(new QLabel("list"));
        // The size set before popUp is the one the frame asks for; popUp may cut it down.
        pop.resize(150, frameHeight);
        QSignalSpy closed(&pop, &POPControl::popCloseUp);
        pop.popUp(w.anchor, preferBelow);
        QVERIFY(pop.isVisible());
        QCOMPARE(pop.height(), expectHeight);
        QCOMPARE(pop.width(), 150);
        const QPoint anchorTopLeft = w.anchor->mapToGlobal(QPoint(0, 0));
        QCOMPARE(pop.x(), anchorTopLeft.x());
        if (expectBelow) {
            // bottomLeft is the anchor's last row and not the one after it, so a frame below
            // starts on that row and overlaps the anchor by one.
            QCOMPARE(pop.y(), w.anchor->mapToGlobal(w.anchor->rect().bottomLeft()).y());
        } else {
            // Above there is no overlap: the frame's last row is the one just before the anchor's
            // first.
            QCOMPARE(pop.geometry().bottom(), anchorTopLeft.y() - 1);
        }
        pop.hidePopup();
        QVERIFY(!pop.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    void widerThanTheScreenIsClipped() {
        AnchorWindow w(100, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        POPControl pop(nullptr);
        undecorated(pop);
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        // The width is cut to the screen's, but the left edge stays at the anchor, 50 pixels in,
        // so the frame reaches past the right edge.
        pop.resize(screenWidth + 200, 100);
        pop.popUp(w.anchor, true);
        QCOMPARE(pop.width(), screenWidth);
        // Never moved sideways to fit.
        QCOMPARE(pop.x(), w.anchor->mapToGlobal(QPoint(0, 0)).x());
        pop.hidePopup();
    }

    void escapeAndOutsideClickClose_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("click outside") << false;
    }
    void escapeAndOutsideClickClose() {
        QFETCH(bool, escape);
        AnchorWindow w(100, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        POPControl pop(nullptr);
        pop.resize(150, 120);
        QSignalSpy closed(&pop, &POPControl::popCloseUp);
        pop.popUp(w.anchor, true);
        QVERIFY(pop.isVisible());

        // Keys and clicks inside leave it open.
        QTest::keyClick(&pop, Qt::Key_Down);
        sendMouse(&pop, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(pop.isVisible());
        QCOMPARE(closed.count(), 0);

        if (escape) {
            QTest::keyClick(&pop, Qt::Key_Escape);
        } else {
            // A point outside the 150 by 120 frame, and too far right for the 120 wide anchor, so
            // the press closes the frame without counting as one on the anchor.
            sendMouse(&pop, QEvent::MouseButtonPress, QPoint(400, -50), Qt::RightButton,
                      Qt::RightButton);
        }
        QVERIFY(!pop.isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!pop.isAnchorPressed());

        // Closed: Escape and hidePopup do nothing more.
        QTest::keyClick(&pop, Qt::Key_Escape);
        // popCloseUp tells of an actual closing, so hiding a closed frame must not send it again.
        pop.hidePopup();
        QCOMPARE(closed.count(), 1);
    }

    void secondAnchorClickLeavesItClosed() {
        AnchorWindow w(100, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        POPControl pop(nullptr);
        pop.resize(150, 120);
        // With pop as context the connection ends when pop is destroyed, which happens before w
        // goes, so the captured references stay valid while it can fire.
        connect(w.anchor, &QPushButton::clicked, &pop, [&] { pop.popUp(w.anchor, true); });
        w.anchor->click();
        QVERIFY(pop.isVisible());

        // The click on the anchor reaches the open frame first...
        const QPoint onAnchor = pop.mapFromGlobal(w.anchor->mapToGlobal(QPoint(10, 10)));
        sendMouse(&pop, QEvent::MouseButtonPress, onAnchor, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!pop.isVisible());
        QVERIFY(pop.isAnchorPressed());
        // ...and then the anchor itself, whose handler asks to pop up again.
        w.anchor->click();
        QVERIFY(!pop.isVisible());
        QVERIFY(!pop.isAnchorPressed());

        // The next click opens it again.
        w.anchor->click();
        QVERIFY(pop.isVisible());
        pop.hidePopup();
    }

    void nullAnchorOpensNothing() {
        POPControl pop(nullptr);
        pop.popUp(nullptr, true);
        QVERIFY(!pop.isVisible());
    }
};

WINDOWKIT_TEST(POPControlTest)
#include "POPControlTest.moc"
