/*
 * Lets the user choose how a task is split and computes the resulting parts as "from-to" texts in
 * milliseconds. LoadTaskSplitInfo brings the task's settings into the controls, whose handlers
 * mirror each change into members. OK passes through checkSplitValueValid, and the dialog closes
 * only if the chosen value holds. The task itself changes only in SetTaskSplitInfo, which writes
 * the members back. The Segments functions work on the task they are given and share
 * TaskLengthMSecs for its length.
 */
#include "SplitDialogClass.h"

#include <QDebug>
#include <QEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <cmath>

#include "MyMessageBox.h"
#include "TaskItem.h"
#include "messageutils.h"
#include "ui_SplitDialogClass.h"

namespace {

constexpr int kMSecsPerHour = 3600000;
constexpr int kMSecsPerMinute = 60000;
constexpr int kMSecsPerSecond = 1000;

// Whole milliseconds written in full: consecutive parts share their bound
// exactly however long the source is.
QString segment(qint64 from, qint64 to) {
    return QStringLiteral("%1-%2").arg(from).arg(to);
}

}  // namespace

SplitDialogClass::SplitDialogClass(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_MySplitDialogClass) {
    setObjectName(QStringLiteral("splitDialog"));
    ui->setupUi(contentWidget());
    setDialogMode(true);
    // OK is not tied to accept directly: the check emits splitdialogaccept when the value is
    // usable, and that signal closes the dialog. A refused value therefore leaves it open.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this,
            &SplitDialogClass::checkSplitValueValid);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &SplitDialogClass::splitdialogaccept, this, &QDialog::accept);
    connect(ui->splitCheckBox, &QCheckBox::stateChanged, this,
            &SplitDialogClass::on_splitCheckBox_stateChanged);
    connect(ui->radioButtonnumber, &QRadioButton::clicked, this,
            &SplitDialogClass::on_radioButtonnumber_clicked);
    connect(ui->radioButtontime, &QRadioButton::clicked, this,
            &SplitDialogClass::on_radioButtontime_clicked);
    connect(ui->radioButtonsize, &QRadioButton::clicked, this,
            &SplitDialogClass::on_radioButtonsize_clicked);
    connect(ui->numberSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &SplitDialogClass::on_numberSpinBox_valueChanged);
    connect(ui->timeEdit, &QTimeEdit::timeChanged, this,
            &SplitDialogClass::on_timeEdit_timeChanged);
    connect(ui->sizeSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &SplitDialogClass::on_sizeSpinBox_valueChanged);
    // Nothing is on before a task is loaded.
    setRadioButtonsEnabled(false);
    updateInputBoxes();
    setWindowTitle(tr("Video Split", "视频分割"));
}

SplitDialogClass::~SplitDialogClass() = default;

void SplitDialogClass::LoadTaskSplitInfo() {
    if (m_pTask == nullptr) {
        return;
    }
    // The boxes' change handlers store what they show; a task value outside
    // a box's range is stored as the box shows it.
    ui->numberSpinBox->setValue(m_pTask->GetSplitCount());
    ui->sizeSpinBox->setValue(static_cast<int>(m_pTask->GetSplitSize()));
    ui->timeEdit->setTime(m_pTask->GetSplitTime());
    // A box emits no change signal when it already shows the new value, so the members are read
    // back here rather than left to the handlers. The time handler is called directly for the same
    // reason, which refreshes both m_time and m_nTimeMSecs.
    m_nCount = ui->numberSpinBox->value();
    m_dSize = ui->sizeSpinBox->value();
    on_timeEdit_timeChanged(ui->timeEdit->time());
    // setChecked does not emit clicked, so the radio handlers stay silent and the mode has to be
    // stored by hand. An unknown mode keeps the previous button and m_nMode.
    switch (m_pTask->GetSplitMode()) {
        case SPLIT_BY_NUMBER:
            ui->radioButtonnumber->setChecked(true);
            m_nMode = SPLIT_BY_NUMBER;
            break;
        case SPLIT_BY_TIME:
            ui->radioButtontime->setChecked(true);
            m_nMode = SPLIT_BY_TIME;
            break;
        case SPLIT_BY_SIZE:
            ui->radioButtonsize->setChecked(true);
            m_nMode = SPLIT_BY_SIZE;
            break;
        default:
            break;
    }
    m_bEnabled = m_pTask->IsSplitEnabled();
    {
        // Blocked because the calls below do the handler's work themselves, and do it even when
        // the box's state does not change.
        const QSignalBlocker blocker(ui->splitCheckBox);
        ui->splitCheckBox->setChecked(m_bEnabled);
    }
    setRadioButtonsEnabled(m_bEnabled);
    updateInputBoxes();
}

