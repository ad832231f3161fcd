#include "profileCheckModel.h"

#include <QStandardItem>

#include "profile_errors.h"
#include "profile_nodes.h"

namespace {

constexpr Qt::ItemFlags kCheckItemFlags =
    Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

// The Skip bit as a check state asks.
void followState(int& flags, Qt::CheckState state) {
    if (state == Qt::Unchecked) {
        flags |= pfSkip;
    } else {
        flags &= ~pfSkip;
    }
}

Qt::CheckState stateOfFlags(int flags) {
    return (flags & pfSkip) ? Qt::Unchecked : Qt::Checked;
}

// Every link of category item takes its state.
void spreadToLinks(QStandardItem* category) {
    const Qt::CheckState state = category->checkState();
    for (int row = 0; row < category->rowCount(); ++row) {
        QStandardItem* child = category->child(row);
        child->setCheckState(state);
        if (LnkData* link = linkOfItem(child)) {
            followState(link->flags, state);
        }
    }
    if (CatData* record = categoryOfItem(category)) {
        followState(record->flags, state);
    }
}

}  // namespace

CatData* categoryOfItem(const QStandardItem* item) {
    return item != nullptr
               ? reinterpret_cast<CatData*>(item->data(CategoryDataRole).value<quintptr>())
               : nullptr;
}

LnkData* linkOfItem(const QStandardItem* item) {
    return item != nullptr ? reinterpret_cast<LnkData*>(item->data(LinkDataRole).value<quintptr>())
                           : nullptr;
}

// ---- Tree ---------------------------------------------------------------------------

ProfileTreeItemModel::ProfileTreeItemModel(QObject* parent) : QStandardItemModel(parent) {}

Qt::ItemFlags ProfileTreeItemModel::flags(const QModelIndex& index) const {
    return index.isValid() ? kCheckItemFlags : Qt::NoItemFlags;
}

QVariant ProfileTreeItemModel::headerData(int, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return tr("Name", "名称");
    }
    return QVariant();
}

bool ProfileTreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) {
        return false;
    }
    if (role != Qt::CheckStateRole) {
        return QStandardItemModel::setData(index, value, role);
    }
    QStandardItem* item = itemFromIndex(index);
    if (item == nullptr) {
        return true;
    }
    item->setData(value, Qt::CheckStateRole);
    return propagateCheck(item, item->parent() != nullptr, true);
}

bool ProfileTreeItemModel::propagateCheck(QStandardItem* item, bool isLink, bool emitSignal) {
    if (item == nullptr) {
        return false;
    }
    QStandardItem* category = isLink ? item->parent() : item;
    if (isLink) {
        const Qt::CheckState state = item->checkState();
        if (LnkData* link = linkOfItem(item)) {
            followState(link->flags, state);
        }
        if (category != nullptr) {
            Qt::CheckState categoryState = state;
            for (int row = 0; row < category->rowCount(); ++row) {
                if (category->child(row)->checkState() != state) {
                    categoryState = Qt::PartiallyChecked;
                    break;
                }
            }
            category->setCheckState(categoryState);
            if (CatData* record = categoryOfItem(category)) {
                followState(record->flags, categoryState);
            }
        }
    } else {
        spreadToLinks(item);
    }
    if (emitSignal) {
        emit ModelCheckChanged(categoryOfItem(category));
    }
    return true;
}

void ProfileTreeItemModel::setAllChecked(bool checked) {
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* category = item(row);
        category->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        spreadToLinks(category);
        emit ModelCheckChanged(categoryOfItem(category));
    }
}

QStandardItem* ProfileTreeItemModel::findLinkItem(LnkData* link) {
    return PROFILE_PASS_BASE([&]() -> QStandardItem* {
        if (link == nullptr || link->category == nullptr) {
            return nullptr;
        }
        for (int row = 0; row < rowCount(); ++row) {
            QStandardItem* category = item(row);
            if (categoryOfItem(category) != link->category) {
                continue;
            }
            for (int child = 0; child < category->rowCount(); ++child) {
                if (linkOfItem(category->child(child)) == link) {
                    return category->child(child);
                }
            }
            return nullptr;
        }
        return nullptr;
    });
}

// ---- Search list ----------------------------------------------------------------------

ProfileSearchItemModel::ProfileSearchItemModel(QObject* parent) : QStandardItemModel(parent) {}

Qt::ItemFlags ProfileSearchItemModel::flags(const QModelIndex& index) const {
    return index.isValid() ? kCheckItemFlags : Qt::NoItemFlags;
}

QVariant ProfileSearchItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant(false);
    }
    return QStandardItemModel::data(index, role);
}

bool ProfileSearchItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) {
        return false;
    }
    if (role != Qt::CheckStateRole) {
        return QStandardItemModel::setData(index, value, role);
    }
    PROFILE_RECORD_VOID([&] {
        QStandardItem* found = itemFromIndex(index);
        if (found == nullptr) {
            return;
        }
        found->setData(value, Qt::CheckStateRole);
        LnkData* link = linkOfItem(found);
        if (link != nullptr) {
            followState(link->flags, found->checkState());
        }
        emit ModelCheckChanged(link);
    });
    return true;
}

void ProfileSearchItemModel::setAllChecked(bool checked) {
    for (int row = 0; row < rowCount(); ++row) {
        setData(index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

int ProfileSearchItemModel::syncChecks() {
    return PROFILE_RECORD(rowCount(), [&] {
        for (int row = 0; row < rowCount(); ++row) {
            QStandardItem* found = item(row);
            if (LnkData* link = linkOfItem(found)) {
                found->setCheckState(stateOfFlags(link->flags));
            }
        }
        return rowCount();
    });
}
