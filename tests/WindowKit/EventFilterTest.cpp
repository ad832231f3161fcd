/*
 * Drives the event filter that moves a window when a registered child is dragged and keeps a
 * rounded mask in step with a widget's size. Most cases use the shared instance; the last builds
 * its own filter to check that registrations end with their widget. Errors are read from a global
 * exception record, which is cleared around each case so that none sees another's report.
 */
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QtTest>

#include "BaseException.h"
#include "CEventFilter.h"
#include "MyWidget.h"
#include "WindowKitTestRegistry.h"

namespace {
// Counts the mouse events that reach it.
class MouseCounter : public QLabel {
public:
    int presses = 0;
    int moves = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        ++presses;
        QLabel::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        ++moves;
        QLabel::mouseMoveEvent(e);
    }
};

// A shown window with one child. The layout reparents the child to top, which deletes it, so the
// raw pointer is good for as long as the Window lives.
struct Window {
    QWidget top;
    MouseCounter* child = new MouseCounter;
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(child);
        top.setGeometry(200, 150, 240, 160);
        top.show();
    }
};
}  // namespace

class EventFilterTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ReleaseTarvoException(); }
    void cleanup() { ReleaseTarvoException(); }

    void leftDragOfAChildMovesItsWindow() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.top));
        CEventFilter::instance()->addDragWidget(w.child);
        CEventFilter::instance()->addDragWidget(w.child);
        const QPoint start = w.top.frameGeometry().topLeft();
        dragWith(w.child, QPoint(5, 5), QPoint(30, 10));
        QCOMPARE(w.top.frameGeometry().topLeft(), start + QPoint(30, 10));
        // The widget still sees its own events; a second registration did not
        // double the movement above.
        QCOMPARE(w.child->presses, 1);
        // One drag reaches the child as one press and two moves; a filter that swallowed events
        // would leave both counters at 0.
        QCOMPARE(w.child->moves, 2);

        dragWith(w.child, QPoint(5, 5), QPoint(25, 25), Qt::RightButton);
        // The right button must not drag, so the window stays where the first drag left it.
        QCOMPARE(w.top.frameGeometry().topLeft(), start + QPoint(30, 10));
    }

    void roundedMaskFollowsResizes() {
        // Hidden widgets get their resize events only when shown.
        QWidget plain;
        plain.resize(50, 50);
        plain.show();
        CEventFilter::instance()->setRoundedMask(&plain, 0);
        plain.resize(100, 60);
        QVERIFY(plain.mask().isEmpty());

        CEventFilter::instance()->setRoundedMask(&plain, 4);
        // The widget is already 100 x 60, and resizing to the same size sends no event. The detour
        // over 101 forces one, so the mask is rebuilt with radius 4.
        plain.resize(101, 60);
        plain.resize(100, 60);
        MyWidget kit(nullptr);
        // Otherwise the layout's minimum size could keep the widget from being 100 x 60, and the
        // masks could not be compared.
        kit.layout()->setSizeConstraint(QLayout::SetNoConstraint);
        kit.resize(100, 60);
        kit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kit));
        QCOMPARE(kit.size(), QSize(100, 60));
        QCOMPARE(plain.mask(), kit.mask());

        CEventFilter::instance()->setRoundedMask(&plain, 10);
        plain.resize(100, 61);
        // With radius 10 the centre of pixel (2, 2) is about 10.6 from the corner circle's centre
        // at (10, 10), so it is cut off; with radius 4 the distance is about 2.1 and it stays.
        QVERIFY(!plain.mask().contains(QPoint(2, 2)));
        QVERIFY(kit.mask().contains(QPoint(2, 2)));
    }

    void nullWidgetIsReportedAndIgnored() {
        CEventFilter::instance()->addDragWidget(nullptr);
        QCOMPARE(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
        QCOMPARE(QString(GetTarvoException()->GetMessage()), QString("Bad pointer"));
        // Cleared so that the next check cannot pass on the report of the first call.
        ReleaseTarvoException();
        CEventFilter::instance()->setRoundedMask(nullptr, 4);
        QCOMPARE(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    }

    void destroyedWidgetsAreForgotten() {
        // A new widget at a freed address must not inherit a registration.
        CEventFilter filter;
        // Building both widgets in the same storage guarantees the equal address, which the heap
        // would give only by chance.
        alignas(QWidget) unsigned char storage[sizeof(QWidget)];
        auto* first = new (storage) QWidget;
        filter.setRoundedMask(first, 6);
        filter.addDragWidget(first);
        first->~QWidget();
        auto* second = new (storage) QWidget;
        QCOMPARE(static_cast<void*>(second), static_cast<void*>(first));
        // Installed by hand so that the resize does reach the filter; a surviving entry for this
        // address would then set a mask.
        second->installEventFilter(&filter);
        second->resize(80, 80);
        second->show();
        QVERIFY(second->mask().isEmpty());
        second->~QWidget();
    }
};

WINDOWKIT_TEST(EventFilterTest)
#include "EventFilterTest.moc"
