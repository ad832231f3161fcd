// Internal::PlayerTracker: the preview pane's play-time tracker. A thread
// of its own with a 42 ms timer: while enabled, each tick reads the player's
// position and, when it changed, reports it with sig_playTimeChange (queued
// to the pane in the GUI thread).
//
// The tracker object lives in its own thread (moved there at construction),
// so its slots run there. The player is not owned; it must outlive the
// thread, which its owner quits and waits for before the player goes.
// setEnabled may be called from any thread.
#pragma once

#include <QMutex>
#include <QThread>
#include <atomic>

namespace AVBased {
class IPlayer;
}

namespace Internal {

class PlayerTracker : public QThread {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 42;

    explicit PlayerTracker(AVBased::IPlayer* player);
    ~PlayerTracker() override;

    // A disabled tracker reads nothing and reports nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_bEnabled.load(); }

signals:
    void sig_playTimeChange(quint64 position);

public slots:
    void timeout();

protected:
    // The timer and the thread's event loop, until quit.
    void run() override;

private:
    QMutex m_mutex;
    AVBased::IPlayer* m_pPlayer;
    quint32 m_nLastPosition = 0;
    bool m_bForce = false;
    std::atomic<bool> m_bEnabled{true};
};

}  // namespace Internal
