// CValueKeeper: a scratch store of QVariant values under numbers and under
// names, for passing settings between parts of the user interface that have
// no common owner. Besides keepers a caller makes, there is one global keeper
// (Instance) and one keeper per name (NamedInstance), each made on first use
// and kept until the process ends.
//
// Not thread-safe, the first-use creation included: GUI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class CValueKeeper : public QObject {
public:
    explicit CValueKeeper(QObject* parent = nullptr);
    // No parent; the values are shared with other until one side writes.
    CValueKeeper(const CValueKeeper& other);
    CValueKeeper& operator=(const CValueKeeper& other);
    ~CValueKeeper() override;

    // The value under key; a new key first gets an invalid value. The
    // reference stays valid until the keeper's map changes.
    QVariant& Value(int key);
    // The same for names (compared exactly, case-sensitive).
    QVariant& Value(const QString& key);

    static CValueKeeper* Instance();
    static CValueKeeper* NamedInstance(const QString& name);

private:
    QMap<int, QVariant> m_byNumber;
    QMap<QString, QVariant> m_byName;
};
