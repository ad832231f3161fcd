// The main window's menu bar, its Tools submenus, the task list's context
// menu, the task actions that follow the selected task, and the language
// switch of the Tools menu.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include <QLabel>
#include <QTextDocumentFragment>

#include "AboutDialog.h"
#include "CAppSettings.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItem.h"
#include "TaskItemModel.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

// The entries of menu, a separator as "-", submenus by their titles.
QStringList entries(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// The entries of menu a user sees: its visible actions.
QStringList shownEntries(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isVisible()) {
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
    }
    return texts;
}

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuBarOfTheProduct();
    void toolsMenuListsLanguagesAndSkins();
    void taskActionsShowWithTheirButtons();
    void contextMenuAndTaskActions();
    void languageSwitchRetranslatesTheMenus();
    void aboutKeepsItsAddressRows();

private:
    QMenuBar* bar() const { return m_window->findChild<QMenuBar*>(); }
    QMenu* menu(int position) const { return bar()->actions().at(position)->menu(); }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QAction* action(const QMenu* menu, const QString& text) const {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == text) {
                return entry;
            }
        }
        return nullptr;
    }
    // The context menu the window pops up for a right click at row's centre
    // (null when none), closed again.
    QMenu* contextMenuAt(int row);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void MenusTest::initTestCase() {
    // The product of this configuration is the ultimate kind.
    QCOMPARE(g_appSettings.GetProductKind(), 4);
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void MenusTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QMenu* MenusTest::contextMenuAt(int row) {
    QMenu* shown = nullptr;
    const auto closeMenus = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* popup = qobject_cast<QMenu*>(widget);
            if (popup != nullptr && popup->isVisible()) {
                shown = popup;
                popup->close();
            }
        }
    };
    // A menu that waited for its choice would be closed from its own loop.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, closeMenus);
    closer.start(10);
    const QPoint centre =
        view()->visualRect(view()->GetModel()->index(row, 1, QModelIndex())).center();
    emit view()->customContextMenuRequested(centre);
    // A menu that pops up is shown by now.
    closeMenus();
    closer.stop();
    return shown;
}

