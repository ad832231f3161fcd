// frmProfileManager: the "Profile Manager" window, where the user chooses
// which categories and profiles the chooser offers. It holds the one
// chooser panel (ProfileListFrame, "frameProfileList") of the program, which
// the pop buttons borrow. So far the window holds the panel and binds it to
// the node manager; the check tree, the search tab and the OK and Cancel
// handling are not built yet.
//
// Created by the main window (Qt parent) at start-up, deleted by its
// Release; the panel is the window's child while it is not popped up. GUI
// thread only.
#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include "MyWidget.h"
#include "profile_data.h"

class ProfileListFrame;
class ProfileNodeManager;

class frmProfileManager : public MyWidget {
    Q_OBJECT
public:
    explicit frmProfileManager(QWidget* parent);
    ~frmProfileManager() override;

    // Stores manager (not owned) and binds the panel to it. Call once, after
    // the library is loaded.
    void setNodeManager(ProfileNodeManager* manager);
    ProfileNodeManager* nodeManager() const { return m_pNodeManager; }
    ProfileListFrame* profileListFrame() const { return m_pListFrame; }

signals:
    void translate();

private slots:
    void MgrDataChange(TUpdateFlag flags);
    void tvTree_currentChanged(QModelIndex current, QModelIndex previous);
    void treeModelCheckChanged(void* category);
    void lvSearch_currentChanged(QModelIndex current, QModelIndex previous);
    void searchModelCheckChanged(void* link);
    void on_tvTree_customContextMenuRequested(QPoint position);
    void _actTvCheckAll_triggered();
    void _actTvUnCheckAll_triggered();
    void _actTvExpand_triggered();
    void _actTvConstract_triggered();
    void on_lvSearch_customContextMenuRequested(QPoint position);
    void _actLvCheckAll_triggered();
    void _actLvUnCheckAll_triggered();
    void on_tabWidget_currentChanged(int index);
    void on_edtSearch_textChanged(QString text);
    void on_btnRequire_clicked();
    void on_btnFeedBack_clicked();
    void on_btnCustom_clicked();
    void _box_accept();
    void _box_reject();

private:
    ProfileNodeManager* m_pNodeManager = nullptr;
    ProfileListFrame* m_pListFrame;
};
