#include "runtemporaries.h"

#include <stdlib.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <mutex>

#include "AbandonedEntries.h"
#include "NotedKinds.h"

namespace RunTemporaries {
namespace {

const char* const kPrefix = TarvoBased::noted::kRunFolderPrefix;
// What a run's folder is noted as (TarvoBased::noteMade).
const char* const kRunKind = TarvoBased::noted::kRunFolder;

std::mutex g_mutex;
QString g_folder;
bool g_noted = false;  // g_folder is in this process's record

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
}

}  // namespace RunTemporaries
