/*
 * Tells whether a program runs by walking the numbered folders of /proc and comparing the file
 * name behind each "exe" link with the wanted one. The Windows version tests are constants.
 */
#include "processutils.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <unistd.h>

#include <QByteArray>
#include <QDebug>
#include <QFile>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const {
        if (dir) {
            ::closedir(dir);
        }
    }
};

bool isProcessId(const char* name) {
    // An empty name would pass the loop below without a single digit.
    if (!*name) {
        return false;
    }
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

// The file name of the process's executable, "" when it cannot be read.
QByteArray processExecutableName(const char* pid) {
    const QByteArray link = QByteArray("/proc/") + pid + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof(target));
    // readlink cuts a long target silently and adds no terminating zero, so a result that fills
    // the buffer may be incomplete and counts as unreadable.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(target))) {
        return QByteArray();
    }
    QByteArray path(target, static_cast<int>(length));
    // The kernel marks an executable replaced or removed since the start.
    static const QByteArray deleted(" (deleted)");
    // "/usr/bin/foo (deleted)" still gives "foo".
    if (path.endsWith(deleted)) {
        path.chop(deleted.size());
    }
    return path.mid(path.lastIndexOf('/') + 1);
}

}  // namespace

bool isWindowsXP() {
    return false;
}

bool isWindowsVista() {
    return false;
}

bool isWindows7() {
    return false;
}

bool isWindows8OrLater() {
    return false;
}

bool isProcessRunning(QString executableName) {
    const QByteArray wanted = QFile::encodeName(executableName);
    // Unreadable links give an empty name, so an empty wanted name would match the first of them.
    if (wanted.isEmpty()) {
        return false;
    }
    std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
    if (!proc) {
        // Kept first, because the calls that build the log line may change errno.
        const int error = errno;
        qDebug("%s: cannot list /proc: %s (%d)", Q_FUNC_INFO, std::strerror(error), error);
        return false;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        // A process that ends during the walk has no readable link any more and simply does not
        // match.
        if (isProcessId(entry->d_name) && processExecutableName(entry->d_name) == wanted) {
            return true;
        }
    }
    return false;
}
