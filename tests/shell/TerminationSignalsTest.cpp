// SIGTERM and SIGINT reach the program as a Qt signal in its own thread
// instead of ending it where it stands; once the object is gone the
// defaults are back.
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "TerminationSignals.h"

namespace {

// In a child process: the number of requests seen for one SIGTERM and one
// SIGINT as its exit code; with raiseAfter, one more SIGTERM once the object
// is gone (death by it as a negative number).
int childSeeing(bool raiseAfter) {
    const pid_t child = ::fork();
    if (child == 0) {
        static int argc = 1;
        static char name[] = "termination_child";
        static char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        int seen = 0;
        {
            TerminationSignals termination;
            if (!termination.isActive()) {
                ::_exit(100);
            }
            QObject::connect(&termination, &TerminationSignals::terminationRequested,
                             [&](int number) { seen += number == SIGTERM || number == SIGINT; });
            std::raise(SIGTERM);
            std::raise(SIGINT);
            QElapsedTimer clock;
            clock.start();
            while (seen < 2 && clock.elapsed() < 5000) {
                app.processEvents(QEventLoop::WaitForMoreEvents, 100);
            }
        }
        if (raiseAfter) {
            std::raise(SIGTERM);
        }
        ::_exit(seen);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

}  // namespace

TEST(TerminationSignals, BecomeRequestsInTheEventLoop) {
    EXPECT_EQ(2, childSeeing(false));
}

TEST(TerminationSignals, DefaultsComeBackWithTheObject) {
    EXPECT_EQ(-SIGTERM, childSeeing(true));
}
