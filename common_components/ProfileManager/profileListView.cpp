#include "profileListView.h"

#include <QEvent>
#include <QMouseEvent>

ProfileListView::ProfileListView(QWidget* parent) : QListView(parent) {
    // Moves without a pressed button must arrive: hovering is how the
    // chooser is driven. They arrive over the viewport.
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
}

bool ProfileListView::event(QEvent* event) {
    const bool handled = QListView::event(event);
    // A widget made after the application's style sheet was set gets its
    // style (and its qproperty- values) only when it is first polished.
    if (event->type() == QEvent::Polish) {
        loadSelectionImage();
    }
    return handled;
}

void ProfileListView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        loadSelectionImage();
    }
}

void ProfileListView::loadSelectionImage() {
    if (m_imgSelectItem.isEmpty()) {
        return;
    }
    // Loaded in place (the models hold this member's address); a file that
    // cannot be read leaves a null pixmap, and rows get the plain background.
    m_selectionPixmap.load(m_imgSelectItem);
}

void ProfileListView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index != currentIndex()) {
        emit mouseMoveIndex(index);
    }
}
