// Small system services: sleep prevention while converting, a pause and two
// logging hooks.
#pragma once

#include <QString>

// release false: holds a logind inhibitor lock ("sleep:idle", mode "block")
// so that the machine neither suspends nor idles into sleep; taken once and
// kept across calls. release true: lets the lock go. Without a system D-Bus
// or logind the call logs that and does nothing. Thread: any (serialised).
void keepSystemAwake(bool release);
// Blocks the calling thread for the given time.
void sleepMs(int milliseconds);
// Writes text, as UTF-8, to the debug log.
void debugPrintUtf8(const QString& text);
// A tracing hook that records nothing.
void traceLog(const QString& source, const QString& message, const void*, const void*);
