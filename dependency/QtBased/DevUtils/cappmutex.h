// CAppMutex: a lock that processes of every program can see by name, held
// from a successful TryLock until Close or destruction (or the death of the
// process). Start-up uses it to wait briefly for a running installer.
//
// The lock is an exclusive flock(2) on the file "<percent-encoded UTF-8
// name>.lock" in $XDG_RUNTIME_DIR, or in the temporary folder when that is
// not set. Another program guarding the same name must lock the same file.
//
// Within one process the lock belongs to the thread that took it and is
// recursive: a TryLock of a name this thread already holds, through this or
// any other object, succeeds at once; the file stays locked until the last
// of those objects lets go. Another thread of the process waits for it as
// another process does.
//
// Thread: the thread that owns the object. TryLock is an interface
// boundary: an exception inside is recorded in the calling thread's error
// object and answers false.
#pragma once

#include <QObject>
#include <QString>

class CAppMutex : public QObject {
    Q_OBJECT
public:
    explicit CAppMutex(QObject* parent = nullptr);
    ~CAppMutex() override;

    // Releases any lock this object holds, then waits up to timeoutMs
    // (negative: without limit) for the named lock. False only when another
    // holder kept it for the whole time. When the lock file cannot be opened
    // or locked at all, the guard does not block the caller: true, with a
    // warning in the log. An empty name is private to this object: true.
    bool TryLock(const QString& name, int timeoutMs);
    // Releases this object's hold, if any.
    void Close();

    // The lock file used for name (empty for an empty name).
    static QString lockFilePath(const QString& name);

private:
    // The lock file this object holds through the process's table of held
    // locks; empty when it holds none.
    QString m_held;
};
