#include "profile_nodes.h"

ProfileNode::~ProfileNode() = default;

int ProfileCatNode::count() {
    return m_rows.size();
}

CatData* ProfileCatNode::itemAt(const QModelIndex& index) const {
    const int row = index.row();
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

void ProfileCatNode::data(const QModelIndex& index, QVariant& out, int role) {
    CatData* category = itemAt(index);
    if (category == nullptr) {
        return;
    }
    switch (role) {
        case ProfileNameRole:
            out = category->Name;
            break;
        case ProfileIconRole:
            emit dataFromNode(out, QVariant(category->ID), category);
            break;
        case ProfileTwoLineRole:
            out = false;
            break;
        case ProfileCurrentRole:
            out = (category->state & psCurrent) != 0;
            break;
        default:
            break;
    }
}

int ProfileLnkNode::count() {
    return m_rows.size();
}

LnkData* ProfileLnkNode::itemAt(const QModelIndex& index) const {
    const int row = index.row();
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

void ProfileLnkNode::data(const QModelIndex& index, QVariant& out, int role) {
    LnkData* link = itemAt(index);
    if (link == nullptr) {
        return;
    }
    switch (role) {
        case ProfileNameRole:
            out = link->Name;
            break;
        case ProfileCommentRole:
            out = link->Comment;
            break;
        case ProfileIconRole:
            emit dataFromNode(out, QVariant(link->ID), link);
            break;
        case ProfileMarkRole:
            if (link->flags & pfStar) {
                emit dataFromNode(out, QVariant(QStringLiteral("star")), link);
            }
            break;
        case ProfileTwoLineRole:
            out = true;
            break;
        case ProfileCurrentRole:
            out = (link->state & psCurrent) != 0;
            break;
        default:
            break;
    }
}
