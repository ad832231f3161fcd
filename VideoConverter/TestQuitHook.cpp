#include "TestQuitHook.h"

#include <QDebug>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// Closing before the application's event loop runs (while main still
// finishes the splash) would leave the loop without a window to end it.
void closeInEventLoop(QWidget* window) {
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(10, window, [window] { closeInEventLoop(window); });
        return;
    }
    qDebug("test hook: closing the main window");
    window->close();
}

// Starts the closing timer at the window's first show, then goes away.
class QuitAfterShown : public QObject {
public:
    QuitAfterShown(QWidget* window, int delayMs) : QObject(window), m_delayMs(delayMs) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            QTimer::singleShot(m_delayMs, window, [window] { closeInEventLoop(window); });
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    int m_delayMs;
};

}  // namespace

void scheduleTestQuit(QWidget* window) {
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("TARVO_TEST_QUIT_AFTER_MS", &ok);
    if (!ok || delay < 0 || window == nullptr) {
        return;
    }
    window->installEventFilter(new QuitAfterShown(window, delay));
}
