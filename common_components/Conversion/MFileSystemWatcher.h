// MFileSystemWatcher: the watcher of imported sources. The main window
// registers the path of every imported file or disc folder; a watched path
// that changes or disappears is reported by customFileChanged or
// customDirectoryChanged in the GUI thread. The disappearance engine is not
// built yet: paths are kept, nothing is reported.
//
// Owned by the main window (Qt parent). GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class MFileSystemWatcher : public QObject {
    Q_OBJECT
public:
    explicit MFileSystemWatcher(QObject* parent);
    ~MFileSystemWatcher() override;

    // An empty path only logs a warning.
    void addPath(const QString& path);
    void removePath(const QString& path);
    QStringList paths() const { return m_paths; }

signals:
    void customFileChanged(const QString& path);
    void customDirectoryChanged(const QString& path);

private:
    QStringList m_paths;
};
