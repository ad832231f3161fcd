// The check models of the Profile Manager, in which the user decides which
// categories and profiles the chooser offers (checked means shown):
//  - ProfileTreeItemModel: the categories and, under each, its profile
//    links (filled by ProfileNodeManager::fillTreeModel);
//  - ProfileSearchItemModel: the links of the current search hits (filled
//    by ProfileNodeManager::fillSearchModel).
// Items carry their record's address (CategoryDataRole, LinkDataRole).
// A check change writes the records' Skip bit at once (Unchecked sets it,
// Checked and PartiallyChecked clear it; no other bit changes) and is
// announced with ModelCheckChanged: the CatData* for the tree, the LnkData*
// for the search list. A category is PartiallyChecked, and so still shown,
// while only some of its links are shown. Saving or undoing the bits is the
// dialog's and the node manager's business.
//
// The records belong to the node manager; the models are refilled whenever
// it changes its lists. GUI thread only.
#pragma once

#include <QStandardItemModel>

#include "profile_data.h"

class QStandardItem;

class ProfileTreeItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit ProfileTreeItemModel(QObject* parent = nullptr);

    // Selectable, user-checkable, enabled: a click toggles between Checked
    // and Unchecked.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // "Name" for the horizontal display role, nothing otherwise.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Brings item's category (isLink) or links (a category) and the Skip
    // bits in line with item's state; emits ModelCheckChanged when asked.
    // False for a null item.
    bool propagateCheck(QStandardItem* item, bool isLink, bool emitSignal);
    // Every category with its links checked or unchecked, one signal per
    // category.
    void setAllChecked(bool checked);
    // The item of link, or null. Throws CBaseException (ERR_STD_EXCEPTION,
    // ERR_UNEXPECTED) when the walk fails.
    QStandardItem* findLinkItem(LnkData* link);

signals:
    void ModelCheckChanged(void* record);
};

class ProfileSearchItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit ProfileSearchItemModel(QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // QVariant(false) for an invalid index.
    QVariant data(const QModelIndex& index, int role) const override;
    // Boundary for the check state: failures are recorded in the calling
    // thread's error object and true is still returned.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Every row checked or unchecked through setData (one signal per row).
    void setAllChecked(bool checked);
    // Every row's state from its link's Skip bit, without signals; the row
    // count. Boundary.
    int syncChecks();

signals:
    void ModelCheckChanged(void* record);
};

// The records behind items (null when the item carries none).
CatData* categoryOfItem(const QStandardItem* item);
LnkData* linkOfItem(const QStandardItem* item);
