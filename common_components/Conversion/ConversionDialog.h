// ConversionDialog: the conversion window that runs the queue of conversion
// tasks. So far it is the window the main window creates, makes modal and
// connects at start-up; the queue, the progress table and the converter
// behind them are not built yet, so it holds no tasks and converts nothing.
//
// Owned by the main window (Qt parent), deleted by its Release. GUI thread.
#pragma once

#include <QString>

#include "MyWidget.h"

class ConversionDialog : public MyWidget {
    Q_OBJECT
public:
    explicit ConversionDialog(QWidget* parent);
    ~ConversionDialog() override;

    // Kept for the converter's next set-up.
    void setCpuCoreCount(int count) { m_nCpuCoreCount = count; }
    void setMaxProcessCount(int count) { m_nMaxProcessCount = count; }
    int cpuCoreCount() const { return m_nCpuCoreCount; }
    int maxProcessCount() const { return m_nMaxProcessCount; }
    // Number of tasks (rows) in the window.
    int taskCount() const { return 0; }

signals:
    void ShutDownComputer();
    void sigOpenOutputPath();
    void MakeNoise(QString name);
    void outputFilePathChanged(QString oldPath, QString newPath);

public slots:
    void on_startButton_clicked();
    void slt_pauseTask();
    void StopCurThreadAndClearTasks();

private:
    int m_nCpuCoreCount = 0;
    int m_nMaxProcessCount = 0;
};
