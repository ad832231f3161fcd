#include "runtemporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <mutex>

#include "AbandonedEntries.h"

namespace RunTemporaries {
namespace {

const char kPrefix[] = "VideoConverter-run-";
// What a run's folder is noted as (TarvoBased::noteMade).
const char kRunKind[] = "run-folder";
// The output folders of the run, each ended by a zero byte (a folder's name
// may hold a line end).
const char kOutputFoldersName[] = "output-folders";

std::mutex g_mutex;
QString g_folder;
bool g_noted = false;              // g_folder is in this process's record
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
    // Noted before anything is put in it: a run killed from here on leaves
    // a folder the next start knows for its own.
    g_noted = TarvoBased::noteMade(pattern.toStdString(), kRunKind);
    if (!g_noted) {
        qWarning("%s: cannot note %s: should the program be killed, it stays behind", Q_FUNC_INFO,
                 pattern.constData());
    }
    g_folder = QFile::decodeName(pattern);
    return g_folder;
}

void release() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.isEmpty()) {
        return;
    }
    if (g_noted) {
        TarvoBased::removeMade(QFile::encodeName(g_folder).toStdString());
    } else {
        QDir(g_folder).removeRecursively();
    }
    g_folder.clear();
    g_notedOutputFolders.clear();
}

int sweepStaleRunFolders(const QString& tmp) {
    // Only the folders runs of this program noted making, once their run has
    // ended, and only while each name still leads to the folder noted: a
    // folder of the user's with the look of one stays.
    const std::string base = QFile::encodeName(tempFolder(tmp)).toStdString();
    return TarvoBased::removeAbandoned(
        base, kRunKind,
        [](const std::string& path) {
            qDebug("%s: removed %s, left by a run that has ended", Q_FUNC_INFO, path.c_str());
        },
        [](const std::string& path) {
            std::lock_guard<std::mutex> lock(g_mutex);
            readOutputFolders(QByteArray::fromStdString(path), g_endedRunOutputFolders);
        });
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
