#include "runtemporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <mutex>

namespace RunTemporaries {
namespace {

const char kPrefix[] = "VideoConverter-run-";
const char kLockName[] = ".lock";
// The output folders of the run, each ended by a zero byte (a folder's name
// may hold a line end).
const char kOutputFoldersName[] = "output-folders";

std::mutex g_mutex;
QString g_folder;
int g_lock = -1;
QStringList g_notedOutputFolders;  // by this run
QStringList g_endedRunOutputFolders;

// The folders noted in the run folder at native, added to folders where
// missing.
void readOutputFolders(const QByteArray& native, QStringList& folders) {
    QFile record(QFile::decodeName(native + '/' + kOutputFoldersName));
    if (!record.open(QIODevice::ReadOnly)) {
        return;
    }
    for (const QByteArray& entry : record.readAll().split('\0')) {
        const QString folder = QFile::decodeName(entry);
        if (!entry.isEmpty() && QDir::isAbsolutePath(folder) && !folders.contains(folder)) {
            folders.append(folder);
        }
    }
}

QString tempFolder(const QString& tmp) {
    return tmp.isEmpty() ? QDir::tempPath() : tmp;
}

}  // namespace

QString folder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_folder.isEmpty()) {
        return g_folder;
    }
    QByteArray pattern = QFile::encodeName(tempFolder(QString()) + QLatin1Char('/') +
                                           QLatin1String(kPrefix) + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        qWarning("%s: no folder for temporary files: %s", Q_FUNC_INFO, pattern.constData());
        return QString();
    }
    const QByteArray lockPath = pattern + '/' + kLockName;
    // Not inherited by the programs this one starts: the lock lives exactly
    // as long as this process.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        QDir(QFile::decodeName(pattern)).removeRecursively();
        qWarning("%s: cannot lock %s", Q_FUNC_INFO, lockPath.constData());
        return QString();
    }
    g_lock = fd;
    g_folder = QFile::decodeName(pattern);
    return g_folder;
}

void release() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.isEmpty()) {
        return;
    }
    QDir(g_folder).removeRecursively();
    ::close(g_lock);
    g_lock = -1;
    g_folder.clear();
    g_notedOutputFolders.clear();
}

int sweepStaleRunFolders(const QString& tmp) {
    const QDir base(tempFolder(tmp));
    int removed = 0;
    const QStringList names =
        base.entryList({QLatin1String(kPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = base.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat info;
        // Only real folders of this user; a link or another user's folder
        // is left alone.
        if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid()) {
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (path == g_folder) {
                continue;
            }
        }
        const QByteArray lockPath = native + '/' + kLockName;
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // A folder being made this instant has no lock file yet; one
            // without a lock file at all is not of a run that could still
            // write there, but a fresh one is left for its maker.
            continue;
        }
        const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (gone) {
            std::lock_guard<std::mutex> lock(g_mutex);
            readOutputFolders(native, g_endedRunOutputFolders);
        }
        if (gone && QDir(path).removeRecursively()) {
            ++removed;
            qDebug("%s: removed %s, left by a run that has ended", Q_FUNC_INFO, native.constData());
        }
        ::close(fd);
    }
    return removed;
}

void noteOutputFolder(const QString& folder) {
    const QString run = RunTemporaries::folder();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (run.isEmpty() || folder.isEmpty() || g_notedOutputFolders.contains(folder)) {
        return;
    }
    // Written at once and whole: the record is read after a kill.
    const QByteArray record = QFile::encodeName(run + QLatin1Char('/') +
                                                QLatin1String(kOutputFoldersName));
    const int fd = ::open(record.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        qWarning("%s: cannot note the output folder in %s", Q_FUNC_INFO, record.constData());
        return;
    }
    const QByteArray entry = QFile::encodeName(folder) + '\0';
    if (::write(fd, entry.constData(), static_cast<size_t>(entry.size())) == entry.size()) {
        g_notedOutputFolders.append(folder);
    }
    ::close(fd);
}

QStringList endedRunOutputFolders() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_endedRunOutputFolders;
}

}  // namespace RunTemporaries
