#include "cappmutex.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QUrl>

#include "BaseException.h"

namespace {

// How long a waiting TryLock sleeps between two attempts.
constexpr int kPollIntervalMs = 5;

QString lockFolder() {
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return runtime;
    }
    return QDir::tempPath();
}

int openLockFile(const QByteArray& path) {
    // No symlinks: in a shared temporary folder a planted link must not make
    // us create or lock some other file.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EACCES) {
        // A lock file made by another user: a read-only handle locks as well.
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    return fd;
}

// The locks this process holds, by lock file: the thread that took each and
// how many objects hold it through that thread. A child made by fork(2)
// inherits the table: entries of another process id are its parent's.
struct HeldLock {
    int fd = -1;
    pid_t process = 0;
    std::thread::id owner;
    int holders = 0;

    bool ours() const { return process == ::getpid(); }
};

std::mutex& heldLocksMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<QString, HeldLock>& heldLocks() {
    static QHash<QString, HeldLock> locks;
    return locks;
}

// Milliseconds left of timeoutMs after elapsed; never below zero, and
// without limit (-1) for a negative time-out.
qint64 remainingMs(int timeoutMs, const QElapsedTimer& elapsed) {
    return timeoutMs < 0 ? -1 : qMax<qint64>(timeoutMs - elapsed.elapsed(), 0);
}

void waitBeforeRetry(qint64 remaining) {
    QThread::msleep(static_cast<unsigned long>(
        remaining < 0 ? kPollIntervalMs : qMin<qint64>(remaining, kPollIntervalMs)));
}

}  // namespace

CAppMutex::CAppMutex(QObject* parent) : QObject(parent) {}

CAppMutex::~CAppMutex() {
    Close();
}

QString CAppMutex::lockFilePath(const QString& name) {
    if (name.isEmpty()) {
        return QString();
    }
    // Percent-encoding keeps every name a distinct plain file name ("/" too).
    const QString fileName =
        QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral(".lock");
    return QDir(lockFolder()).filePath(fileName);
}

bool CAppMutex::TryLock(const QString& name, int timeoutMs) {
    const char* where = Q_FUNC_INFO;
    return TARVO_BOUNDARY(false, [&]() -> bool {
        Close();
        const QString path = lockFilePath(name);
        if (path.isEmpty()) {
            return true;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        // Held in this process already: by this thread it is taken again at
        // once; another thread's hold is waited for.
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(heldLocksMutex());
                auto held = heldLocks().find(path);
                if (held == heldLocks().end() || !held->ours()) {
                    break;
                }
                if (held->owner == std::this_thread::get_id()) {
                    ++held->holders;
                    m_held = path;
                    return true;
                }
            }
            const qint64 remaining = remainingMs(timeoutMs, elapsed);
            if (remaining == 0) {
                return false;
            }
            waitBeforeRetry(remaining);
        }

        const QByteArray nativePath = QFile::encodeName(path);
        const int fd = openLockFile(nativePath);
        if (fd < 0) {
            const int error = errno;
            qWarning("%s: cannot open lock file %s: %s (%d)", where, nativePath.constData(),
                     std::strerror(error), error);
            return true;
        }
        for (;;) {
            const int operation = timeoutMs < 0 ? LOCK_EX : LOCK_EX | LOCK_NB;
            if (::flock(fd, operation) == 0) {
                std::lock_guard<std::mutex> guard(heldLocksMutex());
                heldLocks().insert(path, HeldLock{fd, ::getpid(), std::this_thread::get_id(), 1});
                m_held = path;
                return true;
            }
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            if (error != EWOULDBLOCK) {
                qWarning("%s: cannot lock %s: %s (%d)", where, nativePath.constData(),
                         std::strerror(error), error);
                ::close(fd);
                return true;
            }
            const qint64 remaining = remainingMs(timeoutMs, elapsed);
            if (remaining == 0) {
                ::close(fd);
                return false;
            }
            waitBeforeRetry(remaining);
        }
    });
}

void CAppMutex::Close() {
    if (m_held.isEmpty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(heldLocksMutex());
    auto held = heldLocks().find(m_held);
    if (held != heldLocks().end() && held->ours() && --held->holders <= 0) {
        ::close(held->fd);
        heldLocks().erase(held);
    }
    m_held.clear();
}
