/*
 * Carries SIGTERM and SIGINT from the signal handler into the Qt event loop. The handler writes
 * the signal number to a pipe, and a socket notifier on the read end triggers readPipe, which
 * emits terminationRequested. The pipe is global because a handler receives no object, so a second
 * instance stays inactive while the first holds it.
 */
#include "TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QDebug>
#include <QSocketNotifier>
#include <cerrno>

namespace {

int g_pipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int signalNumber) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // Nothing to do when the pipe is full: a request is already waiting.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    // A second signal of the same kind ends the process at once.
    ::signal(signalNumber, SIG_DFL);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("%s: no pipe for the termination signals", Q_FUNC_INFO);
        return;
    }
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) {
        ::sigaction(number, &action, nullptr);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    // Handlers go before the pipe closes; otherwise a late signal would write to a closed or
    // reused descriptor.
    for (int number : kSignals) {
        ::signal(number, SIG_DFL);
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readPipe() {
    unsigned char number = 0;
    // The read end is non-blocking, so the loop ends once the pipe is empty.
    while (::read(g_pipe[0], &number, 1) == 1) {
        qDebug("%s: signal %d", Q_FUNC_INFO, number);
        emit terminationRequested(number);
    }
}
