#include "cappmutex.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
        const QByteArray nativePath = QFile::encodeName(path);
        m_fd = openLockFile(nativePath);
        if (m_fd < 0) {
            const int error = errno;
            qWarning("%s: cannot open lock file %s: %s (%d)", where, nativePath.constData(),
                     std::strerror(error), error);
            return true;
        }

        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            const int operation = timeoutMs < 0 ? LOCK_EX : LOCK_EX | LOCK_NB;
            if (::flock(m_fd, operation) == 0) {
                return true;
            }
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            if (error != EWOULDBLOCK) {
                qWarning("%s: cannot lock %s: %s (%d)", where, nativePath.constData(),
                         std::strerror(error), error);
                return true;
            }
            const qint64 remaining = timeoutMs - elapsed.elapsed();
            if (remaining <= 0) {
                return false;
            }
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(remaining, kPollIntervalMs)));
        }
    });
}

void CAppMutex::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
