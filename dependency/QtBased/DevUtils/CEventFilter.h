// CEventFilter: a process-wide event filter that gives any widget two traits
// of a frameless window without subclassing it: dragging a registered widget
// with the left button moves its top-level window, and a registered widget
// gets a window mask with cut-off corners renewed on every resize.
//
// GUI thread only; instance() creates the filter on first use without
// locking. Registrations end by themselves when the widget is destroyed.
// addDragWidget, setRoundedMask and eventFilter let no exception escape: a
// failure (a null widget: ERR_BAD_POINTER "Bad pointer") is recorded in the
// calling thread's error object and the call returns normally.
#pragma once

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QVector>

class QRect;

class CEventFilter : public QObject {
public:
    explicit CEventFilter(QObject* parent = nullptr);
    ~CEventFilter() override;

    static CEventFilter* instance();

    // The union of the rectangle inset by radius horizontally, the one inset
    // vertically and four corner ellipses of diameter 2 * radius; an empty
    // region for radius 0.
    static QRegion roundedRegion(const QRect& rect, int radius);

    void addDragWidget(QObject* widget);
    // Replaces an earlier radius; the mask follows at the widget's next
    // resize. Radius 0 sets no mask.
    void setRoundedMask(QObject* widget, int radius);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* widget);
    void watchDestruction(QObject* widget);
    void handleDrag(QObject* watched, QEvent* event);

    QPoint m_ptDragPos;
    bool m_bDragging;
    QMap<QObject*, int> m_mapMaskRadius;
    QVector<QObject*> m_vecDragWidgets;
};
