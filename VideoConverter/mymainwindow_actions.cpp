// The main window's actions, its menu bar (File, Edit, Tools, Help) with the
// language and skin menus, and the task list's context menu. The entries of
// the menus depend on the product kind; the texts are set by the window's
// retranslation.
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "Languages.h"
#include "PreviewFrame.h"
#include "TaskItemTreeView.h"
#include "apppaths.h"
#include "frmProfileManager.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// Builds one action for createActions. The owner becomes the QObject parent, so the action lives
// until the window is destroyed, however many menus show it. It has no text and no connection yet:
// retranslateActions supplies the text and the caller connects the signal. An empty QKeySequence
// means no shortcut, and the enabled flag is just the starting state.
QAction* makeAction(QWidget* owner, const QKeySequence& shortcut, bool enabled) {
    auto* action = new QAction(owner);
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    return action;
}

// The language codes of the catalogs in the languages folder, in the order
// the folder lists them.
QStringList catalogCodes() {
    // Both CreateLanguageMenu and retranslateActions call this, and each call reads the folder
    // again. Nothing is cached, so the result follows the files present at that moment.
    QStringList codes;
    const QStringList files =
        QDir(getLanguagePath())
            .entryList({QStringLiteral("Language_*.qm")}, QDir::NoFilter, QDir::Unsorted);
    for (const QString& file : files) {
        // Cuts after the first underscore and then drops the three characters of ".qm".
        // "Language_en.qm" becomes "en.qm" and then "en"; a code with its own underscore stays
        // whole, so "Language_zh_CN.qm" gives "zh_CN".
        codes.append(file.mid(file.indexOf(QLatin1Char('_')) + 1).chopped(3));
    }
    return codes;
}

}  // namespace

