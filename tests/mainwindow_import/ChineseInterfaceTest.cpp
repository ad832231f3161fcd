// The Chinese interface as a user meets it: the language is switched from
// the Tools menu, then the main window, its menus, the profile chooser, the
// Profile Settings and Profile Manager windows, the editor on every page,
// the options on every page, the split and properties windows and the
// About window are opened as a user opens them, and every text they show
// is read. A text in English words (no Chinese character) is untranslated,
// unless it is a name that is the same in Chinese ("MP4", "iPhone") or a
// text of the profile library, which every language shows as the library's
// files write it.
#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "AboutDialog.h"
#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "OptionDialog.h"
#include "PropertiesDialog.h"
#include "SplitDialogClass.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "form/MyVideoEditorDialogClass.h"
#include "frmProfileManager.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "profileListFrame.h"
#include "profileListView.h"
#include "profilePopFrame.h"
#include "profile_data.h"
#include "profile_node_manager.h"
#include "profile_nodes.h"
#include "profileSettings.h"

namespace {

// Whole texts that read the same in Chinese: names of products, devices
// and services, and format names.
const char* const kSameInChinese[] = {"iPod",
                                      "iPhone",
                                      "iPad",
                                      "Apple TV",
                                      "Apple TV 4K (HEVC)",
                                      "Google Pixel",
                                      "PS3",
                                      "PS4",
                                      "PSP",
                                      "PS Vita",
                                      "Xbox 360",
                                      "Xbox One",
                                      "Nintendo Switch",
                                      "Vimeo",
                                      "Facebook",
                                      "Twitter",
                                      "iMovie",
                                      "Final Cut Pro",
                                      "Adobe Premiere",
                                      "Windows Movie Maker",
                                      "YouTube 1080p",
                                      "YouTube 720p",
                                      "QuickTime",
                                      "Matroska",
                                      "WebM"};

// Boxes whose entries are the user's data or technical names: fonts, codec
// names, the streams of the selected task.
const char* const kDataBoxes[] = {
    "textWatermarkFontComboBox", "cbbVCodec", "cbbACodec", "audioComboBox", "videoComboBox",
    "subtitleComboBox"};

// Texts the program shows as they stand in every interface language: the
// names of the profile editors' special values, the colour names, the
// options' learn-more link and, in this product (kind 4), the output box's
// same-as-source entry.
const char* const kSameInEveryLanguage[] = {"original",
                                            "auto",
                                            "high quality",
                                            "medium quality",
                                            "low quality",
                                            "Mono",
                                            "Stereo",
                                            "5.1 Channels",
                                            "7.1 Channels",
                                            "Red/Blue Anaglyph",
                                            "Red/Green Anaglyph",
                                            "Left/Right Mode",
                                            "Top/Bottom Mode",
                                            "White",
                                            "Black",
                                            "Red",
                                            "Dark red",
                                            "Green",
                                            "Dark green",
                                            "Blue",
                                            "Dark blue",
                                            "Cyan",
                                            "Dark cyan",
                                            "Magenta",
                                            "Dark magenta",
                                            "Yellow",
                                            "Dark yellow",
                                            "Gray",
                                            "Dark gray",
                                            "Light gray",
                                            "Learn more ...",
                                            "Save to the same destination folder as source file"};

// Words that are names the same in every language.
const char* const kNameWords[] = {"iPhone", "iPad", "iPod", "iMovie", "WebM", "QuickTime"};

// The profile library's category names, profile names and descriptions.
QSet<QString>& libraryTexts() {
    static QSet<QString> texts;
    return texts;
}

bool hasChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// Whether text shows English words a Chinese reader gets untranslated.
bool untranslated(QString text) {
    text = text.trimmed();
    if (text.startsWith(QLatin1String("(a list that shows nothing or too little"))) {
        return true;
    }
    if (text.isEmpty() || hasChinese(text)) {
        return false;
    }
    for (const char* same : kSameInChinese) {
        if (text == QLatin1String(same)) {
            return false;
        }
    }
    for (const char* same : kSameInEveryLanguage) {
        if (text == QLatin1String(same)) {
            return false;
        }
    }
    // (An information pane shows the record's icon before its text.)
    if (libraryTexts().contains(QString(text).remove(QChar::ObjectReplacementCharacter).trimmed())) {
        return false;
    }
    // The product's name and legal notice are the configuration's.
    if (text == productTitle() ||
        text == QString::fromStdString(g_appSettings.GetLongCopyright())) {
        return false;
    }
    // Paths, addresses and file names are the user's data.
    static const QRegularExpression data(
        QStringLiteral("(\\w+://\\S+|/[^\\s]*|\\S+\\.(mp4|mkv|avi|png|jpg|bmp|tiff|wav|mp3)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(data);
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z']*"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString token = it.next().captured();
        // Acronyms and format names ("MP4", "AAC", "H.264" leaves "H").
        if (token.size() < 2 || token == token.toUpper()) {
            continue;
        }
        bool name = false;
        for (const char* each : kNameWords) {
            name = name || token == QLatin1String(each);
        }
        if (!name) {
            return true;
        }
    }
    return false;
}

// Whether a list shows its chosen entry whole.
bool fitsItsEntry(const QComboBox* box) {
    if (box->currentText().isEmpty()) {
        return false;
    }
    // A folder's path is the user's: any path can outgrow the box, which
    // then shows its start.
    if (QDir::isAbsolutePath(box->currentText())) {
        return true;
    }
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    return box->fontMetrics().horizontalAdvance(box->currentText().trimmed()) + icon <=
           field.width();
}

// Every text the widgets under root show to the user now.
QStringList shownTexts(QWidget* root) {
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty()) {
            texts.append(text.contains(QLatin1Char('<'))
                             ? QTextDocumentFragment::fromHtml(text).toPlainText()
                             : text);
        }
    };
    // (Debugging aid: which widget shows a text.)
    const bool tell = qEnvironmentVariableIsSet("TARVO_TEXT_OWNERS");
    if (root->isWindow()) {
        add(root->windowTitle());
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->objectName() == QLatin1String("TaskTreeView")) {
            continue;
        }
        const int before = texts.size();
        add(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button->text());
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            bool data = false;
            for (const char* name : kDataBoxes) {
                data = data || box->objectName() == QLatin1String(name);
            }
            if (!data && box->count() > 0 && !box->isEditable() && !fitsItsEntry(box)) {
                texts.append(QStringLiteral("(a list that shows nothing or too little: %1)")
                                 .arg(box->objectName()));
            }
            for (int i = 0; i < box->count() && !data; ++i) {
                add(box->itemText(i));
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(tabs->tabText(i));
                add(tabs->tabToolTip(i));
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(edit->placeholderText());
        } else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            if (text->isReadOnly()) {
                add(text->toPlainText());
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            // (A header shows its model's header data, read below.)
            if (qobject_cast<QComboBox*>(view->parentWidget()) != nullptr ||
                qobject_cast<QHeaderView*>(view) != nullptr || view->model() == nullptr) {
                continue;
            }
            QAbstractItemModel* model = view->model();
            QList<QModelIndex> pending = {QModelIndex()};
            while (!pending.isEmpty()) {
                const QModelIndex parent = pending.takeFirst();
                for (int row = 0; row < model->rowCount(parent); ++row) {
                    for (int column = 0; column < model->columnCount(parent); ++column) {
                        const QModelIndex index = model->index(row, column, parent);
                        for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole),
                                               int(ProfileNameRole), int(ProfileCommentRole)}) {
                            add(index.data(role).toString());
                        }
                        if (column == 0) {
                            pending.append(index);
                        }
                    }
                }
            }
            for (int column = 0; column < model->columnCount(); ++column) {
                add(model->headerData(column, Qt::Horizontal).toString());
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(group->title());
        }
        for (int i = before; tell && i < texts.size(); ++i) {
            qInfo("%s %s: %s", widget->metaObject()->className(),
                  qUtf8Printable(widget->objectName()), qUtf8Printable(texts[i]));
        }
    }
    return texts;
}

