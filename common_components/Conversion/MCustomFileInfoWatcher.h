// MCustomFileInfoWatcher: the free-disk-space watcher. The main window
// registers its output folder here. The watching engine is not built yet:
// the watcher keeps the registered entries and reports nothing.
//
// Owned by the main window. GUI thread.
#pragma once

#include <QList>
#include <QObject>

#include "CustomFileInfo.h"

class MCustomFileInfoWatcher : public QObject {
    Q_OBJECT
public:
    explicit MCustomFileInfoWatcher(QObject* parent);
    ~MCustomFileInfoWatcher() override;

    // Keeps info when its path exists; a second entry of the same path
    // replaces the first.
    void addCustomFileInfo(const CustomFileInfo& info);
    // Removes the entry of info's path.
    void removeCustomFileInfo(const CustomFileInfo& info);
    const QList<CustomFileInfo>& entries() const { return m_entries; }

private:
    QList<CustomFileInfo> m_entries;
};