// Has to run after the form is set up, because it reads widgets through ui, and before
// createMenus, whose entry lists copy the action pointers made here. Actions created with false
// stay greyed out until other code enables them.
void MyMainWindow::createActions() {
    qDebug("%s: %s", Q_FUNC_INFO, "Start Create Actions");
    // Standard keys such as Open, Quit and Delete resolve to the platform's own binding, while the
    // explicit combinations below are the same key codes on every platform.
    addVideoAction = makeAction(this, QKeySequence::Open, true);
    connect(addVideoAction, &QAction::triggered, this, &MyMainWindow::on_addVideoButton_clicked);
    addFolderAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_I), true);
    connect(addFolderAction, &QAction::triggered, this, &MyMainWindow::on_btnAddDir_clicked);
    exitAction = makeAction(this, QKeySequence::Quit, true);
    connect(exitAction, &QAction::triggered, this, &MyMainWindow::on_exitAction_triggered);
    helpAction = makeAction(this, QKeySequence::HelpContents, true);
    connect(helpAction, &QAction::triggered, this, &MyMainWindow::on_helpAction_triggered);
    RecommendedAction = makeAction(this, QKeySequence(), true);
    connect(RecommendedAction, &QAction::triggered, this,
            &MyMainWindow::on_RecommendedAction_triggered);
    renameAction = makeAction(this, QKeySequence(Qt::Key_F2), false);
    connect(renameAction, &QAction::triggered, this, &MyMainWindow::on_taskListTreeView_rename);
    // Enabled with the edit button; the editor takes it.
    editAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_E), false);
    // Clicks the button instead of calling a slot of the window, so menu, shortcut and button
    // share one path. QAbstractButton::click does nothing while the button is disabled, so the
    // button's state counts as well as the action's.
    connect(editAction, &QAction::triggered, ui->editButton, &QAbstractButton::click);
    checkAllAction = makeAction(this, QKeySequence(Qt::ALT | Qt::Key_C), false);
    connect(checkAllAction, &QAction::triggered, this, &MyMainWindow::on_checkAllBox_check);
    uncheckAllAction = makeAction(this, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_C), false);
    connect(uncheckAllAction, &QAction::triggered, this, &MyMainWindow::on_checkAllBox_uncheck);
    moveUpAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_Up), true);
    connect(moveUpAction, &QAction::triggered, this, &MyMainWindow::on_moveUPButton_clicked);
    moveDownAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_Down), true);
    connect(moveDownAction, &QAction::triggered, this, &MyMainWindow::on_moveDownButton_clicked);
    unCheckSubchapterAction = makeAction(this, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_S), true);
    connect(unCheckSubchapterAction, &QAction::triggered, this,
            &MyMainWindow::on_unCheckSubchapterAction_clicked);
    checkSubchapterAction = makeAction(this, QKeySequence(Qt::ALT | Qt::Key_S), true);
    connect(checkSubchapterAction, &QAction::triggered, this,
            &MyMainWindow::on_checkSubchapterAction_clicked);
    viewSubchapterAction = makeAction(this, QKeySequence(Qt::ALT | Qt::Key_V), true);
    connect(viewSubchapterAction, &QAction::triggered, this,
            &MyMainWindow::on_viewSubchapterAction_clicked);
    m_hideSubchapterAction = makeAction(this, QKeySequence(Qt::ALT | Qt::Key_H), true);
    connect(m_hideSubchapterAction, &QAction::triggered, this,
            &MyMainWindow::on_m_hideSubchapterAction_clicked);
    // Carries the drive submenu.
    loadFromDiscAction = makeAction(this, QKeySequence(), true);
    loadFromFolderAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_2), true);
    connect(loadFromFolderAction, &QAction::triggered, this, &MyMainWindow::LoadDiscFolder);
    loadImageAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_1), true);
    connect(loadImageAction, &QAction::triggered, this, &MyMainWindow::LoadDiscFiles);
    deleteAction = makeAction(this, QKeySequence::Delete, false);
    connect(deleteAction, &QAction::triggered, this, &MyMainWindow::on_deleteButton_clicked);
    clearAction = makeAction(this, QKeySequence(Qt::ALT | Qt::Key_L), false);
    connect(clearAction, &QAction::triggered, this, &MyMainWindow::on_clearButton_clicked);
    propertiesAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_P), false);
    connect(propertiesAction, &QAction::triggered, this,
            &MyMainWindow::on_propertiesButton_clicked);
    updateAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), true);
    connect(updateAction, &QAction::triggered, this, &MyMainWindow::on_updateAction_triggered);
    aboutAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), true);
    connect(aboutAction, &QAction::triggered, this, &MyMainWindow::on_aboutAction_triggered);
    openLogAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), true);
    connect(openLogAction, &QAction::triggered, this, &MyMainWindow::on_openLogAction_triggered);
    playAction = makeAction(this, QKeySequence(Qt::Key_Space), false);
    // The cast yields null when the frame in the form is not a PreviewFrame. The action then still
    // exists for the context menu, but without a receiver.
    if (auto* preview = qobject_cast<PreviewFrame*>(ui->playerFrame)) {
        connect(playAction, &QAction::triggered, preview, &PreviewFrame::on_playButton_clicked);
    }
    optionsAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), true);
    connect(optionsAction, &QAction::triggered, this, &MyMainWindow::on_optionButton_clicked);
    customizeProfileAction = makeAction(this, QKeySequence(Qt::ALT | Qt::Key_P), true);
    // The connection is made only if the profile manager already exists at this point, so it has
    // to be created before createActions runs. The string-based connect is resolved at run time:
    // renaming the slot would still compile, and the connection would then fail with just a
    // runtime warning.
    if (m_pProfileManager != nullptr) {
        connect(customizeProfileAction, SIGNAL(triggered()), m_pProfileManager,
                SLOT(on_btnCustom_clicked()));
    }
    // Enabled with the split button; the split dialog takes it.
    splitAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_S), true);
    // The split action starts enabled, yet triggering it has no effect while the split button is
    // disabled, because click() ignores disabled buttons.
    connect(splitAction, &QAction::triggered, ui->splitButton, &QAbstractButton::click);
    openFileLocationAction = makeAction(this, QKeySequence(Qt::CTRL | Qt::Key_M), true);
    connect(openFileLocationAction, &QAction::triggered, this,
            &MyMainWindow::ResponseOpenFileDirAction);
    // Carries the eject submenu.
    ejectDiscsAction = makeAction(this, QKeySequence(), true);
    // Ctrl+M works wherever the focus is in the window.
    addAction(openFileLocationAction);
}

