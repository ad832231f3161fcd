#include "PlayerTimeTracker.h"

#include "AVBased/player.h"

namespace {

constexpr int kTrackIntervalMs = 50;

}  // namespace

PlayerTimeTracker::PlayerTimeTracker(AVBased::IPlayer* player, QObject* parent)
    : QObject(parent), m_pPlayer(player) {
    m_timer.setInterval(kTrackIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PlayerTimeTracker::timeout);
}

void PlayerTimeTracker::run() {
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void PlayerTimeTracker::stop() {
    m_timer.stop();
}

void PlayerTimeTracker::timeout() {
    if (m_pPlayer == nullptr) {
        return;
    }
    const quint32 position = m_pPlayer->GetPosition();
    if (position != m_nLastPosition || m_bForce) {
        m_nLastPosition = position;
        emit sig_playTimeChange(position);
    }
}
