// Powering the computer off at the end of a conversion batch. The program
// asks through one small interface, so that tests put a stand-in in the
// place of the real service and never power anything off.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMessageBox;
class QTimer;

class IComputerShutdown {
public:
    virtual ~IComputerShutdown() = default;
    // Begins powering the computer off after noticeSeconds, during which the
    // user is told and may call it off; returns at once. False when no way
    // to power off was found (the user is told so).
    virtual bool shutDown(int noticeSeconds) = 0;
};

// The process's way to power off: a LogindShutdown made on first use, or the
// stand-in that setComputerShutdown installed.
IComputerShutdown& computerShutdown();
// Puts service (not owned; it must outlive its use) in the place of the
// default; null puts the default back.
void setComputerShutdown(IComputerShutdown* service);

// Powers the computer off once a notice with a countdown has run out, with a
// Cancel button that calls it off: whichever way the computer is then
// powered off, the user sees the same notice first. At the end of the
// countdown logind powers off over the system D-Bus (PowerOff of
// org.freedesktop.login1.Manager); where it cannot (no system bus, no
// logind, or it refuses), the fallback command runs ("shutdown -h now": the
// notice was the user's time to call it off). Where neither way is there,
// or the command cannot be started, the notice says the computer cannot be
// shut down.
class LogindShutdown : public QObject, public IComputerShutdown {
    Q_OBJECT
public:
    explicit LogindShutdown(QObject* parent = nullptr);
    ~LogindShutdown() override;

    bool shutDown(int noticeSeconds) override;
    // The command run without logind; tests point it at a harmless program.
    void setFallbackCommand(const QString& program, const QStringList& arguments);
    // True while a countdown runs.
    bool isPending() const;
    // Stops a running countdown; nothing is powered off.
    void callOff();

signals:
    // Emitted once the power-off was handed to logind or the fallback ran.
    void powerOffRequested(bool viaLogind);

private:
    bool logindCanPowerOff() const;
    bool callLogindPowerOff() const;
    bool fallbackFound() const;
    bool runFallback();
    void tick();
    void finishCountdown();
    QMessageBox* notice();
    void showNotice();
    // The notice says why the computer is not shut down.
    void tellCannotShutDown(const QString& why);

    QString m_fallbackProgram;
    QStringList m_fallbackArguments;
    QTimer* m_timer = nullptr;
    QMessageBox* m_notice = nullptr;
    int m_secondsLeft = 0;
};