void addMenuTexts(const QMenu* menu, QStringList& texts) {
    texts.append(menu->title());
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        // The skin menu lists the installed skins by their folder names.
        if (!CSkinManager::instance()->GetSkinList().contains(action->data().toString())) {
            texts.append(action->text());
        }
        if (action->menu() != nullptr) {
            addMenuTexts(action->menu(), texts);
        }
    }
}

// The texts once the window's layouts have caught up with what its widgets
// were last given: a list is judged at the width it settles to.
QStringList settledTexts(QWidget* root) {
    const auto cramped = [](const QStringList& texts) {
        return std::any_of(texts.cbegin(), texts.cend(), [](const QString& text) {
            return text.startsWith(QLatin1String("(a list that shows nothing or too little"));
        });
    };
    QStringList texts = shownTexts(root);
    if (cramped(texts)) {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                texts = shownTexts(root);
                return !cramped(texts);
            },
            5000));
    }
    return texts;
}

}  // namespace

class ChineseInterfaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyShownTextIsChinese();
    void windowsBuiltInChinese();

private:
    QMenu* menu(int position) const {
        return m_window->findChild<QMenuBar*>()->actions().at(position)->menu();
    }
    QToolButton* button(const char* name) const {
        return m_window->findChild<QToolButton*>(QLatin1String(name));
    }
    // Records the untranslated texts that window shows, under where.
    void check(QWidget* window, const QString& where);
    void checkTexts(const QStringList& texts, const QString& where);
    // Opens window with open, as a user does, records its texts as check
    // does, and closes it again with close.
    void checkOpened(QWidget* window, const std::function<void()>& open, const QString& where,
                     const std::function<void()>& close);
    // Fails with the untranslated texts found so far, each logged.
    void report();
    // The editor's colour list: the colours' names as they stand in every
    // language, "More ..." in Chinese.
    void checkColourNames(QWidget* editor);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QStringList m_untranslated;
};

void ChineseInterfaceTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ProfileNodeManager* library = m_window->findChild<ProfileListFrame*>()->nodeManager();
    QVERIFY(library != nullptr);
    for (const CatData& category : library->categories()) {
        libraryTexts().insert(category.Name.trimmed());
    }
    for (const LnkData& link : library->links()) {
        libraryTexts() << link.Name.trimmed() << link.Comment.trimmed();
    }
    libraryTexts().remove(QString());
}

void ChineseInterfaceTest::cleanupTestCase() {
    m_window.reset();
    // The suite's other windows start in English.
    g_appSettings.SetDefaultLocale(QStringLiteral("en_US"));
    m_boxes.reset();
    m_folder.reset();
}

void ChineseInterfaceTest::checkTexts(const QStringList& texts, const QString& where) {
    for (const QString& text : texts) {
        const QString entry = where + QStringLiteral(": ") + text.simplified();
        if (untranslated(text) && !m_untranslated.contains(entry)) {
            m_untranslated.append(entry);
        }
    }
}

void ChineseInterfaceTest::check(QWidget* window, const QString& where) {
    QVERIFY2(window != nullptr && window->isVisible(), qPrintable(where));
    // Every page of the window's tab and stacked widgets, as the user
    // steps through them.
    checkTexts(settledTexts(window), where);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) {
            continue;
        }
        const int current = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                              tabs->tabBar()->tabRect(page).center());
            checkTexts(settledTexts(window), where + QStringLiteral(" / ") + tabs->tabText(page));
            ImportFixtures::keepScreen(
                QStringLiteral("chinese_%1_%2").arg(where.section(' ', 0, 0)).arg(page));
        }
        tabs->setCurrentIndex(current);
    }
    ImportFixtures::keepScreen(
        QStringLiteral("chinese_") +
        QString(where).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_")));
}

void ChineseInterfaceTest::checkOpened(QWidget* window, const std::function<void()>& open,
                                       const QString& where, const std::function<void()>& close) {
    QVERIFY2(window != nullptr, qPrintable(where));
    open();
    QTRY_VERIFY2(window->isVisible(), qPrintable(where));
    check(window, where);
    close();
    QTRY_VERIFY2(!window->isVisible(), qPrintable(where));
}