void SplitDialogClass::SetTaskSplitInfo() {
    if (m_pTask == nullptr) {
        return;
    }
    m_pTask->SetSplitEnabled(m_bEnabled);
    m_pTask->SetSplitCount(m_nCount);
    m_pTask->SetSplitTime(m_time);
    m_pTask->SetSplitSize(static_cast<int>(m_dSize));
    // Any other mode is not written, so the task keeps the one it has.
    if (m_nMode == SPLIT_BY_NUMBER || m_nMode == SPLIT_BY_TIME || m_nMode == SPLIT_BY_SIZE) {
        m_pTask->SetSplitMode(m_nMode);
    }
}

void SplitDialogClass::warn(const QString& text) {
    MyMessageBox box(nullptr);
    box.setWindowTitle(productTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.exec();
}

// Only the value of the selected mode is checked, and only while splitting is on; with the check
// box off, OK accepts a zero time too.
void SplitDialogClass::checkSplitValueValid() {
    if (m_bEnabled && m_nMode == SPLIT_BY_TIME && m_nTimeMSecs == 0) {
        warn(tr("The input value in Time box is invalid, please enter a valid one.",
                "时间框中的输入值无效，请输入一个有效值。"));
        return;
    }
    if (m_bEnabled && m_nMode == SPLIT_BY_SIZE && m_dSize < kMinimumSizeMB) {
        warn(tr("The input value in Size box should be more than 20MB. Please enter a valid value.",
                "大小框中的输入值应大于 20MB，请输入一个有效值。"));
        return;
    }
    emit splitdialogaccept();
}

qint64 SplitDialogClass::TaskLengthMSecs(const TaskItem* task) {
    if (task == nullptr) {
        return 0;
    }
    const qint64 start = task->GetTrimStart();
    qint64 end = task->GetTrimEnd();
    // A negative trim end means none is set, so the end comes from the source's times in seconds.
    // With start time 0, duration 60.5 and a trim start of 5000, the end is 60500 and the length
    // 55500.
    if (end < 0 && task->GetDuration() > 0) {
        end = std::llround((task->GetStartTime() + task->GetDuration()) * 1000.0);
    }
    if (end > start) {
        return end - start;
    }
    // Neither a trim end nor a duration: the length as the list shows it.
    return ConvertQStringToMSecs(task->GetTrimmedLengthText());
}

QStringList SplitDialogClass::SegmentsByNumber(const TaskItem* task, int count) {
    QStringList segments;
    if (task == nullptr || count < 1) {
        return segments;
    }
    const qint64 start = static_cast<unsigned>(task->GetTrimStart());
    const qint64 length = TaskLengthMSecs(task);
    // Each bound rounded down on its own: the parts cover the whole length
    // and differ by a millisecond at most.
    qint64 from = start;
    // Multiplying before dividing keeps rounding errors from adding up, and the last bound is
    // exactly start + length. A length of 1000 in 3 parts from 0 gives 0-333, 333-666 and
    // 666-1000.
    for (int i = 1; i <= count; ++i) {
        const qint64 to = start + length * i / count;
        segments.append(segment(from, to));
        from = to;
    }
    return segments;
}

QStringList SplitDialogClass::SegmentsByTime(const TaskItem* task, int partMs) {
    QStringList segments;
    if (task == nullptr) {
        return segments;
    }
    qint64 from = static_cast<unsigned>(task->GetTrimStart());
    qint64 remaining = TaskLengthMSecs(task);
    // A part duration of 0 would never end: the whole length is one part.
    if (partMs > 0) {
        // The strict comparison leaves the last part to the append below, so an exact fit has no
        // empty tail: 60000 in parts of 20000 gives three parts, and 65000 gives a fourth of 5000.
        while (partMs < remaining) {
            segments.append(segment(from, from + partMs));
            from += partMs;
            remaining -= partMs;
        }
    }
    segments.append(segment(from, from + remaining));
    return segments;
}

void SplitDialogClass::SplitBaseOnNumber() {
    if (m_pTask == nullptr) {
        return;
    }
    // Takes the count held by the dialog, so SetTaskSplitInfo need not have run; a count below 1
    // sends an empty list.
    emit splitItemInfoList(SegmentsByNumber(m_pTask, m_nCount));
}

void SplitDialogClass::SplitBaseOnTime() {
    if (m_pTask == nullptr) {
        return;
    }
    emit splitItemInfoList(SegmentsByTime(m_pTask, m_nTimeMSecs));
}

void SplitDialogClass::SplitBaseOnSize() {
    qDebug("%s %s", Q_FUNC_INFO, "split base on size ");
}

int SplitDialogClass::ConvertQStringToMSecs(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(':'));
    // Missing or non-numeric fields count as 0, and the first field is always hours: "01:02:03"
    // gives 3723000 and "05:30" gives 19800000.
    const auto field = [&fields](int i) { return i < fields.size() ? fields.at(i).toInt() : 0; };
    return field(0) * kMSecsPerHour + field(1) * kMSecsPerMinute + field(2) * kMSecsPerSecond;
}

