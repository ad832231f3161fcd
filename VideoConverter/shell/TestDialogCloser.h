// A test hook, inert unless the environment variable
// TARVO_TEST_CLOSE_MESSAGE_BOXES_MS holds a number of milliseconds: then
// every modal QMessageBox that stays open that long is logged ("test hook:
// closing message box: ...", with its title, text and details) and closed
// with its OK button. Test suites start the real program with it, so that a
// start-up failure box does not wait for a user who is not there.
// GUI thread, after the application object exists.
#pragma once

void installTestDialogCloser();
