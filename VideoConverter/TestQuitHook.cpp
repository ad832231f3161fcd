#include "TestQuitHook.h"

#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Starts the closing timer at the window's first show, then goes away.
class QuitAfterShown : public QObject {
public:
    QuitAfterShown(QWidget* window, int delayMs) : QObject(window), m_delayMs(delayMs) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            QTimer::singleShot(m_delayMs, window, [window] {
                qDebug("test hook: closing the main window");
                window->close();
            });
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