void SplitDialogClass::setRadioButtonsEnabled(bool enabled) {
    for (QRadioButton* button : {ui->radioButtonnumber, ui->radioButtontime, ui->radioButtonsize}) {
        button->setEnabled(enabled);
    }
}

// A value box is on only when both the check box and its own radio button are checked, so this
// must run after either changes.
void SplitDialogClass::updateInputBoxes() {
    const bool on = ui->splitCheckBox->isChecked();
    ui->numberSpinBox->setEnabled(on && ui->radioButtonnumber->isChecked());
    ui->timeEdit->setEnabled(on && ui->radioButtontime->isChecked());
    ui->sizeSpinBox->setEnabled(on && ui->radioButtonsize->isChecked());
}

void SplitDialogClass::on_splitCheckBox_stateChanged(int state) {
    m_bEnabled = state != Qt::Unchecked;
    setRadioButtonsEnabled(m_bEnabled);
    updateInputBoxes();
}

void SplitDialogClass::on_radioButtonnumber_clicked() {
    // By the time clicked arrives the button is already checked, so the boxes can be updated from
    // its state.
    updateInputBoxes();
    m_nMode = SPLIT_BY_NUMBER;
}

void SplitDialogClass::on_radioButtontime_clicked() {
    updateInputBoxes();
    m_nMode = SPLIT_BY_TIME;
}

void SplitDialogClass::on_radioButtonsize_clicked() {
    updateInputBoxes();
    m_nMode = SPLIT_BY_SIZE;
}

void SplitDialogClass::on_numberSpinBox_valueChanged(int value) {
    qDebug("%s %d", Q_FUNC_INFO, value);
    m_nCount = value;
}

void SplitDialogClass::on_timeEdit_timeChanged(const QTime& time) {
    qDebug("%s %s", Q_FUNC_INFO, qUtf8Printable(time.toString()));
    m_time = time;
    // An invalid time keeps the last millisecond value although m_time takes it. Fractions of a
    // second are dropped; the largest result, 23:59:59, is 86399000 and fits an int.
    if (time.isValid()) {
        m_nTimeMSecs = time.hour() * kMSecsPerHour + time.minute() * kMSecsPerMinute +
                       time.second() * kMSecsPerSecond;
    }
}

void SplitDialogClass::on_sizeSpinBox_valueChanged(int value) {
    qDebug("%s %d", Q_FUNC_INFO, value);
    m_dSize = value;
}

void SplitDialogClass::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        // The form must be retranslated on the same widget it was set up on; the title was set on
        // the dialog itself, so it is renewed separately.
        ui->retranslateUi(contentWidget());
        setWindowTitle(tr("Video Split", "视频分割"));
    }
    MyWidget::changeEvent(event);
}
