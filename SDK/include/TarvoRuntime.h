// The runtime library (libdorvix.so): the per-thread error object and the
// media libraries' logger. Every library of the system and the program call
// these; they never throw.
#pragma once

#include "TarvoErrors.h"

// The error-object interface. No destructor: whoever hands out a pointer keeps
// ownership; receivers never delete it.
class ITarvoException {
public:
    // 0 means no error.
    virtual int GetCode() const = 0;
    // Never null; empty when there is no message.
    virtual const char* GetMessage() const = 0;
    // Writes the source line to *line (when line is not null) and returns the
    // source file text (never null).
    virtual const char* GetSource(int* line) const = 0;
    // Stores all four values; a null text is stored as an empty one.
    virtual void Set(int code, const char* message, int line, const char* file) = 0;
    // Code 0 and an empty message; line and file stay.
    virtual void Clear() = 0;
    // Copies other's four values unless other is this very object.
    virtual void Assign(const ITarvoException* other) = 0;
};

// The media libraries' logger. Thread-safe; writes one line per Write call.
class ITarvoLogger {
public:
    // Opens (appends to) the log file at path, UTF-8. mode 1 appends; any other
    // value truncates first. Returns false when the file cannot be opened.
    virtual bool OpenLog(const char* path, int mode) = 0;
    virtual void CloseLog() = 0;
    virtual bool IsOpen() const = 0;
    // The path of the open log, or "" when none is open.
    virtual const char* GetPath() const = 0;
    // minLevel: lines with a level below it are dropped (0 keeps all);
    // flushEachLine: non-zero flushes the file after every line.
    virtual void Configure(int minLevel, int flushEachLine) = 0;
    virtual void SetLevel(int minLevel) = 0;
    virtual void Flush() = 0;
    // level: 0 trace, 1 debug, 2 info, 3 warning, 4 error. location is
    // usually "file:line". reserved1/reserved2 are ignored.
    virtual void Write(int level, const char* location, const char* text, int reserved1,
                       int reserved2) = 0;
};

#define TARVO_EXPORT extern "C" __attribute__((visibility("default")))

// The calling thread's error object: the same object on every call until
// ReleaseTarvoException runs on this thread. Never null.
TARVO_EXPORT ITarvoException* GetTarvoException();
// Discards the calling thread's error object; the next GetTarvoException on
// this thread gives a fresh, clear one.
TARVO_EXPORT void ReleaseTarvoException();
// The process-wide logger. Never null, never released by callers.
TARVO_EXPORT ITarvoLogger* GetTarvoLogger();
