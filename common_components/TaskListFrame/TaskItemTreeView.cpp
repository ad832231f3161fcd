/*
 * Shows the task list as a tree and gives the surrounding window one interface for adding,
 * removing, moving, selecting and checking tasks. The work on the tree goes to the TaskItemModel
 * the view creates, whose signals come back as a repaint, an updated check-all box or an error
 * box. Adding or removing goes on to sendIndex, which shows or hides the header and reports
 * through send_index whether tasks exist. Selection methods that act for the user emit clicked
 * themselves, so listeners react as they do to the mouse.
 */
#include "TaskItemTreeView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "BaseException.h"
#include "CSkinManager.h"
#include "MyMessageBox.h"
#include "TarvoErrors.h"
#include "TaskItem.h"
#include "TaskItemModel.h"

namespace {

// Place of the check-all box at screen multiple 1.
constexpr double kCheckAllLeft = 10.0;
constexpr double kCheckAllTop = 3.0;
constexpr double kCheckAllSize = 14.0;
constexpr int kCheckColumnWidth = 50;

}  // namespace

TaskItemTreeView::TaskItemTreeView(QWidget* parent)
    : QTreeView(parent), m_pModel(new TaskItemModel(nullptr)) {
    // Must come before the header calls below: the header takes its sections from the model, and
    // section 0 does not exist until then.
    setModel(m_pModel);
    connect(m_pModel, &TaskItemModel::OutputChanged, this,
            &TaskItemTreeView::on_model_OutputChanged);
    connect(m_pModel, &TaskItemModel::setDataErrorSignal, this, &TaskItemTreeView::on_setDataError);
    connect(m_pModel, &TaskItemModel::sendSameNameDetectionSignal, this,
            &TaskItemTreeView::on_sendSameNameDetectionSignal);

    setAcceptDrops(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);

    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->resizeSection(0, kCheckColumnWidth);
    // Stays hidden together with the check-all box until sendIndex finds a task.
    header()->hide();
    header()->setSectionsMovable(false);

    const double s = CSkinManager::instance()->GetMultiple();
    m_pCheckAllBox = new QCheckBox(this);
    m_pCheckAllBox->setObjectName(QStringLiteral("checkAllBox"));
    // The casts cut off fractions: at a multiple of 1.5 the box sits at 15, 4 (from 4.5) with a
    // side of 21.
    m_pCheckAllBox->setGeometry(
        static_cast<int>(kCheckAllLeft * s), static_cast<int>(kCheckAllTop * s),
        static_cast<int>(kCheckAllSize * s), static_cast<int>(kCheckAllSize * s));
    m_pCheckAllBox->hide();
}

TaskItemTreeView::~TaskItemTreeView() {
    // The view must let go of the model before the model and its tasks go.
    setModel(nullptr);
    delete m_pModel;
}

void TaskItemTreeView::SetIconNameList(const QString& text) {
    m_strIconNameList = text;
    m_icons.clear();
    // Empty pieces are kept because a piece's position is the item kind it belongs to.
    // "a.png||c.png" gives kind 0 and kind 2 an icon and kind 1 an empty one. Tasks already in the
    // list keep their icons, since AddTask alone assigns them.
    const QStringList pieces = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    for (const QString& piece : pieces) {
        const QString path = piece.trimmed();
        m_icons.append(path.isEmpty() ? QIcon() : QIcon(path));
    }
}

int TaskItemTreeView::GetTaskCount() const {
    return m_pModel->RootItem()->ChildCount();
}

TaskItem* TaskItemTreeView::GetTask(int row) const {
    return m_pModel->RootItem()->Child(row);
}

QModelIndex TaskItemTreeView::GetTaskIndex(TaskItem* item) const {
    return m_pModel->IndexOfItem(item);
}

