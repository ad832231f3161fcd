#include "runtemporaries.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <memory>
#include <mutex>

#include "AbandonedEntries.h"
#include "HeldFolder.h"
#include "NotedKinds.h"

namespace RunTemporaries {
namespace {

const char* const kPrefix = TarvoBased::noted::kRunFolderPrefix;
// What a run's folder is noted as (TarvoBased::makeNoted).
const char* const kRunKind = TarvoBased::noted::kRunFolder;

std::mutex g_mutex;
QString g_folder;
bool g_noted = false;  // g_folder is in this process's record
// The folder made, held open since it was made.
std::unique_ptr<TarvoBased::HeldFolder> g_held;

}  // namespace

QString folder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_folder.isEmpty()) {
        return g_folder;
    }
    // Noted before it is made: a run killed from here on leaves a folder
    // the next start knows for its own, or tells of.
    auto made = std::make_unique<TarvoBased::HeldFolder>(
        QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kPrefix) +
                          QStringLiteral("XXXXXX"))
            .toStdString(),
        kRunKind);
    if (made->path().empty()) {
        qWarning("%s: no folder for temporary files in %s", Q_FUNC_INFO,
                 qUtf8Printable(QDir::tempPath()));
        return QString();
    }
    g_noted = made->noted();
    if (!g_noted) {
        qWarning("%s: cannot note %s: should the program be killed, it stays behind", Q_FUNC_INFO,
                 made->path().c_str());
    }
    g_folder = QFile::decodeName(QByteArray::fromStdString(made->path()));
    g_held = std::move(made);
    return g_folder;
}

void release() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.isEmpty()) {
        return;
    }
    if (g_noted) {
        // With what was noted inside it, each by its own identity.
        TarvoBased::removeMade(g_held->path());
    } else {
        // Nothing noted its files either (no per-user state folder): this
        // run's own folder is emptied through the descriptor held on it,
        // then goes while its name still leads to it.
        g_held->removeWithAll();
    }
    g_held.reset();
    g_folder.clear();
}

}  // namespace RunTemporaries
