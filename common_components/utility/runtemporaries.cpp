#include "runtemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <cstring>
#include <mutex>

#include "AbandonedEntries.h"
#include "OwnedPath.h"

namespace RunTemporaries {
namespace {

const char kPrefix[] = "VideoConverter-run-";
// What a run's folder is noted as (TarvoBased::noteMade).
const char kRunKind[] = "run-folder";

std::mutex g_mutex;
QString g_folder;
bool g_noted = false;  // g_folder is in this process's record
// Open on the folder made since it was made, and its identity.
int g_held = -1;
TarvoBased::FileIdentity g_made;

// Empties the folder folder is open on, never following a link. Only for
// this run's own folder: mkdtemp made it under a name no one had, only this
// user may enter it, and it is reached through the descriptor held on it
// since, never by its name, so what it holds is this run's temporary files
// (what took the folder's name meanwhile is never looked into).
void emptyHeldFolder(int folder) {
    DIR* dir = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inside =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inside >= 0) {
                emptyHeldFolder(inside);
                ::close(inside);
            }
        }
        (void)::unlinkat(folder, name, S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
    }
    ::closedir(dir);
}

}  // namespace

QString folder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_folder.isEmpty()) {
        return g_folder;
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') +
                                           QLatin1String(kPrefix) + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        qWarning("%s: no folder for temporary files: %s", Q_FUNC_INFO, pattern.constData());
        return QString();
    }
    g_held = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (g_held >= 0 && !TarvoBased::identify(g_held, &g_made)) {
        ::close(g_held);
        g_held = -1;
    }
    // Noted before anything is put in it: a run killed from here on leaves
    // a folder the next start knows for its own.
    g_noted = TarvoBased::noteMade(pattern.toStdString(), kRunKind, g_held);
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
    const std::string path = QFile::encodeName(g_folder).toStdString();
    if (g_noted) {
        // With what was noted inside it, each by its own identity.
        TarvoBased::removeMade(path);
    } else if (g_held >= 0) {
        // Nothing noted its files either (no per-user state folder): the
        // folder is emptied through the descriptor held on it, then goes
        // while its name still leads to it.
        emptyHeldFolder(g_held);
        (void)TarvoBased::removeIfStill(path, g_made, g_held);
    }
    if (g_held >= 0) {
        ::close(g_held);
        g_held = -1;
    }
    g_folder.clear();
}

}  // namespace RunTemporaries