void ChineseInterfaceTest::everyShownTextIsChinese() {
    QAction* chinese = ImportFixtures::toolsMenuEntry(m_window.get(), 0, QStringLiteral("zh_CN"));
    QVERIFY(chinese != nullptr);
    chinese->trigger();
    QCOMPARE(g_appSettings.GetDefaultLocale(), QStringLiteral("zh_CN"));
    // The windows retranslate when the language change reaches them.
    QTRY_VERIFY(hasChinese(button("addVideoButton")->toolTip()));
    // This product (kind 4) leaves the output box's same-as-source entry,
    // and the text the conversion compares it with, in English.
    QCOMPARE(g_appSettings.GetProductKind(), int(kUltimate));
    QCOMPARE(sameAsSourceText(),
             QStringLiteral("Save to the same destination folder as source file"));
    QVERIFY(m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"))
                ->findText(sameAsSourceText()) >= 0);

    // The getting-started panel, then the list with a task.
    check(m_window.get(), QStringLiteral("empty main window"));
    const QString clip = QString::fromStdString(m_folder->file("clip.mp4"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, clip));
    m_window->importTaskList({clip});
    auto* view = m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    QCOMPARE(view->GetTaskCount(), 1);
    view->SelectRow(0);
    m_window->shouldSelectItem();
    check(m_window.get(), QStringLiteral("main window"));
    QStringList menus;
    for (QAction* entry : m_window->findChild<QMenuBar*>()->actions()) {
        addMenuTexts(entry->menu(), menus);
    }
    checkTexts(menus, QStringLiteral("menus"));

    // The profile chooser as its button opens it.
    ProfilePopFrame* pop = nullptr;
    for (ProfilePopFrame* each : m_window->findChildren<ProfilePopFrame*>()) {
        if (each->isVisible()) {
            pop = each;
        }
    }
    QVERIFY(pop != nullptr);
    QTest::mouseClick(pop->button(), Qt::LeftButton);
    auto* chooser = qobject_cast<ProfileListFrame*>(pop->popupWidget());
    QTRY_VERIFY(chooser != nullptr && chooser->isVisible());
    // The current profile's category hovered lists its profiles.
    ProfileNodeManager* library = chooser->nodeManager();
    const LnkData* current = library->findLnkData(m_window->currentProfile());
    QVERIFY(current != nullptr);
    auto* categories = chooser->findChild<ProfileListView*>(QStringLiteral("catlistview"));
    const int row = library->categoryNode()->rows().indexOf(current->category);
    QVERIFY(row >= 0);
    const QPoint hovered = categories->visualRect(categories->model()->index(row, 0)).center();
    QMouseEvent move(QEvent::MouseMove, hovered, categories->viewport()->mapToGlobal(hovered),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(categories->viewport(), &move);
    auto* profiles = chooser->findChild<ProfileListView*>(QStringLiteral("lnklistview"));
    QTRY_VERIFY(profiles->model()->rowCount() > 0);
    check(chooser->window(), QStringLiteral("profile chooser"));
    // The library's names and descriptions as its files write them.
    for (int row = 0; row < categories->model()->rowCount(); ++row) {
        const QModelIndex index = categories->model()->index(row, 0);
        QCOMPARE(index.data(ProfileNameRole).toString(),
                 library->categoryNode()->itemAt(index)->Name);
    }
    for (int row = 0; row < profiles->model()->rowCount(); ++row) {
        const QModelIndex index = profiles->model()->index(row, 0);
        const LnkData* link = library->linkNode()->itemAt(index);
        QCOMPARE(index.data(ProfileNameRole).toString(), link->Name);
        QCOMPARE(index.data(ProfileCommentRole).toString(), link->Comment);
    }
    QCOMPARE(pop->text(), current->Name);
    // The search looks for the words in those names.
    auto* search = chooser->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
    QTest::keyClicks(search, current->Name.section(QLatin1Char(' '), 0, 0));
    QVERIFY(library->searchHitCount() > 0);
    search->setText(QStringLiteral("视频"));
    QCOMPARE(library->searchHitCount(), 0);
    search->clear();
    chooser->popupReset();

    // Profile Settings and the Profile Manager, the editor on every page,
    // split and properties: each opened and closed as a user does.
    auto* settings = m_window->findChild<frmProfileSettings*>();
    checkOpened(
        settings, [this] { QTest::mouseClick(button("profileSettingsButton"), Qt::LeftButton); },
        QStringLiteral("profile settings"), [settings] { settings->reject(); });
    auto* manager = m_window->findChild<frmProfileManager*>();
    // Tools: Language, Skin, Customize Profile, Options.
    checkOpened(
        manager, [this] { menu(2)->actions().at(2)->trigger(); }, QStringLiteral("profile manager"),
        [manager] { manager->close(); });
    // Its tree names each category and profile as the library's files do.
    QAbstractItemModel* tree = manager->findChild<QTreeView*>(QStringLiteral("tvTree"))->model();
    QVERIFY(tree->rowCount() > 0);
    for (int row = 0; row < tree->rowCount(); ++row) {
        const QModelIndex category = tree->index(row, 0);
        QCOMPARE(category.data().toString(),
                 reinterpret_cast<CatData*>(category.data(CategoryDataRole).value<quintptr>())->Name);
        for (int child = 0; child < tree->rowCount(category); ++child) {
            const QModelIndex link = tree->index(child, 0, category);
            QCOMPARE(link.data().toString(),
                     reinterpret_cast<LnkData*>(link.data(LinkDataRole).value<quintptr>())->Name);
        }
    }
    auto* editor = m_window->findChild<VideoEditorDialog*>();
    checkOpened(
        editor, [this] { QTest::mouseClick(button("editButton"), Qt::LeftButton); },
        QStringLiteral("editor"), [editor] { editor->form()->btnCancel->click(); });
    checkColourNames(editor);
    auto* split = m_window->findChild<SplitDialogClass*>();
    checkOpened(
        split, [this] { QTest::mouseClick(button("splitButton"), Qt::LeftButton); },
        QStringLiteral("split"), [split] { split->reject(); });
    auto* properties = m_window->findChild<PropertiesDialog*>();
    checkOpened(
        properties, [this] { QTest::mouseClick(button("propertiesButton"), Qt::LeftButton); },
        QStringLiteral("properties"), [properties] { properties->reject(); });

    // The options on every page, and About.
    menu(2)->actions().at(3)->trigger();
    auto* options = m_window->findChild<OptionDialog*>();
    QTRY_VERIFY(options != nullptr && options->isVisible());
    auto* pages = options->findChild<QListWidget*>();
    for (int page = 0; pages != nullptr && page < pages->count(); ++page) {
        QListWidgetItem* item = pages->item(page);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pages->visualItemRect(item).center());
        check(options, QStringLiteral("options / ") + item->text());
    }
    // The learn-more link's text is the same in every language.
    QCOMPARE(QTextDocumentFragment::fromHtml(
                 options->findChild<QLabel*>(QStringLiteral("labelLearnMore"))->text())
                 .toPlainText(),
             QStringLiteral("Learn more ..."));
    options->reject();
    // Help: About is the last entry.
    auto* about = m_window->findChild<AboutDialog*>();
    checkOpened(
        about, [this] { menu(3)->actions().last()->trigger(); }, QStringLiteral("about"),
        [about] { about->close(); });

    report();
}

