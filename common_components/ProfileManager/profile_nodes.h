// The row lists behind the chooser's two list views: ProfileCatNode holds
// category rows, ProfileLnkNode link rows. Rows are non-owning pointers into
// the node manager's lists; the node manager fills and empties them (a
// refresh empties them before records can go away).
//
// Icons are not known here: for the icon and mark roles a node emits
// dataFromNode(out, key, record), which the profile configuration answers
// through a direct connection before the emit returns. GUI thread only.
#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QVariant>

#include "profile_data.h"

// Item data roles of the profile rows and models.
enum ProfileItemRole {
    ProfileNameRole = 40,
    ProfileCommentRole = 41,
    ProfileIconRole = 42,
    ProfileMarkRole = 43,
    ProfileTwoLineRole = 44,
    ProfileCurrentRole = 46,
    CategoryDataRole = 47,  // the CatData address as an integer
    LinkDataRole = 48,      // the LnkData address as an integer
};

class ProfileNode {
public:
    virtual ~ProfileNode();
    virtual int count() = 0;
    // Fills out for role of the row index.row(); a row outside the list or a
    // role the row does not answer leaves out untouched.
    virtual void data(const QModelIndex& index, QVariant& out, int role) = 0;
};

class ProfileCatNode : public QObject, public ProfileNode {
    Q_OBJECT
public:
    explicit ProfileCatNode(QObject* parent = nullptr) : QObject(parent) {}

    int count() override;
    void data(const QModelIndex& index, QVariant& out, int role) override;
    // The record of the row, or null outside 0 .. count() - 1.
    CatData* itemAt(const QModelIndex& index) const;

    void clear() { m_rows.clear(); }
    void append(CatData* category) { m_rows.append(category); }
    const QList<CatData*>& rows() const { return m_rows; }

signals:
    void dataFromNode(QVariant& out, const QVariant& key, CatData* category);

private:
    QList<CatData*> m_rows;
};

class ProfileLnkNode : public QObject, public ProfileNode {
    Q_OBJECT
public:
    explicit ProfileLnkNode(QObject* parent = nullptr) : QObject(parent) {}

    int count() override;
    void data(const QModelIndex& index, QVariant& out, int role) override;
    LnkData* itemAt(const QModelIndex& index) const;

    void clear() { m_rows.clear(); }
    void append(LnkData* link) { m_rows.append(link); }
    const QList<LnkData*>& rows() const { return m_rows; }

signals:
    void dataFromNode(QVariant& out, const QVariant& key, LnkData* link);

private:
    QList<LnkData*> m_rows;
};
