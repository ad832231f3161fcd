// LiftWidget: the getting-started panel ("wLiftWidget"), page 0 of the main
// window's task area, shown while the task list is empty. So far it is the
// empty page; its import buttons and drop handling are not built yet.
//
// A child of the main window's form. GUI thread.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

class LiftWidget : public QWidget {
    Q_OBJECT
public:
    explicit LiftWidget(QWidget* parent = nullptr);
    ~LiftWidget() override;

signals:
    // Local paths dropped on the panel.
    void dragTaskList(QStringList paths);
    void sigAddFiles();
    void sigAddFolder();
    void sigBrowsebtnClick();
    // The disc button asks for the disc menu at a global position.
    void sigCallDiscMenu(QPoint position);
};