void TaskItemTreeView::AddTask(TaskItem* task) {
    qDebug("%s", Q_FUNC_INFO);
    if (task == nullptr) {
        return;
    }
    // The icons arrive with the style sheet, which a view not yet shown has
    // not applied.
    ensurePolished();
    // GetDescendants leaves out the task itself, so it is appended to get its icon too. Icons are
    // set before AppendTask, so the rows have them when the view first asks. A kind outside the
    // icon list keeps the icon it has.
    QList<TaskItem*> items = task->GetDescendants();
    items.append(task);
    for (TaskItem* item : items) {
        const int kind = item->GetKind();
        if (kind >= 0 && kind < m_icons.size()) {
            item->SetIcon(m_icons.at(kind));
        }
    }
    m_pModel->AppendTask(task);
    // Has to follow AppendTask, because sendIndex decides by the current task count.
    sendIndex();
}

bool TaskItemTreeView::TakeTask(TaskItem* task) {
    return m_pModel->TakeItem(task);
}

void TaskItemTreeView::TakeAllTasks() {
    m_pModel->TakeAll();
}

void TaskItemTreeView::RemoveTaskAt(const QModelIndex& index) {
    m_pModel->RemoveTaskAt(index);
    sendIndex();
}

void TaskItemTreeView::RemoveAllTasks() {
    m_pModel->RemoveAll();
    sendIndex();
    viewport()->update();
}

void TaskItemTreeView::SetAllChecked(bool checked) {
    m_pModel->SetAllChecked(checked);
    viewport()->update();
}

// Adds up top-level tasks only: a checked item below an unchecked task contributes nothing.
qint64 TaskItemTreeView::GetCheckedDuration() const {
    qint64 total = 0;
    for (int row = 0; row < GetTaskCount(); ++row) {
        const TaskItem* task = GetTask(row);
        if (task != nullptr && task->IsChecked()) {
            total += static_cast<qint64>(task->GetDuration());
        }
    }
    return total;
}

qint64 TaskItemTreeView::GetSelectedDuration() const {
    const TaskItem* task = GetSelectedTask();
    return task != nullptr ? static_cast<qint64>(task->GetDuration()) : 0;
}

int TaskItemTreeView::GetSelectedRow() const {
    const QModelIndexList selected = GetSelectedIndexes();
    if (selected.isEmpty()) {
        return -1;
    }
    // Climbs to the top level, so a chapter selected below the third task gives 2.
    // GetSelectedTask, by contrast, returns the chapter itself.
    QModelIndex top = selected.first();
    while (top.parent().isValid()) {
        top = top.parent();
    }
    return top.row();
}

TaskItem* TaskItemTreeView::GetSelectedTask() const {
    const QModelIndexList selected = GetSelectedIndexes();
    if (selected.isEmpty() || !selected.first().isValid()) {
        return nullptr;
    }
    // Row selection yields one index per column, all leading to the same item, so the first is
    // enough.
    return m_pModel->ItemOfIndex(selected.first());
}

QModelIndexList TaskItemTreeView::GetSelectedIndexes() const {
    return selectedIndexes();
}

QModelIndex TaskItemTreeView::GetCurrentIndex() const {
    return selectionModel() != nullptr ? selectionModel()->currentIndex() : QModelIndex();
}

void TaskItemTreeView::SelectIndex(const QModelIndex& index) {
    QItemSelectionModel* selection = selectionModel();
    // An index of another model would be meaningless here, so it clears the selection just as an
    // invalid one does.
    if (!index.isValid() || index.model() != m_pModel) {
        selection->clear();
        return;
    }
    // The row is taken under the index's own parent: a title or chapter
    // selects itself, not the task that shares its row number.
    const QModelIndex first = index.sibling(index.row(), 0);
    const QModelIndex last = index.sibling(index.row(), m_pModel->columnCount() - 1);
    selection->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index, from which the arrow keys start, without altering the
    // selection just made.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TaskItemTreeView::SelectRow(int row) {
    // With three tasks, rows 0 to 2 pass. For any other row the selection is cleared and listeners
    // get an invalid index before the error is raised.
    if (row < 0 || row >= GetTaskCount()) {
        SelectIndex(QModelIndex());
        emit clicked(QModelIndex());
        TARVO_BOUNDARY_VOID([] { TARVO_THROW(ERR_BAD_INDEX, "SelectRow rowIndex > taskCount"); });
        return;
    }
    const QModelIndex index = m_pModel->index(row, 0, QModelIndex());
    SelectIndex(index);
    setFocus();
    emit clicked(index);
}

