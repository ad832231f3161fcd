// The main window's end-of-batch services for the conversion window: the
// completion sound and powering the computer off.
#include <QDebug>

#include "computershutdown.h"
#include "mymainwindow.h"
#include "soundplayer.h"
#include "systemhelpers.h"

namespace {
// Seconds the user is told before the computer powers off.
constexpr int kShutDownNoticeSeconds = 60;
}  // namespace

void MyMainWindow::ShutDownComputer() {
    qDebug("%s", Q_FUNC_INFO);
    keepSystemAwake(true);
    if (!computerShutdown().shutDown(kShutDownNoticeSeconds)) {
        qDebug("%s: the computer cannot be powered off from here", Q_FUNC_INFO);
    }
}

void MyMainWindow::VoiceControlSystem(QString name) {
    qDebug("%s", Q_FUNC_INFO);
    playSound(name);
}
