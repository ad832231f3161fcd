#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWindow>
#include <QWidget>

#include "ServerPlace.h"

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

// The window manager's frame around window: none where there is none, and
// none where it is not known. While the manager takes a window on or off
// the screen, the frame Qt reports can be smaller than the window itself.
QRect frameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    return outer.contains(window->geometry()) ? outer : window->geometry();
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose) {
            exposed(object);
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Resize) || !object->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(object);
        if (!placedHere(widget)) {
            return false;
        }
        if (type == QEvent::Show) {
            // Placed before it is mapped, so it never shows off the area,
            // and again once the window manager has framed and placed it.
            keepWithin(widget);
            if (!unexposed_.contains(widget)) {
                unexposed_.append(widget);
            }
        } else if (widget->isVisible()) {
            // A window grows while its layouts take a change: it is fitted
            // once they are done, not in the middle of their work.
            fitLater(widget);
        }
        return false;
    }

private:
    // A shown window's native window is exposed: the window manager has
    // put it on the screen, in its frame, where it chose. Qt may not have
    // heard where that is (ServerPlace.h): it learns it before the window
    // is fitted from there and its pop-ups open.
    void exposed(QObject* object) {
        unexposed_.removeAll(nullptr);
        for (int i = 0; i < unexposed_.size(); ++i) {
            QWidget* widget = unexposed_.at(i);
            if (widget->windowHandle() == object && widget->windowHandle()->isExposed()) {
                unexposed_.removeAt(i);
                ServerPlace::learn(widget);
                fitLater(widget);
                return;
            }
        }
    }

    void fitLater(QWidget* widget) {
        if (pending_.contains(widget)) {
            return;
        }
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

    QSet<QWidget*> pending_;
    // Windows shown whose native window was not exposed since.
    QList<QPointer<QWidget>> unexposed_;
};

}  // namespace

QRect availableArea(const QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(frameOf(window).center());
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
    const QSize frame = frameOf(window).size() - window->size();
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
    const QPoint at = frameOf(window).topLeft();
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
