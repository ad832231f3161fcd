#include "MCustomFileInfoWatcher.h"

#include <QFileInfo>

MCustomFileInfoWatcher::MCustomFileInfoWatcher(QObject* parent) : QObject(parent) {}

MCustomFileInfoWatcher::~MCustomFileInfoWatcher() = default;

void MCustomFileInfoWatcher::addCustomFileInfo(const CustomFileInfo& info) {
    if (!QFileInfo::exists(info.path)) {
        return;
    }
    removeCustomFileInfo(info);
    m_entries.append(info);
}

void MCustomFileInfoWatcher::removeCustomFileInfo(const CustomFileInfo& info) {
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).path == info.path) {
            m_entries.removeAt(i);
        }
    }
}
