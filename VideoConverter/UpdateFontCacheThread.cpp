#include "UpdateFontCacheThread.h"

#include <QDebug>

#include "AVBased/fontcache.h"
#include "TarvoRuntime.h"
#include "sysutils_env.h"

namespace QCThread {

UpdateFontCacheThread::UpdateFontCacheThread(const QString& fontsConfPath,
                                             const QString& libraryPath)
    : m_strFontsConfPath(fontsConfPath), m_strLibraryPath(libraryPath) {
    qDebug("%s", Q_FUNC_INFO);
}

UpdateFontCacheThread::~UpdateFontCacheThread() {
    wait();
}

void UpdateFontCacheThread::run() {
    m_bSucceeded = false;
    TarvoBased::ModuleHandle library =
        TarvoBased::load_library(m_strLibraryPath.toUtf8().constData());
    if (library == nullptr) {
        qDebug("%s: cannot load %s", Q_FUNC_INFO, qUtf8Printable(m_strLibraryPath));
        return;
    }
    auto update = reinterpret_cast<UpdateFontCacheFunc>(
        TarvoBased::get_proc_address(library, AVBased::FONTCACHE_FUNCTION));
    if (update == nullptr) {
        qWarning("%s: %s has no %s", Q_FUNC_INFO, qUtf8Printable(m_strLibraryPath),
                 AVBased::FONTCACHE_FUNCTION);
        return;
    }
    m_bSucceeded = update(m_strFontsConfPath.toUtf8().constData());
    if (!m_bSucceeded) {
        qWarning("%s: the font cache of %s was not built: %s", Q_FUNC_INFO,
                 qUtf8Printable(m_strFontsConfPath), GetTarvoException()->GetMessage());
    }
}

}  // namespace QCThread