// A task that is not in the tree clears the selection, and clicked is still emitted, with an
// invalid index. For a nested item the direct parent is expanded; ancestors further up are not.
void TaskItemTreeView::SelectTask(TaskItem* task) {
    const QModelIndex index = GetTaskIndex(task);
    QItemSelectionModel* selection = selectionModel();
    if (!index.isValid()) {
        selection->clear();
    } else {
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    emit clicked(index);
    if (index.parent().isValid()) {
        expand(index.parent());
    }
}

void TaskItemTreeView::stepCurrent(int key) {
    // sendEvent delivers at once, so the event may live on the stack and the current index below
    // is already the new one. The press also runs through keyPressEvent, which emits
    // updownKeyActivated before clicked is emitted here.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    const QModelIndex cur = GetCurrentIndex();
    // Being where the last step ended means the key moved nothing. On a collapsed last task, one
    // Down therefore expands it and the next one enters its first child.
    if (cur.isValid() && cur == QModelIndex(m_stepIndex)) {
        expand(cur);
    }
    emit clicked(cur);
    m_stepIndex = cur;
}

void TaskItemTreeView::SelectNextTask() {
    stepCurrent(Qt::Key_Down);
}

void TaskItemTreeView::SelectPrevTask() {
    stepCurrent(Qt::Key_Up);
}

void TaskItemTreeView::MoveSelectedTaskUp() {
    if (!hasFocus()) {
        return;
    }
    const QModelIndex cur = GetCurrentIndex();
    if (!cur.isValid()) {
        return;
    }
    // The model is reset by a move and the selection lost, hence the new selection below. A task
    // already at the top returns its index unchanged, so it is selected and reported again without
    // moving.
    const QModelIndex moved = MoveTaskUp(cur);
    if (moved.isValid()) {
        SelectIndex(moved);
        emit clicked(moved);
    }
}

void TaskItemTreeView::MoveSelectedTaskDown() {
    if (!hasFocus()) {
        return;
    }
    const QModelIndex cur = GetCurrentIndex();
    if (!cur.isValid()) {
        return;
    }
    const QModelIndex moved = MoveTaskDown(cur);
    if (moved.isValid()) {
        SelectIndex(moved);
        emit clicked(moved);
    }
}

QModelIndex TaskItemTreeView::MoveTaskUp(const QModelIndex& index) {
    return m_pModel->MoveUp(index);
}

QModelIndex TaskItemTreeView::MoveTaskDown(const QModelIndex& index) {
    return m_pModel->MoveDown(index);
}

QString TaskItemTreeView::GetUniqueDstName(const QString& base, const QString& name,
                                           const QModelIndex& excluded) const {
    return m_pModel->MakeUniqueDstName(base, name, excluded);
}

void TaskItemTreeView::sendIndex() {
    QHeaderView* head = header();
    // The widths are recorded once, at the first call, and serve from then on as the layout to
    // return to.
    if (!m_bWidthsSaved) {
        m_savedColumnWidths.clear();
        for (int i = 0; i < head->count(); ++i) {
            m_savedColumnWidths.append(head->sectionSize(i));
        }
        m_bWidthsSaved = true;
    }
    if (GetTaskCount() > 0) {
        m_pCheckAllBox->show();
        m_pCheckAllBox->raise();
        head->show();
        m_nHasTasks = 1;
    } else {
        for (int i = 0; i < m_savedColumnWidths.size() && i < head->count(); ++i) {
            // Only columns the user can drag go back to their saved width; the check column sizes
            // itself to its contents. Widths the user has changed are thus given up when the list
            // becomes empty.
            if (head->sectionResizeMode(i) == QHeaderView::Interactive) {
                head->resizeSection(i, m_savedColumnWidths.at(i));
            }
        }
        head->hide();
        m_pCheckAllBox->hide();
        m_nHasTasks = 0;
    }
    qDebug("%s emit send_index() %d", Q_FUNC_INFO, m_nHasTasks);
    emit send_index(m_nHasTasks);
}

// Looks at tasks and everything below them, so one unchecked chapter is enough for false. A list
// without tasks gives true.
bool TaskItemTreeView::everythingChecked() const {
    for (int row = 0; row < GetTaskCount(); ++row) {
        TaskItem* task = GetTask(row);
        if (task == nullptr) {
            continue;
        }
        if (!task->IsChecked()) {
            return false;
        }
        const QList<TaskItem*> below = task->GetDescendants();
        for (const TaskItem* item : below) {
            if (!item->IsChecked()) {
                return false;
            }
        }
    }
    return true;
}

void TaskItemTreeView::on_model_OutputChanged() {
    emit OutputChanged();
    viewport()->update();
    // setChecked emits toggled when the state changes, but not clicked, so a slot that sets all
    // tasks from this box should listen to clicked or it would also run on model updates.
    m_pCheckAllBox->setChecked(everythingChecked());
}

void TaskItemTreeView::showCritical(const QString& title, const QString& text) {
    MyMessageBox box(this);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    // Blocks until the user closes the box. When a rename is refused, this happens inside the
    // model's setData, which returns false only afterwards.
    box.exec();
}

void TaskItemTreeView::on_setDataError(const QString&) {
    showCritical(tr("Input error character", "输入错误的字符"),
                 tr("Failed to edit, Because the filename must not contain any of the following "
                    "characters with '/ \\ < > * ? : \" | '",
                    "编辑失败，因为文件名不能包含任何以下字符 '/ \\ < > * ? : \" | '"));
}

void TaskItemTreeView::on_sendSameNameDetectionSignal() {
    showCritical(tr("Destination file name duplication", "目标文件名重复"),
                 tr("Failed to edit, because the same destination filename already exists.",
                    "编辑失败，因为相同的目标文件名已经存在。"));
}

// ---- Events -------------------------------------------------------------------

void TaskItemTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        selectionModel()->clear();
        emit clicked(QModelIndex());
    } else {
        // The base class handles the press first, so the row is current and selected before the
        // destination cell opens its editor on a single click.
        QTreeView::mousePressEvent(event);
        if (index.column() == TaskItem::COLUMN_DESTINATION) {
            clearFocus();
            edit(index);
        }
    }
    viewport()->update();
}

void TaskItemTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!indexAt(event->pos()).isValid()) {
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    emit tasklistViewDoubleClicked();
    viewport()->update();
}

void TaskItemTreeView::keyPressEvent(QKeyEvent* event) {
    // Read before the base class handles the key, since that call may itself change the editing
    // state.
    const bool editing = state() == QAbstractItemView::EditingState;
    QTreeView::keyPressEvent(event);
    const bool upDown = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (upDown && event->modifiers() == Qt::NoModifier && GetCurrentIndex().isValid() && !editing) {
        emit updownKeyActivated();
    }
}

void TaskItemTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) {
        setBackgroundRole(QPalette::Highlight);
        // Qt delivers move and drop events only if the enter event was accepted.
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TaskItemTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // Replaces the base handler, which would refuse the drag because the model's items do not
    // carry the drop flag.
    event->acceptProposedAction();
}

void TaskItemTreeView::dropEvent(QDropEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) {
        QStringList paths;
        const QList<QUrl> urls = event->mimeData()->urls();
        for (const QUrl& url : urls) {
            // toLocalFile returns an empty string for a URL that is not a local file, so receivers
            // of dragTaskList must expect empty entries. The drop itself adds no task; that is
            // left to them.
            paths.append(url.toLocalFile());
        }
        qDebug("%s emit dragTaskList()", Q_FUNC_INFO);
        emit dragTaskList(paths);
    }
    event->acceptProposedAction();
}
