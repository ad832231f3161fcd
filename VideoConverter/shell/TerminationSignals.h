// TerminationSignals: SIGTERM and SIGINT (a logout, "kill", Ctrl+C in a
// terminal) become a Qt signal in the GUI thread instead of ending the
// process on the spot, so that the program can stop a running conversion,
// remove its temporary files and end as it does when the user quits.
//
// The handler only writes the signal's number into a pipe (all it may do);
// a socket notifier reads it in the thread that made the object. One object
// per process; the handlers go back to the defaults when it is destroyed,
// so a second signal while the first is handled ends the process at once.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // signalNumber is SIGTERM or SIGINT.
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