void MyMainWindow::createFullDiscCopyMenu() {
    // No button or menu shows this one; the disc-copy button of the form
    // copies directly.
    fullDiscCopyAction = new QAction(this);
    fullDiscCopyAction->setEnabled(false);
    connect(fullDiscCopyAction, &QAction::triggered, this, &MyMainWindow::doFullDiscCopyOnly);
    burnDiscAction = new QAction(this);
    fullDiscCopyMenu = new QMenu(this);
    fullDiscCopyMenu->addAction(fullDiscCopyAction);
    fullDiscCopyMenu->addAction(burnDiscAction);
}

// Returns the File menu as a flat list in display order, where nullptr stands for a separator that
// addActionOrSeparator draws. The pointers are the shared actions, not copies, so enabling or
// renaming propertiesAction shows here and in the context menu alike. An unknown product kind
// gives an empty list, hence an empty menu.
QList<QAction*> MyMainWindow::fileMenuEntries() const {
    switch (g_appSettings.GetProductKind()) {
        case kVideo:
            return {addVideoAction,   addFolderAction, nullptr,
                    propertiesAction, nullptr,         exitAction};
        case kDVD:
        case kBluray:
            return {loadFromDiscAction, loadFromFolderAction,
                    loadImageAction,    nullptr,
                    ejectDiscsAction,   nullptr,
                    exitAction};
        case kUltimate:
            return {loadImageAction,
                    loadFromFolderAction,
                    loadFromDiscAction,
                    nullptr,
                    ejectDiscsAction,
                    nullptr,
                    addVideoAction,
                    addFolderAction,
                    nullptr,
                    propertiesAction,
                    nullptr,
                    exitAction};
        default:
            return {};
    }
}

// Uses the same nullptr convention as fileMenuEntries. The DVD and Blu-ray kinds get no delete,
// move up or move down entries; the video and ultimate kinds share one list.
QList<QAction*> MyMainWindow::editMenuEntries() const {
    switch (g_appSettings.GetProductKind()) {
        case kVideo:
        case kUltimate:
            return {editAction,  splitAction,  renameAction,   nullptr,        deleteAction,
                    clearAction, moveUpAction, moveDownAction, checkAllAction, uncheckAllAction};
        case kDVD:
        case kBluray:
            return {editAction,  splitAction,    renameAction,    nullptr,
                    clearAction, checkAllAction, uncheckAllAction};
        default:
            return {};
    }
}

QList<QAction*> MyMainWindow::helpMenuEntries() const {
    const int kind = g_appSettings.GetProductKind();
    // A range test in place of a switch: it relies on kVideo being the lowest and kUltimate the
    // highest of the product kinds. A new kind numbered outside that range would get an empty Help
    // menu until this test is widened.
    if (kind < kVideo || kind > kUltimate) {
        return {};
    }
    QList<QAction*> entries = {helpAction};
    // Evaluated when createMenus fills the Help menu, so a later change of the setting does not
    // add or remove the entry in a menu already built. When present, the entry sits between the
    // help and log entries.
    if (g_appSettings.GetUpdateEnable()) {
        entries.append(updateAction);
    }
    entries << openLogAction << aboutAction;
    return entries;
}

