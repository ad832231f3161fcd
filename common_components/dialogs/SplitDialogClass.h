// SplitDialogClass: the "Video Split" window of one task. The user turns
// splitting on ("Available") and cuts the task's output into a number of
// equal parts, into parts of a given duration, or into files of a given
// size in megabytes. The choice is kept in the task; the first two ways
// become a list of segments, each "<start>-<end>" in whole milliseconds of
// the source, handed out through splitItemInfoList. Splitting by size makes
// no segments: the conversion applies the task's size per file.
//
// The main window binds a task (SetTaskItem, not owned; it must outlive the
// binding), opens the window and loads the task; OK validates and, when the
// values pass, accepts. The members keep the last values shown between
// openings. Owned by the main window (Qt parent). GUI thread only.
#pragma once

#include <QStringList>
#include <QTime>
#include <memory>

#include "MyWidget.h"

class TaskItem;
class Ui_MySplitDialogClass;

class SplitDialogClass : public MyWidget {
    Q_OBJECT
public:
    enum SplitMode { SPLIT_BY_NUMBER = 0, SPLIT_BY_TIME = 1, SPLIT_BY_SIZE = 2 };
    // The least size per file OK accepts, megabytes.
    static constexpr int kMinimumSizeMB = 20;

    explicit SplitDialogClass(QWidget* parent);
    ~SplitDialogClass() override;

    void SetTaskItem(TaskItem* task) { m_pTask = task; }
    TaskItem* GetTaskItem() const { return m_pTask; }

    // The bound task's split settings into the window; nothing without a task.
    void LoadTaskSplitInfo();

    bool IsSplitEnabled() const { return m_bEnabled; }
    int GetSplitMode() const { return m_nMode; }
    int GetSplitCount() const { return m_nCount; }
    int GetSplitTimeMSecs() const { return m_nTimeMSecs; }
    double GetSplitSize() const { return m_dSize; }

    // The segments of a task as the two ways cut it (see SplitBaseOnNumber
    // and SplitBaseOnTime): count parts, or parts of partMs milliseconds.
    // A null task gives none.
    static QStringList SegmentsByNumber(const TaskItem* task, int count);
    static QStringList SegmentsByTime(const TaskItem* task, int partMs);
    // The milliseconds of the stretch of the source the task converts: its
    // trim range, else its duration, else its trimmed length text.
    static qint64 TaskLengthMSecs(const TaskItem* task);

signals:
    void splitdialogaccept();
    void splitItemInfoList(QStringList segments);

public slots:
    // The window's settings into the bound task; nothing without a task.
    void SetTaskSplitInfo();
    // OK: a split by time of 0 s, or by size below kMinimumSizeMB, is
    // refused with a warning and the window stays open; otherwise
    // splitdialogaccept() is emitted.
    void checkSplitValueValid();
    // The bound task's segments, emitted with splitItemInfoList.
    void SplitBaseOnNumber();
    void SplitBaseOnTime();
    // Splitting by size makes no segments.
    void SplitBaseOnSize();
    // "hours:minutes:seconds" as milliseconds; a field that is no number
    // counts 0, missing fields too.
    static int ConvertQStringToMSecs(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_splitCheckBox_stateChanged(int state);
    void on_radioButtonnumber_clicked();
    void on_radioButtontime_clicked();
    void on_radioButtonsize_clicked();
    void on_numberSpinBox_valueChanged(int value);
    void on_timeEdit_timeChanged(const QTime& time);
    void on_sizeSpinBox_valueChanged(int value);

private:
    // Each input box enabled when splitting is on and its way is chosen.
    void updateInputBoxes();
    void setRadioButtonsEnabled(bool enabled);
    void warn(const QString& text);

    TaskItem* m_pTask = nullptr;
    int m_nMode = SPLIT_BY_NUMBER;
    bool m_bEnabled = false;
    QTime m_time{0, 0, 0, 0};
    int m_nCount = 2;
    int m_nTimeMSecs = 0;
    double m_dSize = 0.0;
    std::unique_ptr<Ui_MySplitDialogClass> ui;
};
