#include "CEventFilter.h"

#include <QMouseEvent>
#include <QRect>
#include <QWidget>

#include "BaseException.h"

namespace {

// QObject::eventFilter is protected; a pointer to member formed through a
// derived class may still call it on any object, and the call dispatches to
// the object's own override.
struct FilterCall : QObject {
    static bool ask(QObject* watched, QEvent* event) {
        bool (QObject::*filter)(QObject*, QEvent*) = &FilterCall::eventFilter;
        return (watched->*filter)(watched, event);
    }
};

void requireObject(const QObject* widget) {
    if (!widget) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
}

}  // namespace

CEventFilter::CEventFilter(QObject* parent)
    : QObject(parent), m_ptDragPos(0, 0), m_bDragging(false) {}

CEventFilter::~CEventFilter() = default;

CEventFilter* CEventFilter::instance() {
    static CEventFilter filter(nullptr);
    return &filter;
}

QRegion CEventFilter::roundedRegion(const QRect& r, int radius) {
    if (radius <= 0) {
        return QRegion();
    }
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const int d = 2 * radius;
    QRegion region(QRect(QPoint(x1 + radius, y1), QPoint(x2 - radius, y2)));
    region += QRect(QPoint(x1, y1 + radius), QPoint(x2, y2 - radius));
    region += QRegion(QRect(QPoint(x1, y1), QPoint(x1 + d - 1, y1 + d - 1)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(x2 - d + 1, y1), QPoint(x2, y1 + d - 1)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(x1, y2 - d + 1), QPoint(x1 + d - 1, y2)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(x2 - d + 1, y2 - d + 1), QPoint(x2, y2)), QRegion::Ellipse);
    return region;
}

void CEventFilter::watchDestruction(QObject* widget) {
    // A destroyed widget's address may be reused by a new object, which must
    // not inherit the registration.
    if (!m_vecDragWidgets.contains(widget) && !m_mapMaskRadius.contains(widget)) {
        connect(widget, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
    }
}

void CEventFilter::forget(QObject* widget) {
    m_vecDragWidgets.removeAll(widget);
    m_mapMaskRadius.remove(widget);
}

void CEventFilter::addDragWidget(QObject* widget) {
    TARVO_BOUNDARY_VOID([&] {
        requireObject(widget);
        if (m_vecDragWidgets.contains(widget)) {
            return;
        }
        watchDestruction(widget);
        widget->installEventFilter(this);
        m_vecDragWidgets.append(widget);
    });
}

void CEventFilter::setRoundedMask(QObject* widget, int radius) {
    TARVO_BOUNDARY_VOID([&] {
        requireObject(widget);
        if (!m_mapMaskRadius.contains(widget)) {
            watchDestruction(widget);
            widget->installEventFilter(this);
        }
        m_mapMaskRadius[widget] = radius;
    });
}

void CEventFilter::handleDrag(QObject* watched, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_ptDragPos = mouse->globalPos();
            m_bDragging = true;
            event->accept();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_ptDragPos = QPoint(0, 0);
            m_bDragging = false;
            event->accept();
        }
    }
    if (m_bDragging && event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        if (auto* w = qobject_cast<QWidget*>(watched)) {
            QWidget* top = w->window();
            if (top) {
                top->move(top->frameGeometry().topLeft() + (mouse->globalPos() - m_ptDragPos));
                m_ptDragPos = mouse->globalPos();
            }
        }
        event->accept();
    }
}

bool CEventFilter::eventFilter(QObject* watched, QEvent* event) {
    return TARVO_BOUNDARY(false, [&] {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
                if (m_vecDragWidgets.contains(watched)) {
                    handleDrag(watched, event);
                }
                break;
            case QEvent::Resize: {
                auto it = m_mapMaskRadius.constFind(watched);
                auto* w = qobject_cast<QWidget*>(watched);
                if (it != m_mapMaskRadius.constEnd() && w && it.value() > 0) {
                    w->setMask(roundedRegion(w->rect(), it.value()));
                }
                break;
            }
            default:
                break;
        }
        // The filter never swallows an event; the watched object decides.
        return FilterCall::ask(watched, event);
    });
}
