/*
 * Keeps numbered and named values in two separate maps, so number 1 and name "1" are different
 * entries. A lookup inserts a missing key, so even a plain read can grow a map.
 */
#include "CValueKeeper.h"

CValueKeeper::CValueKeeper(QObject* parent) : QObject(parent) {}

CValueKeeper::CValueKeeper(const CValueKeeper& other)
    : QObject(nullptr), m_byNumber(other.m_byNumber), m_byName(other.m_byName) {}

// Only the maps are taken over; the QObject part, with its parent and connections, stays as it
// was.
CValueKeeper& CValueKeeper::operator=(const CValueKeeper& other) {
    m_byNumber = other.m_byNumber;
    m_byName = other.m_byName;
    return *this;
}

CValueKeeper::~CValueKeeper() = default;

QVariant& CValueKeeper::Value(int key) {
    return m_byNumber[key];
}

QVariant& CValueKeeper::Value(const QString& key) {
    return m_byName[key];
}

CValueKeeper* CValueKeeper::Instance() {
    static CValueKeeper global;
    return &global;
}

CValueKeeper* CValueKeeper::NamedInstance(const QString& name) {
    // Node-based: entries keep their address while others are added.
    static QMap<QString, CValueKeeper> named;
    return &named[name];
}
