// The task actions for disc rows, driven as a user drives them: a row
// clicked in the task list, then the Edit and Split buttons, the Edit
// menu, the task list's context menu and Ctrl+E. Titles and chapters are
// edited and split; a disc root is not, whatever else the list holds or
// held before.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItem.h"
#include "TaskItemModel.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "form/MyVideoEditorDialogClass.h"
#include "mymainwindow.h"

using ImportFixtures::answerFileDialog;

namespace {

// What the user finds for the selected row.
struct ActionStates {
    bool editButton = false;
    bool splitButton = false;
    bool editMenu = false;
    bool splitMenu = false;
    bool contextEdit = false;
    bool contextSplit = false;
};

QAction* entryOf(const QMenu* menu, const QString& text) {
    if (menu == nullptr) {
        return nullptr;
    }
    for (QAction* entry : menu->actions()) {
        if (entry->text() == text) {
            return entry;
        }
    }
    return nullptr;
}

bool enabledEntry(const QMenu* menu, const QString& text) {
    const QAction* entry = entryOf(menu, text);
    return entry != nullptr && entry->isEnabled() && entry->isVisible();
}

}  // namespace

class DiscTaskActionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void discRowsEditAndSplitByKind_data();
    void discRowsEditAndSplitByKind();

private:
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    QToolButton* button(const char* name) const {
        return m_window->findChild<QToolButton*>(QLatin1String(name));
    }
    QMenu* editMenu() const { return m_window->findChild<QMenuBar*>()->actions().at(1)->menu(); }
    // A left click on the row's name, as a user selects it.
    void click(TaskItem* item);
    // The row's context menu as a right click on it opens it: its entries'
    // states, then closed again (a picture named shot kept of it first, when
    // pictures are asked for).
    void contextMenuOf(TaskItem* item, ActionStates& states, const QString& shot);
    ActionStates statesOf(TaskItem* item, const QString& shot);
    // Ctrl+E in the main window: whether the editor opened (it is closed
    // again with its Cancel button).
    bool editorOpensByShortcut();

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void DiscTaskActionsTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void DiscTaskActionsTest::cleanup() {
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void DiscTaskActionsTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void DiscTaskActionsTest::click(TaskItem* item) {
    ImportFixtures::clickTask(view(), item);
    QTRY_COMPARE(m_window->selectedItem(), item);
}

void DiscTaskActionsTest::contextMenuOf(TaskItem* item, ActionStates& states, const QString& shot) {
    const bool shown = ImportFixtures::lookAtContextMenu(view(), item, [&](QMenu* popup) {
        states.contextEdit = enabledEntry(popup, QStringLiteral("Edit"));
        states.contextSplit = enabledEntry(popup, QStringLiteral("Split"));
        if (!shot.isEmpty()) {
            ImportFixtures::keepScreen(shot);
        }
    });
    QVERIFY(shown);
}

ActionStates DiscTaskActionsTest::statesOf(TaskItem* item, const QString& shot) {
    click(item);
    ActionStates states;
    states.editButton = button("editButton")->isEnabled();
    states.splitButton = button("splitButton")->isEnabled();
    states.editMenu = enabledEntry(editMenu(), QStringLiteral("Edit"));
    states.splitMenu = enabledEntry(editMenu(), QStringLiteral("Split"));
    contextMenuOf(item, states, shot);
    // The right click keeps the row selected.
    if (m_window->selectedItem() != item) {
        qWarning("the context menu changed the selection");
        states = ActionStates();
    }
    return states;
}

bool DiscTaskActionsTest::editorOpensByShortcut() {
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get())) {
        return false;
    }
    // The shortcut runs the Edit button, which shows the editor before
    // the key press returns.
    QTest::keyClick(view(), Qt::Key_E, Qt::ControlModifier);
    if (!editor()->isVisible()) {
        return false;
    }
    editor()->form()->btnCancel->click();
    return QTest::qWaitFor([this] { return !editor()->isVisible(); }, 10000);
}

void DiscTaskActionsTest::discRowsEditAndSplitByKind_data() {
    QTest::addColumn<QString>("disc");
    QTest::addColumn<bool>("bluray");
    QTest::newRow("DVD folder") << QString::fromStdString(DiscFixtures::dvdFolder()) << false;
    if (BlurayFixtures::toolsAvailable()) {
        QTest::newRow("Blu-ray folder")
            << QString::fromStdString(BlurayFixtures::discFolder()) << true;
    }
}

void DiscTaskActionsTest::discRowsEditAndSplitByKind() {
    QFETCH(QString, disc);
    QVERIFY2(!disc.isEmpty(), "the test disc could not be made");
    answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* root = view()->GetTask(0);
    TaskItem* title = root->Child(0);
    QVERIFY(title != nullptr && title->ChildCount() > 0);
    TaskItem* chapter = title->Child(0);

    const QString kind = QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0);
    const auto expect = [this, &kind](TaskItem* item, bool editable, const char* what) {
        const QString shot =
            QStringLiteral("actions_%1_%2").arg(kind, QLatin1String(what)).replace(' ', '_');
        const ActionStates s = statesOf(item, shot);
        const QString states = QStringLiteral("%1: button %2/%3 menu %4/%5 context %6/%7")
                                   .arg(QLatin1String(what))
                                   .arg(s.editButton)
                                   .arg(s.splitButton)
                                   .arg(s.editMenu)
                                   .arg(s.splitMenu)
                                   .arg(s.contextEdit)
                                   .arg(s.contextSplit);
        const bool all = s.editButton && s.splitButton && s.editMenu && s.splitMenu &&
                         s.contextEdit && s.contextSplit;
        const bool none = !s.editButton && !s.splitButton && !s.editMenu && !s.splitMenu &&
                          !s.contextEdit && !s.contextSplit;
        QVERIFY2(editable ? all : none, qPrintable(states));
        QVERIFY2(editorOpensByShortcut() == editable, what);
        QVERIFY(!editor()->isVisible());
    };

    // Only the disc in the list.
    expect(title, true, "title");
    expect(chapter, true, "chapter");
    expect(root, false, "root");
    expect(title, true, "title after the root");

    // A file added and removed again changes nothing for the disc's rows.
    const QString file = QString::fromStdString(m_folder->file("clip.mp4"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, file));
    m_window->importTaskList({file});
    QCOMPARE(view()->GetTaskCount(), 2);
    expect(view()->GetTask(1), true, "file");
    expect(root, false, "root beside a file");
    click(view()->GetTask(1));
    button("deleteButton")->click();
    QCOMPARE(view()->GetTaskCount(), 1);
    expect(root, false, "root after the file left");
    expect(chapter, true, "chapter after the file left");
}

IMPORT_TEST(DiscTaskActionsTest)
#include "DiscTaskActionsTest.moc"
