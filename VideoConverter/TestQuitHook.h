// A test hook, inert unless the environment variable
// TARVO_TEST_QUIT_AFTER_MS holds a number of milliseconds: then the window
// is closed that long after it was first shown, so that a test that runs the
// real program sees a complete ordinary shut-down (settings and profile
// files written). GUI thread.
#pragma once

class QWidget;

void scheduleTestQuit(QWidget* window);