// Called for each context menu request, so the product kind is read afresh, whereas the menu bar
// keeps what it was given in createMenus. The video list has no subchapter entries, and the DVD
// and Blu-ray list has no delete, add or properties entries.
QList<QAction*> MyMainWindow::contextMenuEntries() const {
    switch (g_appSettings.GetProductKind()) {
        case kVideo:
            return {addVideoAction,  addFolderAction,
                    nullptr,         playAction,
                    renameAction,    editAction,
                    splitAction,     nullptr,
                    deleteAction,    clearAction,
                    checkAllAction,  uncheckAllAction,
                    nullptr,         openFileLocationAction,
                    propertiesAction};
        case kDVD:
        case kBluray:
            return {loadFromDiscAction,
                    loadFromFolderAction,
                    loadImageAction,
                    openFileLocationAction,
                    nullptr,
                    playAction,
                    renameAction,
                    editAction,
                    splitAction,
                    nullptr,
                    clearAction,
                    checkAllAction,
                    uncheckAllAction,
                    checkSubchapterAction,
                    unCheckSubchapterAction,
                    nullptr,
                    viewSubchapterAction,
                    m_hideSubchapterAction};
        case kUltimate:
            return {addVideoAction,
                    addFolderAction,
                    nullptr,
                    openFileLocationAction,
                    propertiesAction,
                    nullptr,
                    loadFromDiscAction,
                    loadFromFolderAction,
                    loadImageAction,
                    nullptr,
                    playAction,
                    renameAction,
                    editAction,
                    splitAction,
                    nullptr,
                    clearAction,
                    deleteAction,
                    checkAllAction,
                    uncheckAllAction,
                    checkSubchapterAction,
                    unCheckSubchapterAction,
                    nullptr,
                    viewSubchapterAction,
                    m_hideSubchapterAction};
        default:
            return {};
    }
}

// Turns an entry list into menu content, appending to whatever the menu already holds. For the
// video kind's File list, two add actions, nullptr, properties, nullptr and exit become four
// entries and two separators. Adding an action does not pass ownership to the menu, so a menu can
// be deleted without destroying the shared actions.
void MyMainWindow::addActionOrSeparator(QMenu* menu, const QList<QAction*>& entries) {
    if (menu == nullptr) {
        return;
    }
    for (QAction* entry : entries) {
        if (entry != nullptr) {
            menu->addAction(entry);
        } else {
            menu->addSeparator();
        }
    }
}

// Takes a QObject because QAction and QMenu have no closer common base, which lets
// retranslateActions keep both in one table. A null pointer fails both casts and is skipped.
void MyMainWindow::setActionOrMenuText(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(text);
    }
}

// Needs createActions to have run, since the entry lists are read here. The order of the addMenu
// calls on the bar is the visible order: File, Edit, Tools, Help.
void MyMainWindow::createMenus() {
    qDebug("%s: %s", Q_FUNC_INFO, "Start Create Menus");
    fileMenu = new QMenu(this);
    editMenu = new QMenu(this);
    helpMenu = new QMenu(this);
    qDebug("%s: %s", Q_FUNC_INFO, "setup the menus's actionlist");
    createFullDiscCopyMenu();
    addActionOrSeparator(fileMenu, fileMenuEntries());
    addActionOrSeparator(editMenu, editMenuEntries());
    addActionOrSeparator(helpMenu, helpMenuEntries());
    QMenuBar* bar = menuBar();
    bar->addMenu(fileMenu);
    bar->addMenu(editMenu);
    // Assigns toolsMenu, so it has to come before the bar takes that pointer on the next line.
    CreateToolMenu();
    bar->addMenu(toolsMenu);
    bar->addMenu(helpMenu);
    CreateCDRomMenu();
    bindingCDRomMenuUpdate();
    // Menu creation ends with the window's first retranslation.
    retranslateMenus();
    qDebug("%s: %s", Q_FUNC_INFO, "Process Over!");
}

// The two submenus are built first because addMenu needs their pointers. Unlike the File, Edit and
// Help menus, this one has the same entries for every product kind.
void MyMainWindow::CreateToolMenu() {
    CreateLanguageMenu();
    CreateSkinMenu();
    toolsMenu = new QMenu(this);
    toolsMenu->addMenu(languageMenu);
    toolsMenu->addMenu(skinMenu);
    toolsMenu->addAction(customizeProfileAction);
    toolsMenu->addAction(optionsAction);
}

