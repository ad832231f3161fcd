/*
 * Places a Qt::Popup frame against an anchor widget and closes it again. popUp measures the room
 * on both sides of the anchor, picks one, clips the size and shows the frame. m_pAnchor then stays
 * set until closeEvent clears it, and the mouse, key and hidePopup paths act only while it is set.
 */
#include "POPControl.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

POPControl::POPControl(QWidget* parent)
    : QFrame(parent, Qt::Popup), m_pAnchor(nullptr), m_bAnchorPressed(false) {
    setAttribute(Qt::WA_MouseTracking);
    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setSpacing(0);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_pGridLayout);
}

POPControl::~POPControl() = default;

void POPControl::popUp(QWidget* anchor, bool preferBelow) {
    if (m_bAnchorPressed) {
        m_bAnchorPressed = false;
        return;
    }
    if (!anchor) {
        return;
    }
    m_pAnchor = anchor;

    const QRect screen = this->screen()->geometry();
    const QPoint belowCorner = anchor->mapToGlobal(anchor->rect().bottomLeft());
    const QPoint aboveCorner = anchor->mapToGlobal(anchor->rect().topLeft());
    const int roomBelow = screen.bottom() - belowCorner.y();
    const int roomAbove = aboveCorner.y() - screen.top();

    int h = height();
    int w = width();
    bool below;
    // The preferred side wins if the full height fits there, then the other side, then the roomier
    // one, a tie going to the preferred side. With a height of 300, 200 below and 250 above,
    // neither fits, so the frame opens above, clipped to 250.
    if (preferBelow) {
        if (roomBelow >= h) {
            below = true;
        } else if (roomAbove > h) {
            below = false;
        } else {
            below = roomBelow >= roomAbove;
        }
    } else {
        if (roomAbove >= h) {
            below = false;
        } else if (roomBelow > h) {
            below = true;
        } else {
            below = roomBelow > roomAbove;
        }
    }
    if (w > screen.width()) {
        w = screen.width();
    }

    QPoint corner;
    if (below) {
        if (h > roomBelow) {
            h = roomBelow;
        }
        corner = belowCorner;
    } else {
        if (h > roomAbove) {
            h = roomAbove;
        }
        // Uses the clipped height, so the frame's lower edge still meets the anchor's top.
        corner = QPoint(aboveCorner.x(), aboveCorner.y() - h);
    }
    resize(w, h);
    move(corner);
    show();
}

void POPControl::hidePopup() {
    if (m_pAnchor) {
        close();
    }
}

void POPControl::closeEvent(QCloseEvent* event) {
    event->accept();
    emit popCloseUp();
    m_pAnchor = nullptr;
}

void POPControl::mousePressEvent(QMouseEvent* event) {
    if (!m_pAnchor) {
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        // A pop-up also receives presses outside its own area, so the point goes through global
        // coordinates into the anchor's. The note is set before close(), so a slot on popCloseUp
        // can already read it through isAnchorPressed().
        const QPoint inAnchor = m_pAnchor->mapFromGlobal(mapToGlobal(event->pos()));
        m_bAnchorPressed = m_pAnchor->rect().contains(inAnchor);
    }
    if (!rect().contains(event->pos())) {
        close();
    }
}

void POPControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_pAnchor) {
        close();
    }
}
