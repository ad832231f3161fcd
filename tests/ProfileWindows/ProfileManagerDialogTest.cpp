// The Profile Manager and its check models: checks write the Skip bits at
// once and the chooser follows; OK keeps the choices for the next start,
// Cancel puts them back after asking; the search tab checks search hits; the
// chooser's Customize button opens the window.
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTabWidget>
#include <QListView>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

#include "ChooserTestRegistry.h"
#include "InstalledLibrary.h"
#include "ModalAnswers.h"
#include "frmProfileManager.h"
#include "profileCheckModel.h"
#include "profileListFrame.h"
#include "profile_node_manager.h"

namespace {

constexpr int kGameConsoles = 107;
constexpr int k3DVideo = 109;

QStandardItem* categoryItem(QStandardItemModel& model, int id) {
    for (int row = 0; row < model.rowCount(); ++row) {
        CatData* category = categoryOfItem(model.item(row));
        if (category != nullptr && category->ID == id) {
            return model.item(row);
        }
    }
    return nullptr;
}

bool listed(ProfileNodeManager& manager, int categoryId) {
    for (CatData* row : manager.categoryNode()->rows()) {
        if (row->ID == categoryId) {
            return true;
        }
    }
    return false;
}

QString userText(InstalledLibrary& library, const QString& name) {
    QFile file(library.userDir() + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The manager window bound to the library, as the main window makes it.
struct ManagerBench {
    InstalledLibrary library;
    ModalAnswers answers;
    std::unique_ptr<frmProfileManager> window;

    bool start() {
        if (!library.load()) {
            return false;
        }
        bind();
        return true;
    }
    void bind() {
        window = std::make_unique<frmProfileManager>(nullptr);
        window->setProperty("underTest", true);
        window->setNodeManager(&library.manager());
    }
    QStandardItemModel& tree() {
        return *static_cast<QStandardItemModel*>(window->findChild<QTreeView*>("tvTree")->model());
    }
    void press(const char* name) { window->findChild<QPushButton*>(name)->click(); }
};

}  // namespace

class ProfileManagerDialogTest : public QObject {
    Q_OBJECT
private slots:
    void theTreeKeepsCategoriesInStepWithTheirLinks() {
        InstalledLibrary library;
        QVERIFY(library.load());
        ProfileTreeItemModel model;
        library.manager().fillTreeModel(&model);
        QSignalSpy changes(&model, &ProfileTreeItemModel::ModelCheckChanged);
        QStandardItem* threeD = categoryItem(model, k3DVideo);
        QVERIFY(threeD != nullptr && threeD->rowCount() == 5);
        CatData* category = library.category(k3DVideo);

        // One of several links off: partly checked, still shown.
        QVERIFY(model.setData(threeD->child(4)->index(), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(threeD->checkState(), Qt::PartiallyChecked);
        QVERIFY(linkOfItem(threeD->child(4))->flags & pfSkip);
        QVERIFY(!(category->flags & pfSkip));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<void*>(), static_cast<void*>(category));

        // The last shown link off: the category goes.
        for (int row = 0; row < 4; ++row) {
            model.setData(threeD->child(row)->index(), Qt::Unchecked, Qt::CheckStateRole);
        }
        QCOMPARE(threeD->checkState(), Qt::Unchecked);
        QVERIFY(category->flags & pfSkip);

        // The category on: every link with it.
        model.setData(threeD->index(), Qt::Checked, Qt::CheckStateRole);
        for (int row = 0; row < threeD->rowCount(); ++row) {
            QCOMPARE(threeD->child(row)->checkState(), Qt::Checked);
            QVERIFY(!(linkOfItem(threeD->child(row))->flags & pfSkip));
        }
        QVERIFY(!(category->flags & pfSkip));
        QCOMPARE(model.flags(threeD->index()),
                 Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Name"));
        QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QCOMPARE(model.findLinkItem(linkOfItem(threeD->child(3))), threeD->child(3));

        ProfileTreeItemModel empty;
        QSignalSpy none(&empty, &ProfileTreeItemModel::ModelCheckChanged);
        empty.setAllChecked(false);
        QCOMPARE(none.size(), 0);
    }

    void checksHideAndShowCategoriesAcrossStarts() {
        ManagerBench bench;
        QVERIFY(bench.start());
        ProfileNodeManager* manager = &bench.library.manager();
        QVERIFY(listed(*manager, kGameConsoles));
        bench.window->on_btnCustom_clicked();
        QVERIFY(bench.window->isVisible());
        QStandardItem* games = categoryItem(bench.tree(), kGameConsoles);
        bench.tree().setData(games->index(), Qt::Unchecked, Qt::CheckStateRole);
        // The chooser follows at once.
        QVERIFY(!listed(*manager, kGameConsoles));
        bench.press("okButton");
        QVERIFY(!bench.window->isVisible());
        QVERIFY(bench.answers.texts.isEmpty());
        QVERIFY(userText(bench.library, "profile_config.xml")
                    .contains(QStringLiteral("<Category ID=\"107\" Skip=\"1\"")));

        // The next start keeps it hidden; checking it again brings it back.
        QVERIFY(bench.library.restart());
        bench.bind();
        manager = &bench.library.manager();
        QVERIFY(!listed(*manager, kGameConsoles));
        bench.window->on_btnCustom_clicked();
        games = categoryItem(bench.tree(), kGameConsoles);
        QCOMPARE(games->checkState(), Qt::Unchecked);
        bench.tree().setData(games->index(), Qt::Checked, Qt::CheckStateRole);
        QVERIFY(listed(*manager, kGameConsoles));
        bench.press("okButton");
        QVERIFY(bench.library.restart());
        QVERIFY(listed(bench.library.manager(), kGameConsoles));
    }

    void cancelAsksAndPutsTheChoicesBack() {
        ManagerBench bench;
        QVERIFY(bench.start());

        // Untouched: no question, nothing written.
        bench.window->on_btnCustom_clicked();
        bench.press("cancelButton");
        QVERIFY(!bench.window->isVisible());
        QVERIFY(bench.answers.texts.isEmpty());
        QVERIFY(userText(bench.library, "profile_config.xml").isEmpty());

        // Changed, Cancel and Cancel: back as it was.
        bench.window->on_btnCustom_clicked();
        QStandardItem* games = categoryItem(bench.tree(), kGameConsoles);
        bench.tree().setData(games->child(0)->index(), Qt::Unchecked, Qt::CheckStateRole);
        LnkData* first = linkOfItem(games->child(0));
        QVERIFY(first->flags & pfSkip);
        bench.answers.pushBox(QMessageBox::Cancel);
        bench.press("cancelButton");
        QTRY_COMPARE(bench.answers.pending(), 0);
        QCOMPARE(bench.answers.texts, QStringList({"Do you want to save the changes?"}));
        QVERIFY(!bench.window->isVisible());
        QVERIFY(!(first->flags & pfSkip));
        QCOMPARE(categoryItem(bench.tree(), kGameConsoles)->child(0)->checkState(), Qt::Checked);
        QVERIFY(userText(bench.library, "profile_config.xml").isEmpty());

        // Changed, closed, OK in the question: kept as with OK.
        bench.window->on_btnCustom_clicked();
        games = categoryItem(bench.tree(), kGameConsoles);
        bench.tree().setData(games->child(0)->index(), Qt::Unchecked, Qt::CheckStateRole);
        bench.answers.pushBox(QMessageBox::Ok);
        bench.window->close();
        QTRY_COMPARE(bench.answers.pending(), 0);
        QVERIFY(!bench.window->isVisible());
        QVERIFY(first->flags & pfSkip);
        QVERIFY(userText(bench.library, "profile_config.xml")
                    .contains(QStringLiteral("ID=\"%1\" Skip=\"1\"").arg(first->ID)));
    }

    void theSearchTabChecksTheHits() {
        ManagerBench bench;
        QVERIFY(bench.start());
        auto* tabs = bench.window->findChild<QTabWidget*>("tabWidget");
        QCOMPARE(tabs->count(), 2);
        bench.window->on_btnCustom_clicked();
        tabs->setCurrentIndex(1);
        auto* search = bench.window->findChild<QLineEdit*>("edtSearch");
        QTest::keyClicks(search, QStringLiteral("iphone"));
        auto* hits = bench.window->findChild<QListView*>("lvSearch");
        QVERIFY(hits->isVisible());
        QVERIFY(!bench.window->findChild<QPushButton*>("btnFeedBack")->isVisible());
        QVERIFY(hits->model()->rowCount() >= 1);
        auto* model = static_cast<QStandardItemModel*>(hits->model());
        LnkData* link = linkOfItem(model->item(0));
        QVERIFY(link->Name.contains(QStringLiteral("iPhone")));

        model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(link->flags & pfSkip);
        auto* tree = static_cast<ProfileTreeItemModel*>(&bench.tree());
        QStandardItem* item = tree->findLinkItem(link);
        QCOMPARE(item->checkState(), Qt::Unchecked);
        QCOMPARE(item->parent()->checkState(), Qt::PartiallyChecked);

        // Nothing found: the request button instead of the list.
        search->setText(QStringLiteral("zzzz"));
        QVERIFY(!hits->isVisible());
        QVERIFY(bench.window->findChild<QPushButton*>("btnFeedBack")->isVisible());
        bench.answers.pushBox(QMessageBox::Cancel);
        bench.press("cancelButton");
        QTRY_COMPARE(bench.answers.pending(), 0);
        QVERIFY(!(link->flags & pfSkip));
    }

    void theChoosersCustomizeButtonOpensTheWindow() {
        ManagerBench bench;
        QVERIFY(bench.start());
        ProfileListFrame* panel = bench.window->profileListFrame();
        QVERIFY(panel != nullptr);
        auto* customize = panel->findChild<QPushButton*>("btnCustom");
        QVERIFY(customize != nullptr);
        // From the pop-up: the window opens and takes the panel back.
        QWidget anchor;
        anchor.show();
        panel->popupAt(&anchor);
        QVERIFY(panel->isInPop());
        customize->click();
        QVERIFY(bench.window->isVisible());
        QVERIFY(!panel->isInPop());
        QVERIFY(bench.window->isAncestorOf(panel));
        bench.press("cancelButton");
    }
};

CHOOSER_TEST(ProfileManagerDialogTest)
#include "ProfileManagerDialogTest.moc"
