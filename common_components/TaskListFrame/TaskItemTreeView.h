// TaskItemTreeView: the task list of the main window. A tree view over its
// own TaskItemModel that shows the tasks with their check boxes and kind
// icons, lets the user rename the destination file in place, accepts dropped
// files, reports double clicks and arrow-key steps, and offers every
// operation through which the rest of the program reaches the tasks.
//
// Above the first column a check-all box ("checkAllBox") mirrors whether
// every task is checked; the main window reacts to its clicks. Header and box
// are hidden while the list is empty; send_index tells the main window when
// the list becomes empty or not (AddTask, RemoveTaskAt, RemoveAllTasks).
//
// The kind icons come from the skin: the style sheet sets IconNameList, one
// icon path per task kind separated by "|" (the position is the kind code).
//
// Rows: the top-level rows are the tasks; titles and chapters of disc tasks
// lie below them. The selection helpers work on the row the user selected,
// nested or not: GetSelectedTask answers the selected item itself,
// GetSelectedRow the top-level row that holds it, and the move operations
// move that top-level task.
//
// The view owns its model and with it every task still in the list. GUI
// thread only. Failures: SelectRow past the end records ERR_BAD_INDEX in the
// calling thread's error object; rejected renames show a message box.
#pragma once

#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeView>
#include <QVector>

class QCheckBox;
class TaskItem;
class TaskItemModel;

class TaskItemTreeView : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(QString IconNameList READ GetIconNameList WRITE SetIconNameList)
public:
    explicit TaskItemTreeView(QWidget* parent = nullptr);
    ~TaskItemTreeView() override;

    QString GetIconNameList() const { return m_strIconNameList; }
    // Stores text and rebuilds the icon list from it.
    void SetIconNameList(const QString& text);
    // The icon of each task kind, by kind code (null where the skin gives
    // none).
    QList<QIcon> GetIcons() const { return m_icons; }

    TaskItemModel* GetModel() const { return m_pModel; }
    QCheckBox* GetCheckAllBox() const { return m_pCheckAllBox; }

    // Number of tasks (top-level rows).
    int GetTaskCount() const;
    // The task at row; null outside the tasks.
    TaskItem* GetTask(int row) const;
    // item's index anywhere in the tree; invalid when absent.
    QModelIndex GetTaskIndex(TaskItem* item) const;
    // Gives task and the items below it their kind icons and appends it;
    // the list owns it from now on.
    void AddTask(TaskItem* task);
    // task leaves the list without being deleted; the caller owns it.
    bool TakeTask(TaskItem* task);
    // Every task leaves the list; none is deleted.
    void TakeAllTasks();
    // Deletes the task at index.
    void RemoveTaskAt(const QModelIndex& index);
    // Deletes every task.
    void RemoveAllTasks();
    void SetAllChecked(bool checked);
    // Whole seconds of the checked tasks, each cut towards zero.
    qint64 GetCheckedDuration() const;
    // Whole seconds of the selected item; 0 when nothing is selected.
    qint64 GetSelectedDuration() const;
    // The top-level row that holds the selection; -1 when nothing is
    // selected.
    int GetSelectedRow() const;
    // The selected item (a task, or a title or chapter below one); null
    // when nothing is selected.
    TaskItem* GetSelectedTask() const;
    QModelIndexList GetSelectedIndexes() const;
    QModelIndex GetCurrentIndex() const;
    // Selects index's whole row (nested or not) and makes it current; an
    // invalid index clears the selection. Emits nothing.
    void SelectIndex(const QModelIndex& index);
    // Selects a top-level row, takes the keyboard focus and emits clicked.
    // A row outside the tasks clears the selection, emits clicked with an
    // invalid index and records ERR_BAD_INDEX in the thread's error object.
    void SelectRow(int row);
    // Selects task's row, emits clicked and expands its parent.
    void SelectTask(TaskItem* task);
    // Step the current row as the Down or Up key would; when it does not
    // move (a collapsed title), the current row is expanded. Emits clicked.
    void SelectNextTask();
    void SelectPrevTask();
    // With the keyboard focus: moves the task that holds the current row
    // one row up or down, selects it and emits clicked.
    void MoveSelectedTaskUp();
    void MoveSelectedTaskDown();
    QModelIndex MoveTaskUp(const QModelIndex& index);
    QModelIndex MoveTaskDown(const QModelIndex& index);
    // A destination name no task but excluded's uses: name, or base with a
    // "(n)" counted up.
    QString GetUniqueDstName(const QString& base, const QString& name,
                             const QModelIndex& excluded = QModelIndex()) const;
    // Shows or hides header and check-all box by whether tasks exist and
    // emits send_index.
    void sendIndex();

signals:
    void OutputChanged();
    // Local paths of dropped files, in drop order ("" for a non-local URL).
    void dragTaskList(QStringList paths);
    void tasklistViewDoubleClicked();
    // An Up or Down key moved in the list (not while a name is edited).
    void updownKeyActivated();
    // 1 when the list holds tasks, 0 when it is empty.
    void send_index(int hasTasks);

public slots:
    void on_model_OutputChanged();
    void on_setDataError(const QString& text);
    void on_sendSameNameDetectionSignal();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void stepCurrent(int key);
    void showCritical(const QString& title, const QString& text);
    bool everythingChecked() const;

    TaskItemModel* m_pModel;
    QVector<int> m_savedColumnWidths;
    QPersistentModelIndex m_stepIndex;
    QString m_strIconNameList;
    QList<QIcon> m_icons;
    QCheckBox* m_pCheckAllBox;
    bool m_bWidthsSaved = false;
    int m_nHasTasks = 0;
};
