/*
 * Keeps the folders of one walk's current descent by canonical path, so that different spellings
 * or links count as one folder.
 */
#include "descentguard.h"

#include <QFileInfo>

bool CDescentGuard::enter(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || m_folders.contains(canonical)) {
        return false;
    }
    m_folders.insert(canonical);
    return true;
}

void CDescentGuard::leave(const QString& folder) {
    m_folders.remove(QFileInfo(folder).canonicalFilePath());
}
