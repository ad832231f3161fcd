// ProfileListItemDelegate: paints the rows of the profile chooser's lists.
//
// A row: its icon at the left at the icon's own size; for a profile link
// (two-line row) the name in bold in the top third, the comment word-wrapped
// below it and, for starred links, the star mark at the top right corner;
// for a category (one-line row) the name alone. The row of the current
// profile (and its category) is painted over the view's selection picture
// instead of the plain background. Selected (hovered) rows keep the normal
// text colours.
//
// The delegate loads and copies no pixmaps: icons, mark and selection
// picture are drawn through the pointers the model hands out (see
// profileModel.h). Stateless; GUI thread only.
#pragma once

#include <QItemDelegate>

class ProfileListItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit ProfileListItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // QItemDelegate's layout of check box, decoration and text in option.rect,
    // with the margins of the application style. With hint false the
    // rectangles are aligned as they will be painted.
    void doLayout(const QStyleOptionViewItem& option, QRect* checkRect, QRect* decorationRect,
                  QRect* textRect, bool hint) const;
};
