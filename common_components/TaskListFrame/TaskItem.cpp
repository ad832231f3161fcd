#include "TaskItem.h"

#include <QDebug>
#include <QRegularExpression>

#include "QCMultiStreamInfo.h"

TaskItem::TaskItem(TaskItem* parent)
    : m_strTextWatermarkText(QStringLiteral("Text")),
      m_strTextWatermarkFontFamily(QStringLiteral("Times New Roman")),
      m_splitTime(0, 0, 0, 0),
      m_pParent(parent) {}

TaskItem::~TaskItem() {
    qDeleteAll(m_children);
    m_children.clear();
    m_detachedChildren.clear();
    qDeleteAll(m_streamInfos);
    m_streamInfos.clear();
}

// ---- Tree ---------------------------------------------------------------------

void TaskItem::AppendChild(TaskItem* child) {
    qDebug("%s", Q_FUNC_INFO);
    if (child == nullptr) {
        return;
    }
    child->SetParent(this);
    m_detachedChildren.removeAll(child);
    if (m_children.lastIndexOf(child) < 0) {
        m_children.append(child);
    }
}

bool TaskItem::TakeChildren(int row, int count) {
    if (row < 0 || count < 0 || row + count > m_children.size()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        TaskItem* child = m_children.takeAt(row);
        if (child == nullptr) {
            continue;
        }
        if (!m_detachedChildren.contains(child)) {
            m_detachedChildren.append(child);
        }
        child->SetParent(nullptr);
    }
    return true;
}

bool TaskItem::TakeChild(TaskItem* child) {
    // Only a real child is detached: an item that was never ours keeps its
    // parent and stays out of the detached list.
    if (child == nullptr || m_children.removeAll(child) == 0) {
        return false;
    }
    if (!m_detachedChildren.contains(child)) {
        m_detachedChildren.append(child);
    }
    child->SetParent(nullptr);
    return true;
}

TaskItem* TaskItem::Child(int row) {
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int TaskItem::ChildCount() const {
    return m_children.size();
}

int TaskItem::ColumnCount() const {
    return COLUMN_COUNT;
}

QVariant TaskItem::Data(int column) const {
    switch (column) {
        case COLUMN_CHECK:
            return IsChecked();
        case COLUMN_NAME:
            return GetTaskName();
        case COLUMN_DURATION:
            return GetDurationText();
        case COLUMN_TRIMMED_LENGTH:
            return GetTrimmedLengthText();
        case COLUMN_DESTINATION:
            return GetTaskDstName();
        default:
            return QVariant();
    }
}

bool TaskItem::SetData(int column, const QVariant& value) {
    qDebug() << Q_FUNC_INFO << "column = " << column << "value = " << value;
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\<>*?:\"|]"));
    const QString text = value.toString();
    if (text.contains(forbidden) || text.length() > kMaxDstNameLength) {
        return false;
    }
    SetOutputName(text);
    SetTaskDstName(text);
    return true;
}

int TaskItem::Row() const {
    if (m_pParent == nullptr) {
        return 0;
    }
    return m_pParent->m_children.indexOf(const_cast<TaskItem*>(this));
}

TaskItem* TaskItem::Parent() const {
    return m_pParent;
}

void TaskItem::SetParent(TaskItem* parent) {
    m_pParent = parent;
}

bool TaskItem::IsAncestorOf(TaskItem* item) const {
    for (const TaskItem* walk = item; walk != nullptr; walk = walk->Parent()) {
        if (walk == this) {
            return true;
        }
    }
    return false;
}

bool TaskItem::ContainsItem(TaskItem* item) {
    if (item == nullptr) {
        return false;
    }
    return item == this || GetDescendants().contains(item);
}

bool TaskItem::RemoveChildren(int row, int count) {
    if (row < 0 || count < 0 || row + count > m_children.size()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        delete m_children.takeAt(row);
    }
    return true;
}

void TaskItem::MoveChild(int from, int to) {
    if (from < 0 || to < 0 || from >= m_children.size() || to >= m_children.size()) {
        return;
    }
    m_children.move(from, to);
}

TaskItem* TaskItem::GetFirstCheckedChild() {
    return nullptr;
}

void TaskItem::CollectDescendants(TaskItem* item, QList<TaskItem*>& out) {
    if (item == nullptr) {
        return;
    }
    for (TaskItem* child : item->m_children) {
        out.append(child);
        CollectDescendants(child, out);
    }
}

QList<TaskItem*> TaskItem::GetDescendants() {
    QList<TaskItem*> out;
    CollectDescendants(this, out);
    return out;
}

