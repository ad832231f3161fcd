/*
 * Adapts a tree of TaskItem objects to Qt's item views. An index carries its TaskItem as internal
 * pointer, and ItemOfIndex turns it back into the item, with the root standing for an invalid
 * index. Structural changes are bracketed by Qt's begin and end calls and followed by
 * OutputChanged, while changed cells are announced through dataChanged. Getting from an item to
 * its index takes a tree search, done by FindItem behind IndexOfItem.
 */
#include "TaskItemModel.h"

#include <QDebug>
#include <QFont>

#include "TaskItem.h"

TaskItemModel::TaskItemModel(QObject* parent)
    : QAbstractItemModel(parent), m_pRoot(new TaskItem(nullptr)) {
    m_pRoot->SetKind(TaskItem::KIND_ROOT);
}

TaskItemModel::~TaskItemModel() {
    delete m_pRoot;
}

// Falling back to the root lets an invalid parent index, Qt's way of naming the top level, work in
// index, rowCount and removeRows without a special case. Methods that change or describe a single
// row test isValid first, since they would otherwise act on the root.
TaskItem* TaskItemModel::ItemOfIndex(const QModelIndex& index) const {
    if (index.isValid() && index.internalPointer() != nullptr) {
        return static_cast<TaskItem*>(index.internalPointer());
    }
    return m_pRoot;
}

QModelIndex TaskItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0) {
        return QModelIndex();
    }
    TaskItem* child = ItemOfIndex(parent)->Child(row);
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TaskItemModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) {
        return QModelIndex();
    }
    TaskItem* parentItem = ItemOfIndex(index)->Parent();
    // The root is invisible to views, so its children must report an invalid parent.
    if (parentItem == nullptr || parentItem == m_pRoot) {
        return QModelIndex();
    }
    // The parent index is built for column 0, the only column that rowCount gives children.
    const int row = parentItem->Row();
    return row >= 0 ? createIndex(row, 0, parentItem) : QModelIndex();
}

int TaskItemModel::rowCount(const QModelIndex& parent) const {
    // Only the first column has children, as the views expect.
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return ItemOfIndex(parent)->ChildCount();
}

int TaskItemModel::columnCount(const QModelIndex&) const {
    return m_pRoot->ColumnCount();
}

QVariant TaskItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    TaskItem* item = ItemOfIndex(index);
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
            return column != TaskItem::COLUMN_CHECK ? item->Data(column) : QVariant();
        case Qt::DecorationRole:
            if (column == TaskItem::COLUMN_CHECK && !item->GetIcon().isNull()) {
                return item->GetIcon();
            }
            return QVariant();
        case Qt::FontRole: {
            // Built from a default QFont on each call, so the whole row turns bold and nothing
            // needs resetting when the item stops playing.
            QFont font;
            font.setWeight(item->IsPlaying() ? QFont::Bold : QFont::Normal);
            return font;
        }
        case Qt::CheckStateRole:
            if (column == TaskItem::COLUMN_CHECK && item->IsCheckable()) {
                return item->IsChecked() ? Qt::Checked : Qt::Unchecked;
            }
            return QVariant();
        default:
            return QVariant();
    }
}

// Reports the whole row in one signal. The root, or an item outside the tree, has no valid index
// and emits nothing.
void TaskItemModel::announceItem(TaskItem* item) {
    const QModelIndex first = IndexOfItem(item);
    if (first.isValid()) {
        emit dataChanged(first, first.sibling(first.row(), TaskItem::COLUMN_COUNT - 1));
    }
}

// Emits one signal per row because a dataChanged range must lie under a single parent, and a
// subtree spans several.
void TaskItemModel::announceSubtree(TaskItem* item) {
    announceItem(item);
    const QList<TaskItem*> below = item->GetDescendants();
    for (TaskItem* descendant : below) {
        announceItem(descendant);
    }
}

// Edit checks run in a fixed order: empty text is refused silently, then a duplicate name, then
// whatever the item itself rejects. A name that fails both of the last two is reported only as a
// duplicate.
bool TaskItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) {
        return false;
    }
    TaskItem* item = ItemOfIndex(index);
    if (role == Qt::EditRole) {
        const QString text = value.toString();
        if (text.isEmpty()) {
            return false;
        }
        // Passing index excludes the edited item, so confirming an unchanged name is no clash with
        // itself.
        if (HasSameDstName(m_pRoot, text, index)) {
            emit sendSameNameDetectionSignal();
            return false;
        }
        if (!item->SetData(index.column(), value)) {
            emit setDataErrorSignal(text);
            return false;
        }
        emit dataChanged(index.sibling(index.row(), 0),
                         index.sibling(index.row(), TaskItem::COLUMN_COUNT - 1));
        return true;
    }
    if (role == Qt::CheckStateRole) {
        const bool checked = value.toInt() != Qt::Unchecked;
        // Stored before the kinds are told apart, because the chapter branch reads this new state
        // back when it scans the title's children.
        item->SetChecked(checked);
        if (item->GetKind() == TaskItem::KIND_DVD_TITLE) {
            SetCheckedRecursive(item, checked);
            announceSubtree(item);
        } else if (item->GetKind() == TaskItem::KIND_DVD_CHAPTER && item->Parent() != nullptr &&
                   item->Parent() != m_pRoot) {
            TaskItem* title = item->Parent();
            // The title is checked only if no chapter is unchecked. With three chapters and the
            // second just unchecked, the loop ends after i = 1 with all false and the title loses
            // its check. A null child does not count against it.
            bool all = true;
            for (int i = 0; i < title->ChildCount() && all; ++i) {
                all = title->Child(i) == nullptr || title->Child(i)->IsChecked();
            }
            title->SetChecked(all);
            announceItem(item);
            announceItem(title);
        } else {
            announceItem(item);
        }
        emit OutputChanged();
        return true;
    }
    return false;
}

