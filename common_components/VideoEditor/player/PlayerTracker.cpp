#include "PlayerTracker.h"

#include <QMutexLocker>
#include <QTimer>

#include "AVBased/player.h"

namespace Internal {

PlayerTracker::PlayerTracker(AVBased::IPlayer* player) : m_pPlayer(player) {
    moveToThread(this);
}

PlayerTracker::~PlayerTracker() {
    quit();
    wait();
}

void PlayerTracker::setEnabled(bool enabled) {
    QMutexLocker lock(&m_mutex);
    m_bEnabled = enabled;
}

void PlayerTracker::run() {
    QTimer timer;
    timer.setInterval(kIntervalMs);
    connect(&timer, &QTimer::timeout, this, &PlayerTracker::timeout, Qt::DirectConnection);
    timer.start();
    exec();
}

void PlayerTracker::timeout() {
    if (!m_bEnabled.load() || m_pPlayer == nullptr) {
        return;
    }
    const quint32 position = m_pPlayer->GetPosition();
    if (position != m_nLastPosition || m_bForce) {
        m_nLastPosition = position;
        emit sig_playTimeChange(position);
    }
}

}  // namespace Internal