void MyMainWindow::CreateLanguageMenu() {
    languageMenu = new QMenu(this);
    languageActionGroup = new QActionGroup(this);
    // Exclusive grouping makes the entries behave like radio buttons: checking one unchecks the
    // one checked before.
    languageActionGroup->setExclusive(true);
    // One connection on the group serves all entries. The group's triggered signal comes from
    // activating an entry, not from setChecked, so marking the current language below does not
    // start a language switch.
    connect(languageActionGroup, &QActionGroup::triggered, this, &MyMainWindow::switchLanguage);
    const QMap<QString, QString> names = Languages::uiLanguageNames();
    for (const QString& code : catalogCodes()) {
        auto* action =
            new QAction(tr("%1(%2)", "%1(%2)").arg(names.value(code), code), languageMenu);
        action->setCheckable(true);
        // The code is kept as the action's data, so the entry can be identified without parsing
        // its label, which changes with retranslation.
        action->setData(code);
        languageMenu->addAction(action);
        languageActionGroup->addAction(action);
        // Done after the action has joined the group, so exclusivity already applies. If no
        // catalog matches the default locale, no entry is checked.
        action->setChecked(code == g_appSettings.GetDefaultLocale());
    }
    applyLanguageIcons();
}

void MyMainWindow::CreateSkinMenu() {
    skinMenu = new QMenu(this);
    skinActionGroup = new QActionGroup(this);
    skinActionGroup->setExclusive(true);
    // As with the languages, setChecked below does not emit triggered, so building the menu does
    // not switch the skin.
    connect(skinActionGroup, &QActionGroup::triggered, this, &MyMainWindow::switchSkin);
    CSkinManager* skins = CSkinManager::instance();
    const QStringList list = skins->GetSkinList();
    for (int i = 0; i < list.size(); ++i) {
        // Labels count from 1 while the list counts from 0: the skin at index 0 is shown as "1"
        // followed by its name. The first arg() fills %1 with the number and the second fills %2
        // with the name.
        auto* action = new QAction(tr("%1 %2", "%1 %2").arg(i + 1).arg(list[i]), skinMenu);
        action->setCheckable(true);
        // Holds the plain skin name without the number, the same form that is compared with the
        // current skin name below.
        action->setData(list[i]);
        skinMenu->addAction(action);
        skinActionGroup->addAction(action);
        action->setChecked(list[i] == skins->GetCurrentSkinName());
    }
}