void MenusTest::menuBarOfTheProduct() {
    QStringList titles;
    for (QAction* entry : bar()->actions()) {
        titles.append(entry->text());
    }
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Tools", "&Help"}));
    QCOMPARE(entries(menu(0)),
             (QStringList{"Load IFO/ISO", "Load from folder", "Load from disc", "-",
                          "Eject discs", "-", "Add Video", "Add from folder", "-", "Properties",
                          "-", "E&xit"}));
    QCOMPARE(entries(menu(1)),
             (QStringList{"Edit", "Split", "Rename", "-", "Delete", "Clear", "Move Up",
                          "Move Down", "Check All", "Uncheck All"}));
    QStringList help = {"Help", "Open Log", "About"};
    if (g_appSettings.GetUpdateEnable()) {
        help.insert(1, "Update");
    }
    QCOMPARE(entries(menu(3)), help);
    // Shortcuts of the table.
    QCOMPARE(action(menu(1), "Rename")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(action(menu(0), "Add from folder")->shortcut(), QKeySequence("Ctrl+I"));
    QCOMPARE(action(menu(1), "Uncheck All")->shortcut(), QKeySequence("Alt+Shift+C"));
}

void MenusTest::toolsMenuListsLanguagesAndSkins() {
    QCOMPARE(entries(menu(2)),
             (QStringList{"Language", "Skin", "Customize Profile", "Options"}));
    QMenu* languages = menu(2)->actions().at(0)->menu();
    QStringList codes;
    QString checked;
    for (QAction* entry : languages->actions()) {
        codes.append(entry->data().toString());
        if (entry->isChecked()) {
            checked = entry->data().toString();
        }
    }
    codes.sort();
    QCOMPARE(codes, (QStringList{"en_US", "zh_CN"}));
    QCOMPARE(checked, g_appSettings.GetDefaultLocale());
    // After the first retranslation an entry shows the language's name only.
    for (QAction* entry : languages->actions()) {
        QVERIFY2(!entry->text().isEmpty() && !entry->text().contains('('),
                 qPrintable(entry->text()));
    }
    QMenu* skins = menu(2)->actions().at(1)->menu();
    QCOMPARE(entries(skins), QStringList{"1 skin_default"});
    QVERIFY(skins->actions().first()->isChecked());
}

// An action bound to a task button is in the menus exactly while its button
// is on screen: none before the window has been shown with a task; after a
// Clear only Edit, whose button stays on the tool bar.
void MenusTest::taskActionsShowWithTheirButtons() {
    QCOMPARE(view()->GetTaskCount(), 0);
    QCOMPARE(shownEntries(menu(1)),
             (QStringList{"Rename", "-", "Clear", "Check All", "Uncheck All"}));
    QVERIFY(!shownEntries(menu(0)).contains("Properties"));

    const QString clip = QString::fromStdString(m_folder->file("shown.mp4"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, clip));
    m_window->importTaskList({clip});
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(shownEntries(menu(1)),
             (QStringList{"Edit", "Split", "Rename", "-", "Delete", "Clear", "Move Up",
                          "Move Down", "Check All", "Uncheck All"}));
    QVERIFY(shownEntries(menu(0)).contains("Properties"));

    m_window->on_clearButton_clicked();
    QCOMPARE(shownEntries(menu(1)),
             (QStringList{"Edit", "Rename", "-", "Clear", "Check All", "Uncheck All"}));
    QVERIFY(!shownEntries(menu(0)).contains("Properties"));
}

void MenusTest::contextMenuAndTaskActions() {
    QVERIFY(contextMenuAt(0) == nullptr);
    QAction* rename = action(menu(1), "Rename");
    QAction* checkAll = action(menu(1), "Check All");
    QAction* uncheckAll = action(menu(1), "Uncheck All");
    QVERIFY(!rename->isEnabled());

    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, QString::fromStdString(m_folder->file("one.mp4"))));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, QString::fromStdString(m_folder->file("two.mp4"))));
    m_window->importTaskList({QString::fromStdString(m_folder->file("one.mp4")),
                              QString::fromStdString(m_folder->file("two.mp4"))});
    QCOMPARE(view()->GetTaskCount(), 2);

    // A right click selects the row under the cursor; the entries are the
    // product's.
    QMenu* popup = contextMenuAt(0);
    QVERIFY(popup != nullptr);
    QCOMPARE(m_window->shouldSelectItem(), view()->GetTask(0));
    QCOMPARE(entries(popup),
             (QStringList{"Add Video", "Add from folder", "-", "Open File Location", "Properties",
                          "-", "Load from disc", "Load from folder", "Load IFO/ISO", "-", "Play",
                          "Rename", "Edit", "Split", "-", "Clear", "Delete", "Check All",
                          "Uncheck All", "Check Subchapters", "Uncheck Subchapters", "-",
                          "View Subchapters", "Hide Subchapters"}));
    // A media file: the task actions work, it has no sub-chapters.
    QVERIFY(rename->isEnabled());
    QVERIFY(checkAll->isEnabled());
    QVERIFY(!action(popup, "Check Subchapters")->isEnabled());
    QVERIFY(!action(popup, "View Subchapters")->isEnabled());

    uncheckAll->trigger();
    QVERIFY(!view()->GetTask(0)->IsChecked() && !view()->GetTask(1)->IsChecked());
    checkAll->trigger();
    QVERIFY(view()->GetTask(0)->IsChecked() && view()->GetTask(1)->IsChecked());

    // Rename opens the destination name of the selected row.
    rename->trigger();
    auto* editor = view()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr && editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("one"));
    QTest::keyClick(editor, Qt::Key_Escape);

    m_window->on_clearButton_clicked();
    QVERIFY(!rename->isEnabled());
    QVERIFY(contextMenuAt(0) == nullptr);
}

