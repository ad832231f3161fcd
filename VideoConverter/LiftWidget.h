// LiftWidget: the "Getting Started" panel ("wLiftWidget"), page 0 of the main
// window's task area, shown while the task list is empty. Four numbered
// steps, with buttons to load a disc, add files or a folder and browse for
// the output folder; files and folders dropped on it are passed on. Which
// import buttons show depends on the product kind; a product without brand
// shows an empty panel.
//
// It has no state beyond its form: every action leaves as a signal that the
// main window connects. A child of the main window's form. GUI thread.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

class Ui_LiftWidget;

class LiftWidget : public QWidget {
    Q_OBJECT
public:
    explicit LiftWidget(QWidget* parent = nullptr);
    ~LiftWidget() override;

signals:
    // The disc button asks for the disc menu at a global position (just
    // below the button).
    void sigCallDiscMenu(QPoint position);
    void sigAddFiles();
    void sigAddFolder();
    void sigBrowsebtnClick();
    // The local paths dropped on the panel, in drop order; never empty and
    // never holding an empty path.
    void dragTaskList(QStringList paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnLoadDisc_clicked();
    void on_btnAddFile_clicked();
    void on_btnAddFolder_clicked();
    void on_btnBrowse_clicked();

private:
    Ui_LiftWidget* ui;
};
