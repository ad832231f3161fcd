// TaskItemModel: the task tree presented to Qt's item views. It owns an
// invisible root item (kind 1) whose children are the top-level tasks,
// answers the five columns of the task list, draws the playing task in bold,
// keeps DVD titles and their chapters checked consistently, and polices
// renaming: a new destination name must be unique among all tasks and pass
// the item's character and length check.
//
// Rows deleted through removeRows, RemoveTaskAt and RemoveAll are deleted
// with their items; rows taken out (TakeRows, TakeAll, TakeItem) stay alive
// and belong to the caller. Only the task list view creates and uses the
// model. Nothing throws; rejected names are reported through the signals.
// GUI thread only.
#pragma once

#include <QAbstractItemModel>

class TaskItem;

class TaskItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TaskItemModel(QObject* parent = nullptr);
    ~TaskItemModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Edit role: renames the destination file (see the class comment); true
    // when the name was taken. Check-state role: checks or unchecks the
    // item (DVD titles pass it on to their chapters, a chapter decides its
    // title) and answers true. Every changed row is announced by dataChanged.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Changes nothing.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // Deletes the rows with their items; false when the range is not inside
    // parent's children.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The same, but the rows' items leave the tree alive, owned by the
    // caller.
    virtual bool TakeRows(int row, int count, const QModelIndex& parent = QModelIndex());

    // The item of index; the root for an invalid index.
    TaskItem* ItemOfIndex(const QModelIndex& index) const;
    TaskItem* RootItem() const { return m_pRoot; }

    // Appends task as the last top-level row; the model owns it from now on.
    void AppendTask(TaskItem* task);
    // Deletes the task at index.
    void RemoveTaskAt(const QModelIndex& index);
    // Deletes every task.
    void RemoveAll();
    // Takes every task out without deleting any.
    void TakeAll();
    // Takes task (a top-level task, or a title or chapter from below its own
    // parent) out of the tree without deleting it; false when it is not in
    // the tree.
    bool TakeItem(TaskItem* task);
    // item's column-0 index anywhere in the tree; invalid when it is not in
    // the tree or is the root.
    QModelIndex IndexOfItem(TaskItem* item) const;
    // Searches below start for item; on a hit stores its row, column and
    // index and answers true.
    bool FindItem(TaskItem* item, const QModelIndex& start, int* row, int* column,
                  QModelIndex* found) const;
    // Move the top-level task that holds index (index itself, or the task
    // above a title or chapter) up or down by one row. Answer the moved
    // task's new index, or index unchanged when the task cannot move.
    QModelIndex MoveUp(const QModelIndex& index);
    QModelIndex MoveDown(const QModelIndex& index);
    // Every task and everything below it takes the state.
    void SetAllChecked(bool checked);
    // item and everything below it take the state (no signal).
    void SetCheckedRecursive(TaskItem* item, bool checked);
    // Whether an item below parentItem other than the item of excluded has
    // the destination name (case-sensitive).
    bool HasSameDstName(TaskItem* parentItem, const QString& name,
                        const QModelIndex& excluded) const;
    // name when no other task has it; otherwise base followed by "(n)", the
    // number continuing one that name already carries after base.
    QString MakeUniqueDstName(const QString& base, const QString& name,
                              const QModelIndex& excluded) const;

signals:
    // The tasks, their order or their check states changed.
    void OutputChanged();
    // An edited destination name was refused by the item; text is the name.
    void setDataErrorSignal(const QString& text);
    // An edited destination name is already used by another task.
    void sendSameNameDetectionSignal();

private:
    bool hasSameDstName(TaskItem* parentItem, const QString& name, TaskItem* excluded) const;
    // index's top-level ancestor row index (column of index), or invalid.
    QModelIndex topLevelIndex(const QModelIndex& index) const;
    void announceSubtree(TaskItem* item);
    void announceItem(TaskItem* item);

    TaskItem* m_pRoot;
};
