#include "MFileSystemWatcher.h"

#include <QDebug>

MFileSystemWatcher::MFileSystemWatcher(QObject* parent) : QObject(parent) {}

MFileSystemWatcher::~MFileSystemWatcher() = default;

void MFileSystemWatcher::addPath(const QString& path) {
    if (path.isEmpty()) {
        qWarning("%s: empty path", Q_FUNC_INFO);
        return;
    }
    if (!m_paths.contains(path)) {
        m_paths.append(path);
    }
}

void MFileSystemWatcher::removePath(const QString& path) {
    if (path.isEmpty()) {
        qWarning("%s: empty path", Q_FUNC_INFO);
        return;
    }
    m_paths.removeAll(path);
}
