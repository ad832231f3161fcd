// Runs a test case in a copy of this test program placed in a fresh folder,
// so that code reading files beside the executable (the application folder)
// reads the files the case puts there, and so that the per-user folders
// (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, TMPDIR) are private
// to the case.
//
//   TEST(Suite, Case) {
//       RUN_RELOCATED();
//       ... the case itself, run in the copy ...
//   }
#pragma once

#include <string>

#include <QString>

#include "TestSupport.h"

namespace Relocation {

// True inside the relocated copy.
bool inChild();
// Copies this program to <sandbox>/app/ and runs the current test case
// there; the child's exit status, or -1 when it did not exit normally.
int runCurrentTest(const std::string& sandbox);
// The application folder of the copy (needs the application object).
QString appDir();
// <sandbox>/<name> as seen from the child (HOME and the XDG folders lie in
// the sandbox: "home", "data", "config", "runtime", "tmp").
QString sandboxPath(const QString& name);
// Makes the application object of the child (a QApplication, offscreen when
// QT_QPA_PLATFORM says so); safe to call more than once.
void ensureApplication();

}  // namespace Relocation

#define RUN_RELOCATED()                                                             \
    do {                                                                            \
        if (!Relocation::inChild()) {                                               \
            TestSupport::TempDir sandbox_;                                          \
            ASSERT_EQ(0, Relocation::runCurrentTest(sandbox_.path()))               \
                << "the relocated copy of this case failed (see its output above)"; \
            return;                                                                 \
        }                                                                           \
        Relocation::ensureApplication();                                            \
    } while (0)