void MenusTest::languageSwitchRetranslatesTheMenus() {
    QMenu* languages = menu(2)->actions().at(0)->menu();
    QAction* chinese = nullptr;
    QAction* english = nullptr;
    for (QAction* entry : languages->actions()) {
        (entry->data().toString() == "zh_CN" ? chinese : english) = entry;
    }
    QVERIFY(chinese != nullptr && english != nullptr);
    // A task selected: its subtitle box holds the "None" entry.
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4,
                                      QString::fromStdString(m_folder->file("language.mp4"))));
    m_window->importTaskList({QString::fromStdString(m_folder->file("language.mp4"))});
    view()->SelectRow(view()->GetTaskCount() - 1);
    m_window->shouldSelectItem();
    auto* subtitles = m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"));
    QVERIFY(subtitles->count() > 0);
    QCOMPARE(subtitles->itemText(0), QStringLiteral("None"));
    auto* subtitleLabel = m_window->findChild<QLabel*>(QStringLiteral("subtitleLabel"));
    QVERIFY(subtitleLabel != nullptr);
    const QString englishLabel = subtitleLabel->text();
    m_boxes->clear();
    chinese->trigger();
    QCOMPARE(menu(0)->title(), QStringLiteral("文件(&F)"));
    QCOMPARE(g_appSettings.GetDefaultLocale(), QStringLiteral("zh_CN"));
    QVERIFY(m_boxes->seen().isEmpty());
    // The form's texts follow (the change reaches the window as a posted
    // event); the stream box keeps its entries until it is filled again.
    QTRY_VERIFY(subtitleLabel->text() != englishLabel);
    QCOMPARE(subtitles->itemText(0), QStringLiteral("None"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4,
                                      QString::fromStdString(m_folder->file("language2.mp4"))));
    m_window->importTaskList({QString::fromStdString(m_folder->file("language2.mp4"))});
    QCOMPARE(m_window->shouldSelectItem(), view()->GetTask(view()->GetTaskCount() - 1));
    QCOMPARE(subtitles->itemText(0), QStringLiteral("无"));

    english->trigger();
    QCOMPARE(menu(0)->title(), QStringLiteral("&File"));
    QTRY_COMPARE(subtitleLabel->text(), englishLabel);
    QCOMPARE(subtitles->itemText(0), QStringLiteral("无"));
    view()->SelectRow(view()->GetTaskCount() - 2);
    m_window->shouldSelectItem();
    QCOMPARE(subtitles->itemText(0), QStringLiteral("None"));

    // A wider window widens the name column too, not the last one alone.
    auto* list = m_window->findChild<QTreeView*>(QStringLiteral("TaskTreeView"));
    const QSize before = m_window->size();
    const int nameWidth = list->columnWidth(1);
    m_window->resize(before.width() + 400, before.height());
    QTRY_VERIFY(list->columnWidth(1) > nameWidth + 100);
    m_window->resize(before);
    QCOMPARE(g_appSettings.GetDefaultLocale(), QStringLiteral("en_US"));
    QVERIFY(m_boxes->seen().isEmpty());

    // A language without catalogs: the user is told that a restart
    // completes the switch; the texts fall back to English and the code is
    // kept all the same.
    QAction unknown(QStringLiteral("unknown"));
    unknown.setData(QStringLiteral("eo_XX"));
    m_window->switchLanguage(&unknown);
    QTRY_COMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().text, QStringLiteral("Restart the application effect."));
    QCOMPARE(menu(0)->title(), QStringLiteral("&File"));
    QCOMPARE(g_appSettings.GetDefaultLocale(), QStringLiteral("eo_XX"));
    english->trigger();
    QCOMPARE(g_appSettings.GetDefaultLocale(), QStringLiteral("en_US"));
}

void MenusTest::aboutKeepsItsAddressRows() {
    QVERIFY(g_appSettings.GetEmailUrl().empty() && g_appSettings.GetHomePageURL().empty());
    action(menu(3), "About")->trigger();
    auto* about = m_window->findChild<AboutDialog*>();
    QVERIFY(about != nullptr);
    QTRY_VERIFY(about->isVisible());
    ImportFixtures::keepScreen(QStringLiteral("about_without_addresses"));
    const auto shown = [about](const char* name) {
        const auto* label = about->findChild<QLabel*>(QLatin1String(name));
        return label != nullptr && label->isVisible()
                   ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                   : QStringLiteral("(not shown)");
    };
    // The "HomePage:" and "Support:" rows stay, their links empty.
    QCOMPARE(shown("label"), QStringLiteral("HomePage:"));
    QCOMPARE(shown("lbHomeUrl"), QString());
    QCOMPARE(shown("label_2"), QStringLiteral("Support:"));
    QCOMPARE(shown("labelSupport"), QString());
    QVERIFY2(shown("lbVersion").startsWith(QStringLiteral("Main Version:")),
             qPrintable(shown("lbVersion")));
    about->close();
}

IMPORT_TEST(MenusTest)
#include "MenusTest.moc"
