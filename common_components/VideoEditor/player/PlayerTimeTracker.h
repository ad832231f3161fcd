// PlayerTimeTracker: the full-screen control bar's position tracker. While
// started it reads the player's position every 50 ms in the GUI thread and
// reports each change.
//
// Made by MyPlayerCtrWidget::setPlayer for one player (not owned, which
// must outlive its use here); a child of the bar. GUI thread.
#pragma once

#include <QObject>
#include <QTimer>

namespace AVBased {
class IPlayer;
}

class PlayerTimeTracker : public QObject {
    Q_OBJECT
public:
    PlayerTimeTracker(AVBased::IPlayer* player, QObject* parent);

    // Starts reporting (again a no-op while running); the timer is
    // connected once, so repeated starts never add reports.
    void run();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void sig_playTimeChange(quint64 position);

public slots:
    void timeout();

private:
    AVBased::IPlayer* m_pPlayer;
    QTimer m_timer;
    quint32 m_nLastPosition = 0;
    bool m_bForce = false;
};
