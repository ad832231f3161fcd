// frmProfileManager: the "Profile Manager" window, where the user chooses
// which categories and profiles the chooser offers. On the left a check
// tree of every category with its profiles (and, for brand kind 1, a tab
// with a checkable search result list), on the right the program's one
// chooser panel (ProfileListFrame, "frameProfileList"), which follows every
// check at once. OK keeps the choices (the user's "profile_config.xml");
// Cancel or closing the window puts them back, after asking whether to keep
// them when something was changed.
//
// The pop buttons of the main window and of the Profile Settings dialog
// borrow the panel as a pop-up; opening the window (on_btnCustom_clicked,
// also reached from the panel's Customize button and the main window's menu)
// takes it back.
//
// Created by the main window (Qt parent) at start-up, bound once with
// setNodeManager, deleted by its Release. GUI thread only.
#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

#include "MyWidget.h"
#include "profileCheckModel.h"
#include "profile_data.h"

class ProfileListFrame;
class ProfileNodeManager;
class QAction;
class QMenu;
class QPushButton;
class QTextEdit;
namespace Ui {
class frmProfileManager;
}

class frmProfileManager : public MyWidget {
    Q_OBJECT
public:
    explicit frmProfileManager(QWidget* parent);
    ~frmProfileManager() override;

    // Stores manager (not owned), fills the check tree and binds the panel.
    // Call once, after the library is loaded.
    void setNodeManager(ProfileNodeManager* manager);
    ProfileNodeManager* nodeManager() const;
    // The chooser panel "frameProfileList".
    ProfileListFrame* profileListFrame() const;

    // The address of the page where new profiles are asked for, with the
    // product's name, language and version (percent-encoded).
    static QString getNativeRequireUrl(QString productName, QString productLang,
                                       QString productVersion, int operateVersion);

signals:
    void translate();

public slots:
    // Cancel, the title bar's close button and closing the window: asks
    // whether to keep a change, then keeps it or puts the choices back.
    void reject() override;
    // Opens the window (application-modal, not blocking) on the "Custom" tab
    // with the panel back in it, remembering the current choices.
    void on_btnCustom_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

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
    void _box_accept();
    void _box_reject();

private:
    // Shows the window on tab with the panel back in it.
    void open(int tab);
    // Checks or unchecks every row of the tree or of the search list (which
    // must hold a row), under one update of the node manager.
    void checkAll(bool tree, bool checked);
    void retranslate();
    void showSearchResults(bool hasHits);
    void showLinkInfo(QTextEdit* edit, LnkData* link);
    void showCategoryInfo(QTextEdit* edit, CatData* category);
    // A one-row table: the record's icon, then text.
    void showInfo(QTextEdit* edit, const QVariant& icon, const QString& text);

    std::unique_ptr<Ui::frmProfileManager> ui;
    QPointer<ProfileNodeManager> m_pNodeManager;
    // The panel leaves this window while popped up: kept to delete it.
    QPointer<ProfileListFrame> m_pListFrame;
    bool m_bChanged = false;
    ProfileTreeItemModel m_treeModel;
    ProfileSearchItemModel m_searchModel;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QAction* m_pActTvCheckAll = nullptr;
    QAction* m_pActTvUnCheckAll = nullptr;
    QAction* m_pActTvExpand = nullptr;
    QAction* m_pActTvConstract = nullptr;
    QAction* m_pActLvCheckAll = nullptr;
    QAction* m_pActLvUnCheckAll = nullptr;
    QMenu* m_pTreeMenu = nullptr;
    QMenu* m_pSearchMenu = nullptr;
};
