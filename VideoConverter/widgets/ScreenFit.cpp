#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWidget>

namespace ScreenFit {
namespace {

// The kinds of windows placed here: pop-ups, tool tips and tool windows are
// placed by whoever shows them, next to what they belong to.
bool placedHere(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet ||
           type == Qt::SplashScreen;
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize) || !object->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(object);
        if (!placedHere(widget)) {
            return false;
        }
        if (type == QEvent::Show) {
            // Placed before it is mapped, so it never shows off the area.
            keepWithin(widget);
        } else if (widget->isVisible() && !pending_.contains(widget)) {
            // A window grows while its layouts take a change: it is fitted
            // once they are done, not in the middle of their work.
            pending_.insert(widget);
            QPointer<QWidget> guarded(widget);
            QMetaObject::invokeMethod(
                this,
                [this, guarded, widget] {
                    pending_.remove(widget);
                    if (guarded != nullptr && guarded->isVisible()) {
                        keepWithin(guarded);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QSet<QWidget*> pending_;
};

}  // namespace

QRect availableArea(const QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (screen == nullptr) {
        screen = window->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void keepWithin(QWidget* window) {
    if (window == nullptr || !window->isWindow() ||
        (window->windowState() &
         (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        return;
    }
    const QRect area = availableArea(window);
    if (area.isEmpty()) {
        return;
    }
    // The window manager's frame, where there is one, comes on top.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frame;
    if (window->minimumHeight() > room.height()) {
        if (auto* yielding = dynamic_cast<Yielding*>(window)) {
            yielding->yieldHeight(window->minimumHeight() - room.height());
        }
    }
    if (window->width() > room.width() || window->height() > room.height()) {
        const QSize smaller = window->size().boundedTo(room).expandedTo(window->minimumSize());
        if (smaller != window->size()) {
            window->resize(smaller);
        }
    }
    const QSize outer = window->size() + frame;
    const QPoint at = window->frameGeometry().topLeft();
    // Right and bottom edges inside first, then the top left corner: a
    // window larger than the area keeps its title bar in reach.
    const int x = qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width()));
    const int y = qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at) {
        window->move(x, y);
    }
}

void watchApplication() {
    static QPointer<Watcher> watcher;
    if (watcher != nullptr || QCoreApplication::instance() == nullptr) {
        return;
    }
    watcher = new Watcher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

}  // namespace ScreenFit
