// A test hook, inert unless the environment variable
// TARVO_TEST_HOLD_BEFORE_GUID_CHECK names a file: then the start logs
// "test hook: holding before the GUID check" and waits (at most a minute)
// until that file exists, so that a test can start another instance while
// this one is still starting. GUI thread, before the event loop.
#pragma once

void holdBeforeGuidCheckForTest();