// The check column falls to the default and has no title. The second argument of tr is a
// disambiguation text for the translation lookup, so changing it loses the match with existing
// translations.
QVariant TaskItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    switch (section) {
        case TaskItem::COLUMN_NAME:
            return tr("Name", "名称");
        case TaskItem::COLUMN_DURATION:
            return tr("Duration", "持续时间");
        case TaskItem::COLUMN_TRIMMED_LENGTH:
            return tr("Trimmed Length", "修剪长度");
        case TaskItem::COLUMN_DESTINATION:
            return tr("Destination File", "目标文件");
        default:
            return QVariant();
    }
}

bool TaskItemModel::setHeaderData(int, Qt::Orientation, const QVariant&, int) {
    return true;
}

// The range is tested first because beginRemoveRows must name rows that exist. With five children,
// row 3 and count 2 pass, while row 4 and count 2 are refused. The items may go only between the
// begin and end calls, so that views can let go of their indexes in time.
bool TaskItemModel::removeRows(int row, int count, const QModelIndex& parent) {
    TaskItem* parentItem = ItemOfIndex(parent);
    if (row < 0 || count <= 0 || row + count > parentItem->ChildCount()) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    const bool removed = parentItem->RemoveChildren(row, count);
    endRemoveRows();
    emit OutputChanged();
    return removed;
}

bool TaskItemModel::TakeRows(int row, int count, const QModelIndex& parent) {
    TaskItem* parentItem = ItemOfIndex(parent);
    if (row < 0 || count <= 0 || row + count > parentItem->ChildCount()) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    // Only a bool comes back, so the caller must already hold pointers to the items it takes over.
    const bool taken = parentItem->TakeChildren(row, count);
    endRemoveRows();
    emit OutputChanged();
    return taken;
}

Qt::ItemFlags TaskItemModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!index.isValid()) {
        return result;
    }
    if (index.column() == TaskItem::COLUMN_CHECK && ItemOfIndex(index)->IsCheckable()) {
        result |= Qt::ItemIsUserCheckable;
    } else if (index.column() == TaskItem::COLUMN_DESTINATION) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

void TaskItemModel::AppendTask(TaskItem* task) {
    if (task == nullptr) {
        return;
    }
    // The new row's number is the child count before the append, and beginInsertRows must get it
    // before the tree changes.
    const int n = m_pRoot->ChildCount();
    beginInsertRows(QModelIndex(), n, n);
    m_pRoot->AppendChild(task);
    endInsertRows();
    emit OutputChanged();
}

void TaskItemModel::RemoveTaskAt(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    // Using the index's own parent removes a title or chapter from its task, not the top-level row
    // with the same number.
    removeRows(index.row(), 1, index.parent());
    emit OutputChanged();
}

void TaskItemModel::RemoveAll() {
    if (m_pRoot->ChildCount() > 0) {
        removeRows(0, m_pRoot->ChildCount(), QModelIndex());
    }
    emit OutputChanged();
}

void TaskItemModel::TakeAll() {
    if (m_pRoot->ChildCount() > 0) {
        TakeRows(0, m_pRoot->ChildCount(), QModelIndex());
    }
    emit OutputChanged();
}

bool TaskItemModel::TakeItem(TaskItem* task) {
    // The row is taken from the item's own parent, so a title or chapter
    // never takes out the top-level task that happens to share its row.
    const QModelIndex found = IndexOfItem(task);
    if (!found.isValid()) {
        return false;
    }
    return TakeRows(found.row(), 1, found.parent());
}

// Depth-first search. On a miss, row, column and found stay untouched, which is why IndexOfItem
// relies on the returned bool.
bool TaskItemModel::FindItem(TaskItem* item, const QModelIndex& start, int* row, int* column,
                             QModelIndex* found) const {
    if (item == nullptr || item == ItemOfIndex(start)) {
        return false;
    }
    const int rows = rowCount(start);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < TaskItem::COLUMN_COUNT; ++c) {
            const QModelIndex child = index(r, c, start);
            if (!child.isValid()) {
                continue;
            }
            // All columns of a row share one item, so a hit comes at c = 0 and found is a column 0
            // index. The descent below also happens at c = 0 alone, as other columns have no
            // children.
            if (ItemOfIndex(child) == item) {
                *row = r;
                *column = c;
                *found = child;
                return true;
            }
            if (c == 0 && FindItem(item, child, row, column, found)) {
                return true;
            }
        }
    }
    return false;
}

