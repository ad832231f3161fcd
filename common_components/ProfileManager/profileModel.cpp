#include "profileModel.h"

#include <QSize>

#include "profile_errors.h"

ProfileListModel::ProfileListModel(QObject* parent) : QAbstractListModel(parent) {}

int ProfileListModel::rowCount(const QModelIndex& parent) const {
    // A list: rows have no children.
    if (parent.isValid() || m_node == nullptr) {
        return 0;
    }
    return PROFILE_RECORD(0, [&] { return m_node->count(); });
}

int ProfileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant ProfileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    return PROFILE_RECORD(QVariant(), [&] {
        QVariant out;
        switch (role) {
            case Qt::TextAlignmentRole:
                out = int(Qt::AlignLeft | Qt::AlignVCenter);
                break;
            case Qt::SizeHintRole:
                out = QSize(0, m_rowHeight);
                break;
            case ProfileNameRole:
            case ProfileCommentRole:
            case ProfileIconRole:
            case ProfileMarkRole:
            case ProfileTwoLineRole:
            case ProfileCurrentRole:
                if (m_node != nullptr) {
                    m_node->data(index, out, role);
                }
                break;
            case SelectionImageRole:
                if (m_selectionImage != nullptr) {
                    out = QVariant::fromValue(m_selectionImage);
                }
                break;
            default:
                break;
        }
        return out;
    });
}