void ChineseInterfaceTest::checkColourNames(QWidget* editor) {
    auto* colours = editor->findChild<QComboBox*>(QStringLiteral("textWatermarkColorComboBox"));
    QVERIFY(colours != nullptr);
    QStringList names;
    for (int i = 0; i < colours->count(); ++i) {
        names << colours->itemText(i);
    }
    const QString more = names.isEmpty() ? QString() : names.takeLast();
    QCOMPARE(names.mid(0, 17),
             QStringList({"White", "Black", "Red", "Dark red", "Green", "Dark green", "Blue",
                          "Dark blue", "Cyan", "Dark cyan", "Magenta", "Dark magenta", "Yellow",
                          "Dark yellow", "Gray", "Dark gray", "Light gray"}));
    QVERIFY2(hasChinese(more), qPrintable(more));
}

void ChineseInterfaceTest::report() {
    for (const QString& entry : m_untranslated) {
        qInfo("untranslated: %s", qUtf8Printable(entry));
    }
    const int count = m_untranslated.size();
    m_untranslated.clear();
    QVERIFY2(count == 0, qPrintable(QStringLiteral("%1 texts untranslated").arg(count)));
}

// A window built while the Chinese catalog is installed, as at a start in
// Chinese (the program has one window at a time).
void ChineseInterfaceTest::windowsBuiltInChinese() {
    m_window.reset();
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral("Language_zh_CN"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/languages")));
    QCoreApplication::installTranslator(&chinese);
    const QString clip = QString::fromStdString(m_folder->file("built.mp4"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, clip));
    {
        MyMainWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.importTaskList({clip});
        auto* list = window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
        QCOMPARE(list->GetTaskCount(), 1);
        list->SelectRow(0);
        window.shouldSelectItem();
        check(&window, QStringLiteral("main window built in Chinese"));
        auto* built = window.findChild<VideoEditorDialog*>();
        checkOpened(
            built,
            [&window] {
                QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("editButton")),
                                  Qt::LeftButton);
            },
            QStringLiteral("editor built in Chinese"),
            [built] { built->form()->btnCancel->click(); });
        checkColourNames(built);
    }
    QCoreApplication::removeTranslator(&chinese);
    report();
}

IMPORT_TEST(ChineseInterfaceTest)
#include "ChineseInterfaceTest.moc"