QModelIndex TaskItemModel::IndexOfItem(TaskItem* item) const {
    int row = -1;
    int column = -1;
    QModelIndex found;
    if (item == nullptr || item == m_pRoot ||
        !FindItem(item, QModelIndex(), &row, &column, &found)) {
        return QModelIndex();
    }
    return found;
}

// Keeps the column of the given index: a chapter cell in column 3 below the task in row 2 gives
// row 2, column 3.
QModelIndex TaskItemModel::topLevelIndex(const QModelIndex& index) const {
    if (!index.isValid()) {
        return QModelIndex();
    }
    QModelIndex walk = index;
    while (walk.parent().isValid()) {
        walk = walk.parent();
    }
    return this->index(walk.row(), index.column(), QModelIndex());
}

QModelIndex TaskItemModel::MoveUp(const QModelIndex& index) {
    const QModelIndex task = topLevelIndex(index);
    if (!task.isValid() || task.row() == 0) {
        return index;
    }
    const int row = task.row();
    // A reset makes views drop their selection and invalidates old indexes, so callers must
    // continue with the returned index.
    beginResetModel();
    m_pRoot->MoveChild(row - 1, row);
    endResetModel();
    emit OutputChanged();
    return this->index(row - 1, task.column(), QModelIndex());
}

QModelIndex TaskItemModel::MoveDown(const QModelIndex& index) {
    const QModelIndex task = topLevelIndex(index);
    if (!task.isValid() || task.row() >= m_pRoot->ChildCount() - 1) {
        return index;
    }
    const int row = task.row();
    beginResetModel();
    m_pRoot->MoveChild(row, row + 1);
    endResetModel();
    emit OutputChanged();
    return this->index(row + 1, task.column(), QModelIndex());
}

void TaskItemModel::SetCheckedRecursive(TaskItem* item, bool checked) {
    if (item == nullptr) {
        return;
    }
    item->SetChecked(checked);
    for (int i = 0; i < item->ChildCount(); ++i) {
        SetCheckedRecursive(item->Child(i), checked);
    }
}

void TaskItemModel::SetAllChecked(bool checked) {
    for (int i = 0; i < m_pRoot->ChildCount(); ++i) {
        SetCheckedRecursive(m_pRoot->Child(i), checked);
        announceSubtree(m_pRoot->Child(i));
    }
    // Sent once after the whole batch, so listeners recompute once rather than per task.
    emit OutputChanged();
}

// The excluded item is skipped, but its children are still compared.
bool TaskItemModel::hasSameDstName(TaskItem* parentItem, const QString& name,
                                   TaskItem* excluded) const {
    for (int i = 0; i < parentItem->ChildCount(); ++i) {
        TaskItem* child = parentItem->Child(i);
        if (child == nullptr) {
            continue;
        }
        if (child != excluded && child->GetTaskDstName() == name) {
            return true;
        }
        if (child->ChildCount() > 0 && hasSameDstName(child, name, excluded)) {
            return true;
        }
    }
    return false;
}

bool TaskItemModel::HasSameDstName(TaskItem* parentItem, const QString& name,
                                   const QModelIndex& excluded) const {
    if (parentItem == nullptr) {
        return false;
    }
    // An invalid excluded index resolves to the root, which is nobody's child, so nothing is
    // excluded then.
    return hasSameDstName(parentItem, name, ItemOfIndex(excluded));
}

// If base and name are both "clip" and that is taken, the candidates are clip(0), clip(1) and so
// on. If name is "clip(2)", the character after base is '(', so the count goes on with clip(3).
QString TaskItemModel::MakeUniqueDstName(const QString& base, const QString& name,
                                         const QModelIndex& excluded) const {
    const bool continuesBase =
        name.length() > base.length() && name.at(base.length()) == QLatin1Char('(');
    QString candidate = name;
    qlonglong counter = 0;
    while (HasSameDstName(m_pRoot, candidate, excluded)) {
        if (continuesBase) {
            const int open = candidate.lastIndexOf(QLatin1Char('('));
            const int close = candidate.lastIndexOf(QLatin1Char(')'));
            const QString digits =
                close > open ? candidate.mid(open + 1, close - open - 1) : candidate.mid(open + 1);
            bool ok = false;
            // Text between the parentheses that is no number counts as 0, so the next candidate
            // ends in (1).
            qlonglong n = digits.toLongLong(&ok, 10);
            if (!ok) {
                n = 0;
            }
            // One arg call fills all four places, so a "%1" inside a file name is not taken for a
            // placeholder, as it could be with chained calls.
            candidate =
                QStringLiteral("%1%2%3%4")
                    .arg(base, QStringLiteral("("), QString::number(n + 1), QStringLiteral(")"));
        } else {
            candidate =
                QStringLiteral("%1%2%3%4")
                    .arg(base, QStringLiteral("("), QString::number(counter), QStringLiteral(")"));
            ++counter;
        }
    }
    return candidate;
}