bool TaskItem::HasCheckedItem(TaskItem* item) {
    if (item == nullptr) {
        return false;
    }
    if (item->IsChecked()) {
        return true;
    }
    const QList<TaskItem*> below = item->GetDescendants();
    for (TaskItem* descendant : below) {
        if (descendant->IsChecked()) {
            return true;
        }
    }
    return false;
}

// ---- Identity, flags and list data --------------------------------------------

QString TaskItem::GetOutputName() const {
    return m_strOutputName.isEmpty() ? GetTaskName() : m_strOutputName;
}
void TaskItem::SetOutputName(const QString& name) {
    m_strOutputName = name;
}
int TaskItem::GetKind() const {
    return m_nKind;
}
void TaskItem::SetKind(int kind) {
    m_nKind = kind;
}
bool TaskItem::IsVideoFileKind() const {
    const int kind = GetKind();
    return kind == KIND_VIDEO_FILE || kind == KIND_AUDIO_FILE || kind == KIND_VIDEO_FILE_13 ||
           kind == KIND_VIDEO_FILE_14;
}
bool TaskItem::IsDVDKind() const {
    const int kind = GetKind();
    return kind >= KIND_DVD_DISC && kind <= KIND_DVD_CHAPTER;
}
bool TaskItem::IsBDKind() const {
    const int kind = GetKind();
    return kind >= KIND_BD_FILE_MODE_DISC && kind <= KIND_BD_CHAPTER;
}
bool TaskItem::HasVideo() const {
    return true;
}
bool TaskItem::HasAudio() const {
    return true;
}
bool TaskItem::IsChecked() const {
    return m_bChecked;
}
void TaskItem::SetChecked(bool checked) {
    m_bChecked = checked;
}
bool TaskItem::IsPlaying() const {
    return m_bPlaying;
}
void TaskItem::SetPlaying(bool playing) {
    m_bPlaying = playing;
}
bool TaskItem::IsSeekable() const {
    return m_bSeekable;
}
void TaskItem::SetSeekable(bool seekable) {
    m_bSeekable = seekable;
}
bool TaskItem::IsEditable() const {
    return m_bEditable;
}
void TaskItem::SetEditable(bool editable) {
    m_bEditable = editable;
}
bool TaskItem::IsPreviewable() const {
    return m_bPreviewable;
}
void TaskItem::SetPreviewable(bool previewable) {
    m_bPreviewable = previewable;
}
bool TaskItem::IsCheckable() const {
    return m_bCheckable;
}
void TaskItem::SetCheckable(bool checkable) {
    m_bCheckable = checkable;
}
double TaskItem::GetStartTime() const {
    return m_dStartTime;
}
void TaskItem::SetStartTime(double seconds) {
    m_dStartTime = seconds;
}
double TaskItem::GetDuration() const {
    return m_dDuration;
}
void TaskItem::SetDuration(double seconds) {
    m_dDuration = seconds;
}
QString TaskItem::GetTaskName() const {
    return m_strTaskName;
}
void TaskItem::SetTaskName(const QString& name) {
    m_strTaskName = name;
}
QString TaskItem::LengthText(double seconds) {
    const int hours = static_cast<int>(seconds / 3600);
    const int minutes = static_cast<int>((seconds - hours * 3600.0) / 60);
    const int rest = static_cast<int>(seconds - hours * 3600.0 - minutes * 60.0);
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, rest);
}

QString TaskItem::GetDurationText() const {
    return m_strDurationText;
}
void TaskItem::SetDurationText(const QString& text) {
    m_strDurationText = text;
}
QString TaskItem::GetTrimmedLengthText() const {
    return m_strTrimmedLengthText;
}
void TaskItem::SetTrimmedLengthText(const QString& text) {
    m_strTrimmedLengthText = text;
}
QString TaskItem::GetTaskDstName() const {
    return m_strTaskDstName;
}
void TaskItem::SetTaskDstName(const QString& name) {
    m_strTaskDstName = name;
}
QString TaskItem::GetWrittenOutputPath() const {
    return m_strWrittenOutputPath;
}
void TaskItem::SetWrittenOutputPath(const QString& path) {
    m_strWrittenOutputPath = path;
}
QString TaskItem::GetTaskFullPath() const {
    return m_strTaskFullPath;
}
void TaskItem::SetTaskFullPath(const QString& path) {
    m_strTaskFullPath = path;
}

// ---- Icon and expansion -------------------------------------------------------

void TaskItem::SetIcon(const QIcon& icon) {
    m_icon = icon;
}
QIcon TaskItem::GetIcon() const {
    return m_icon;
}
void TaskItem::SetExpanded(bool expanded) {
    m_bExpanded = expanded;
}
bool TaskItem::IsExpanded() const {
    return m_bExpanded;
}