void MyMainWindow::retranslateActions() {
    // The table is built anew on each call, so tr() looks the texts up in the translators
    // installed at that time; after a language change this has to run again. The second argument
    // of tr() is a disambiguation for the lookup, not a text to show: without a translation the
    // first argument appears. An ampersand marks the mnemonic letter.
    const std::pair<QObject*, QString> texts[] = {
        {addVideoAction, tr("Add Video", "添加视频")},
        {addFolderAction, tr("Add from folder", "从文件夹添加")},
        {exitAction, tr("E&xit", "退出(&X)")},
        {helpAction, tr("Help", "帮助")},
        {RecommendedAction, tr("Recommended Products", "推荐产品")},
        {renameAction, tr("Rename", "重命名")},
        {editAction, tr("Edit", "编辑")},
        {checkAllAction, tr("Check All", "全选")},
        {uncheckAllAction, tr("Uncheck All", "全不选")},
        {moveUpAction, tr("Move Up", "上移")},
        {moveDownAction, tr("Move Down", "下移")},
        {unCheckSubchapterAction, tr("Uncheck Subchapters", "取消选择子章节")},
        {checkSubchapterAction, tr("Check Subchapters", "选择子章节")},
        {viewSubchapterAction, tr("View Subchapters", "显示子章节")},
        {m_hideSubchapterAction, tr("Hide Subchapters", "隐藏子章节")},
        {loadFromDiscAction, tr("Load from disc", "从光盘加载")},
        {loadFromFolderAction, tr("Load from folder", "从文件夹加载")},
        {loadImageAction, tr("Load IFO/ISO", "加载 IFO/ISO")},
        {deleteAction, tr("Delete", "删除")},
        {clearAction, tr("Clear", "清空")},
        {propertiesAction, tr("Properties", "属性")},
        {updateAction, tr("Update", "更新")},
        {aboutAction, tr("About", "关于")},
        {openLogAction, tr("Open Log", "打开日志")},
        {playAction, tr("Play", "播放")},
        {optionsAction, tr("Options", "选项")},
        {customizeProfileAction, tr("Customize Profile", "自定义配置")},
        {splitAction, tr("Split", "分割")},
        {openFileLocationAction, tr("Open File Location", "打开文件位置")},
        {ejectDiscsAction, tr("Eject discs", "弹出光盘")},
        {fileMenu, tr("&File", "文件(&F)")},
        {editMenu, tr("&Edit", "编辑(&E)")},
        {toolsMenu, tr("&Tools", "工具(&T)")},
        {helpMenu, tr("&Help", "帮助(&H)")},
        {languageMenu, tr("Language", "语言")},
        {skinMenu, tr("Skin", "皮肤")},
    };
    for (const auto& text : texts) {
        setActionOrMenuText(text.first, text.second);
    }
    // The language entries show the names of the catalogs' languages.
    if (languageMenu != nullptr) {
        const QMap<QString, QString> names = Languages::uiLanguageNames();
        // The folder is read again, so its order and number of files may differ from when the menu
        // was built.
        const QStringList codes = catalogCodes();
        const QList<QAction*> entries = languageMenu->actions();
        // Pairs entries with codes by position and stops at the shorter list. With three entries
        // and two codes, the third entry keeps its old text and data; with more codes than
        // entries, the surplus codes get no entry.
        for (int i = 0; i < entries.size() && i < codes.size(); ++i) {
            entries[i]->setText(tr("%1", "%1").arg(names.value(codes[i])));
            // Rewritten together with the text, so the code an entry carries belongs to the name
            // it shows even if the folder now lists its files in another order.
            entries[i]->setData(codes[i]);
        }
    }
}

void MyMainWindow::createContextMenu() {
    qDebug("%s: %s", "void MyMainWindow::createContextMenu()",
           "Start Create Context Menus for TreeView");
    // This policy makes the view emit customContextMenuRequested instead of handling the event
    // itself; without it the connection below would never fire. No menu is built here, as the
    // handler creates one per request.
    ui->TaskTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->TaskTreeView, &QWidget::customContextMenuRequested, this,
            &MyMainWindow::on_taskListTreeView_customContextMenuRequested);
}

void MyMainWindow::on_taskListTreeView_customContextMenuRequested(const QPoint& pos) {
    TaskItemTreeView* view = ui->TaskTreeView;
    // With no tasks there is no menu at all, not even for the entries that add or load something.
    if (view->GetTaskCount() == 0) {
        return;
    }
    // Removes the menu of the previous request; deleting null on the first one is harmless. The
    // separators go with it, but the shared actions belong to the window and survive. The menu
    // cannot be a local variable, because popup() returns at once while the menu is still open.
    delete m_pTaskMenu;
    m_pTaskMenu = new QMenu(this);
    const QModelIndex under = view->indexAt(pos);
    // Selects the row under the pointer before the menu opens. Over an empty area the index is
    // invalid and the present selection is left alone.
    if (under.isValid()) {
        view->SelectIndex(under);
    }
    shouldSelectItem();
    addActionOrSeparator(m_pTaskMenu, contextMenuEntries());
    // popup() expects global screen coordinates, whereas pos is relative to the view, so the
    // cursor position is used here and pos serves just for the row lookup.
    m_pTaskMenu->popup(QCursor::pos());
}
