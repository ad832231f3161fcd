// ProfileListModel: the list model behind each of the chooser's two lists
// (categories, profile links). It owns no data: rows and their texts, icons
// and marks come from a ProfileNode of the node manager; the model adds the
// alignment, the row height and the selection image.
//
// Roles (Qt::UserRole is 32), shared with the nodes and the painter:
//   Qt::TextAlignmentRole  AlignLeft | AlignVCenter
//   Qt::SizeHintRole       QSize(0, row height)
//   ProfileNameRole .. ProfileTwoLineRole, ProfileCurrentRole  from the node
//   SelectionImageRole     the view's selection pixmap (const QPixmap*)
// Every other role is an invalid QVariant. Pixmaps travel as non-owning
// const QPixmap* pointers (the icon cache's and the view's); receivers never
// delete them.
//
// The model never announces changes itself: whoever changes the node's rows
// resets the views (the chooser panel does after every DataChange).
// GUI thread only.
#pragma once

#include <QAbstractListModel>
#include <QPixmap>

#include "profileConfig.h"
#include "profile_nodes.h"

enum ProfileModelRole {
    SelectionImageRole = 49,
};

class ProfileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ProfileListModel(QObject* parent = nullptr);

    // Not owned; null leaves the model without rows.
    void setNode(ProfileNode* node) { m_node = node; }
    ProfileNode* node() const { return m_node; }
    // Pixels; 20 until set.
    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }
    // Not owned: the pixmap member of the view that shows the model.
    void setSelectionImage(const QPixmap* image) { m_selectionImage = image; }
    const QPixmap* selectionImage() const { return m_selectionImage; }

    // Boundaries: what the node throws is recorded in the calling thread's
    // error object; the row count is then 0 and the data invalid.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ProfileNode* m_node = nullptr;
    int m_rowHeight = 20;
    const QPixmap* m_selectionImage = nullptr;
};
