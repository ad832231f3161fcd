// A stand-in for logind on a private D-Bus bus that the test run uses as its
// system bus, so that nothing reaches the machine's real logind: sleep
// inhibitor locks are handed out as pipe ends whose closing the test can
// see, and power-off requests are only counted.
#pragma once

#include <atomic>

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QThread>

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    std::atomic<int> inhibitCalls{0};
    std::atomic<int> powerOffCalls{0};
    std::atomic<bool> canPowerOff{true};
    // The read end of the last lock handed out; -1 before the first.
    std::atomic<int> lockReadEnd{-1};

    // True when every copy of the last lock has been closed.
    bool lastLockReleased() const;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);
    QString CanPowerOff();
    void PowerOff(bool interactive);
};

// The private bus and the stand-in on its own thread, for the whole run.
class FakeSystemBus {
public:
    // Starts the bus and points DBUS_SYSTEM_BUS_ADDRESS at it; without
    // dbus-daemon the variable points at nothing, so that the real system
    // bus is never used either way.
    static void start();
    static void stop();
    // Null when no private bus could be started.
    static FakeLogindManager* logind();
    // Takes the stand-in off the bus (true) or puts it back (false).
    static void setLogindAbsent(bool absent);
};
