// The chooser panel over the installed library: view settings, show-all,
// hovering categories and profiles, search and its result text, choosing a
// profile in pop-up mode only, and the pop-up's size and tool bar.
#include <QApplication>
#include <QLabel>
#include <memory>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "CSkinManager.h"
#include "ChooserTestRegistry.h"
#include "InstalledLibrary.h"
#include "LineEditEx.h"
#include "POPControl.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profileListView.h"
#include "profileModel.h"
#include "profile_node_manager.h"

namespace {

const char* kHiddenSelection =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<ProfileConfig level=\"1\"><ProfileLnks><ProfileLnk ID=\"10001002\" Skip=\"1\"/>"
    "</ProfileLnks><Categorys><Category ID=\"103\" Skip=\"1\"/></Categorys></ProfileConfig>\n";

QString viewFile(int viewMode, int showMode) {
    return QString(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProfileCfg><ProfileList "
               "ViewMode=\"%1\" ShowMode=\"%2\"/></ProfileCfg>\n")
        .arg(viewMode)
        .arg(showMode);
}

int scaledRow(int pixels) {
    return int(double(CSkinManager::instance()->GetMultiple()) * pixels);
}

// The panel and its parts, bound to a loaded installed library.
struct Chooser {
    InstalledLibrary library;
    QWidget window;
    ProfileListFrame* frame = nullptr;
    ProfileListView* categories = nullptr;
    ProfileListView* profiles = nullptr;

    // After a pop-up the panel is no longer the window's child.
    ~Chooser() { delete frame; }

    bool bind() {
        if (!library.load()) {
            return false;
        }
        auto* layout = new QVBoxLayout(&window);
        frame = new ProfileListFrame(&window);
        layout->addWidget(frame);
        frame->setNodeManager(&library.manager());
        categories = frame->findChild<ProfileListView*>("catlistview");
        profiles = frame->findChild<ProfileListView*>("lnklistview");
        window.resize(700, 450);
        return categories != nullptr && profiles != nullptr;
    }
    QPushButton* button(const char* name) { return frame->findChild<QPushButton*>(name); }
    QLabel* info() { return frame->findChild<QLabel*>("lblInfo"); }
    QStringList profileNames() {
        QStringList names;
        for (int row = 0; row < profiles->model()->rowCount(); ++row) {
            names << profiles->model()->index(row, 0).data(ProfileNameRole).toString();
        }
        return names;
    }
    QStringList categoryNames() {
        QStringList names;
        for (int row = 0; row < categories->model()->rowCount(); ++row) {
            names << categories->model()->index(row, 0).data(ProfileNameRole).toString();
        }
        return names;
    }
    QStringList namesIn(int categoryId) {
        QStringList names;
        for (const LnkData& link : library.manager().links()) {
            if (link.category && link.category->ID == categoryId && !(link.flags & pfSkip)) {
                names << link.Name;
            }
        }
        return names;
    }
    QModelIndex categoryIndex(const QString& name) {
        return categories->model()->index(categoryNames().indexOf(name), 0);
    }
    QPoint centreOf(ProfileListView* view, int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    }
};

}  // namespace

class ProfileListFrameTest : public QObject {
    Q_OBJECT
private slots:
    void freshInstallShowsTwoLevels() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        chooser.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser.window));
        QVERIFY(!chooser.button("btnViewMode")->isChecked());
        QVERIFY(!chooser.button("btnShowAll")->isChecked());
        QCOMPARE(chooser.button("btnShowAll")->text(), QString("Show All"));
        QVERIFY(chooser.categories->isVisible());
        QVERIFY(chooser.frame->findChild<QFrame*>("lineSep")->isVisible());
        QVERIFY(!chooser.frame->isOneLevel());
        QVERIFY(chooser.categoryNames().contains("Common Video"));
        // Nothing is chosen yet: no profiles until a category is.
        QCOMPARE(chooser.profiles->model()->rowCount(), 0);
        // Embedded, only the view-mode button shows.
        for (const char* name : {"btnCustom", "btnRequire", "btnShowAll"}) {
            QVERIFY2(chooser.button(name)->isHidden(), name);
        }
        QVERIFY(chooser.frame->findChild<LineEditEx*>("edtSearch")->isHidden());
        QVERIFY(chooser.info()->isHidden());
        QVERIFY(!chooser.button("btnViewMode")->isHidden());
        // Rows are as tall as the screen multiple makes them.
        QCOMPARE(chooser.categories->visualRect(chooser.categories->model()->index(0, 0)).height(),
                 scaledRow(25));
    }

    void storedOneLevelView() {
        Chooser chooser;
        chooser.library.writeUser("profile.cfg", viewFile(0, 0));
        QVERIFY(chooser.bind());
        QVERIFY(chooser.frame->isOneLevel());
        QVERIFY(chooser.button("btnViewMode")->isChecked());
        QVERIFY(chooser.categories->isHidden());
        QVERIFY(chooser.frame->findChild<QFrame*>("lineSep")->isHidden());
        QStringList all;
        for (const LnkData& link : chooser.library.manager().links()) {
            all << link.Name;
        }
        QCOMPARE(chooser.profileNames(), all);

        // Back to two levels: stored as ViewMode 1, the list waits for a
        // category again.
        chooser.button("btnViewMode")->click();
        QVERIFY(!chooser.frame->isOneLevel());
        QCOMPARE(chooser.library.config().viewSettings().value(0).toInt(), 1);
        QCOMPARE(chooser.profiles->model()->rowCount(), 0);
        chooser.button("btnViewMode")->click();
        QCOMPARE(chooser.library.config().viewSettings().value(0).toInt(), 0);
    }

    void showAllListsHiddenItems() {
        Chooser chooser;
        chooser.library.writeUser("profile_config.xml", kHiddenSelection);
        chooser.library.writeUser("profile.cfg", viewFile(1, 1));
        QVERIFY(chooser.bind());
        QPushButton* showAll = chooser.button("btnShowAll");
        QVERIFY(showAll->isChecked());
        QCOMPARE(showAll->text(), QString("Show normal"));
        QVERIFY(chooser.library.manager().showAll());
        QVERIFY(chooser.categoryNames().contains("Apple Devices"));

        showAll->click();
        QCOMPARE(showAll->text(), QString("Show all"));
        QVERIFY(!chooser.library.manager().showAll());
        QCOMPARE(chooser.library.config().viewSettings().value(1).toInt(), 0);
        QVERIFY(!chooser.categoryNames().contains("Apple Devices"));
        chooser.categories->setCurrentIndex(chooser.categoryIndex("Common Video"));
        QVERIFY(!chooser.profileNames().contains("MP4 HEVC Video"));
        QVERIFY(chooser.profileNames().contains("MP4 H.264 Video"));

        showAll->click();
        QCOMPARE(chooser.library.config().viewSettings().value(1).toInt(), 1);
        QVERIFY(chooser.categoryNames().contains("Apple Devices"));
    }

    void hoveringSwitchesCategoriesAndHighlightsProfiles() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        chooser.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser.window));
        const QStringList categories = chooser.categoryNames();
        const int audioRow = categories.indexOf("Common Audio");
        const int appleRow = categories.indexOf("Apple Devices");
        QVERIFY(audioRow >= 0 && appleRow >= 0);

        hoverAt(chooser.categories->viewport(), chooser.centreOf(chooser.categories, audioRow));
        QCOMPARE(chooser.categories->currentIndex().row(), audioRow);
        QCOMPARE(chooser.profileNames(), chooser.namesIn(102));
        hoverAt(chooser.categories->viewport(), chooser.centreOf(chooser.categories, appleRow));
        QCOMPARE(chooser.profileNames(), chooser.namesIn(103));
        // The keyboard switches categories as well.
        chooser.categories->setCurrentIndex(chooser.categoryIndex("Common Video"));
        QCOMPARE(chooser.profileNames(), chooser.namesIn(101));

        hoverAt(chooser.profiles->viewport(), chooser.centreOf(chooser.profiles, 3));
        QCOMPARE(chooser.profiles->currentIndex().row(), 3);
        QVERIFY(
            chooser.profiles->selectionModel()->isSelected(chooser.profiles->model()->index(3, 0)));
        QCOMPARE(chooser.profiles->visualRect(chooser.profiles->model()->index(3, 0)).height(),
                 scaledRow(50));
    }

    void searchShowsHitsAndTheirCount() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        auto* search = chooser.frame->findChild<LineEditEx*>("edtSearch");
        QCOMPARE(search->hintText(), QString("Search ..."));
        QStringList expected;
        for (const LnkData& link : chooser.library.manager().links()) {
            if (link.Name.contains("mp4", Qt::CaseInsensitive)) {
                expected << link.Name;
            }
        }
        QVERIFY(expected.size() > 1);

        search->setText("mp4");
        QCOMPARE(chooser.info()->text(), QString("Result %1 for \"mp4\"").arg(expected.size()));
        QCOMPARE(chooser.profileNames(), expected);
        QCOMPARE(chooser.categoryNames().value(0), QString("All search results"));

        search->setText("zzqq");
        QCOMPARE(chooser.info()->text(), QString("No matched result.Try Require."));
        QCOMPARE(chooser.profiles->model()->rowCount(), 0);
        QCOMPARE(chooser.categoryNames(), QStringList{"All search results"});

        // A text holding a place marker is shown as typed.
        search->setText("%1");
        QCOMPARE(chooser.info()->text(), QString("No matched result.Try Require."));

        // Clearing the search lists the categories again and no profile
        // until a category is chosen.
        search->clear();
        QVERIFY(chooser.info()->text().isEmpty());
        QVERIFY(chooser.categoryNames().contains("Common Video"));
        QVERIFY(!chooser.categories->currentIndex().isValid());
        QCOMPARE(chooser.profiles->model()->rowCount(), 0);
        chooser.categories->setCurrentIndex(chooser.categoryIndex("Common Video"));
        QCOMPARE(chooser.profileNames(), chooser.namesIn(101));
    }

    void clickChoosesOnlyInPopupMode() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        chooser.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser.window));
        QList<LnkData*> chosenLinks;
        connect(chooser.frame, &ProfileListFrame::selectLnkData, chooser.frame, [&](LnkData& link) {
            chosenLinks << &link;
            // As the main window does: close the list, then apply.
            chooser.frame->popupReset();
        });
        chooser.categories->setCurrentIndex(chooser.categoryIndex("Common Video"));
        QTest::mouseClick(chooser.profiles->viewport(), Qt::LeftButton, {},
                          chooser.centreOf(chooser.profiles, 1));
        QCOMPARE(chosenLinks.size(), 0);
        for (const LnkData& link : chooser.library.manager().links()) {
            QVERIFY(!(link.state & psCurrent));
        }

        // Popped up under a button of the window, a click chooses.
        auto* anchor = new QPushButton("Profile", &chooser.window);
        anchor->move(0, 0);
        anchor->show();
        chooser.frame->popupAt(anchor);
        POPControl* popup = chooser.frame->popupControl();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(chooser.frame->isInPop());
        QCOMPARE(chooser.frame->parentWidget(), static_cast<QWidget*>(popup));
        chooser.categories->setCurrentIndex(chooser.categoryIndex("Common Audio"));
        const QModelIndex clicked = chooser.profiles->model()->index(2, 0);
        const QString name = clicked.data(ProfileNameRole).toString();
        QTest::mouseClick(chooser.profiles->viewport(), Qt::LeftButton, {},
                          chooser.centreOf(chooser.profiles, 2));
        QCOMPARE(chosenLinks.size(), 1);
        LnkData* chosen = chooser.library.manager().linkNode()->itemAt(clicked);
        QCOMPARE(chosen->Name, name);
        QCOMPARE(chosenLinks.at(0), chosen);
        QVERIFY(chosen->state & psCurrent);
        QVERIFY(chosen->category->state & psCurrent);
        QCOMPARE(clicked.data(ProfileCurrentRole), QVariant(true));
        // The receiver closed the pop-up and the panel left pop-up mode.
        QVERIFY(!popup->isVisible());
        QVERIFY(!chooser.frame->isInPop());
        QVERIFY(chooser.button("btnCustom")->isHidden());
        QVERIFY(chooser.frame->findChild<LineEditEx*>("edtSearch")->isHidden());
    }

    void popupListsNoProfilesUntilACategoryIsChosen() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        chooser.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser.window));
        LnkData* current = nullptr;
        for (LnkData& link : chooser.library.manager().links()) {
            if (link.category && link.category->ID == 102 && !(link.flags & pfSkip)) {
                current = &link;
                break;
            }
        }
        QVERIFY(current != nullptr);
        chooser.library.manager().markCurrent(current);
        auto* anchor = new QPushButton("Profile", &chooser.window);
        anchor->show();

        // The first pop-up lists the categories, the current one marked,
        // and no profile (the user's own category, first, is empty): the
        // list does not move to the current profile's category.
        chooser.frame->popupAt(anchor);
        QVERIFY(QTest::qWaitForWindowExposed(chooser.frame->popupControl()));
        QVERIFY(chooser.categories->currentIndex() != chooser.categoryIndex("Common Audio"));
        QCOMPARE(chooser.profiles->model()->rowCount(), 0);
        QCOMPARE(chooser.categoryIndex("Common Audio").data(ProfileCurrentRole), QVariant(true));
        hoverAt(chooser.categories->viewport(),
                chooser.centreOf(chooser.categories, chooser.categoryIndex("Common Audio").row()));
        QCOMPARE(chooser.profileNames(), chooser.namesIn(102));
        chooser.frame->popupReset();

        // The next pop-up lists the category the user went to last.
        chooser.categories->setCurrentIndex(chooser.categoryIndex("Apple Devices"));
        QCOMPARE(chooser.profileNames(), chooser.namesIn(103));
        chooser.frame->popupAt(anchor);
        QCOMPARE(chooser.profileNames(), chooser.namesIn(103));
        chooser.frame->popupReset();

        // So do the hits of a search; a search cleared lists none.
        chooser.frame->setSearchText("mp4");
        const QStringList hits = chooser.profileNames();
        QVERIFY(!hits.isEmpty());
        chooser.frame->popupAt(anchor);
        QCOMPARE(chooser.profileNames(), hits);
        chooser.frame->setSearchText(QString());
        QCOMPARE(chooser.profiles->model()->rowCount(), 0);
        chooser.frame->popupReset();
    }

    void popupSizeAndToolBar() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        chooser.frame->setBeInPop(true);
        POPControl* popup = chooser.frame->popupControl();
        QCOMPARE(popup->size(), QSize(scaledRow(750), scaledRow(480)));
        QVERIFY(chooser.frame->isInPop());
        for (const char* name : {"btnCustom", "btnShowAll", "btnViewMode"}) {
            QVERIFY2(!chooser.button(name)->isHidden(), name);
        }
        // The default brand shows the Request button.
        QVERIFY(!chooser.button("btnRequire")->isHidden());
        QVERIFY(!chooser.frame->findChild<LineEditEx*>("edtSearch")->isHidden());
        QVERIFY(!chooser.info()->isHidden());

        chooser.frame->setBeInPop(false);
        QVERIFY(!chooser.frame->isInPop());
        QVERIFY(chooser.button("btnCustom")->isHidden());
        QVERIFY(chooser.button("btnRequire")->isHidden());
        // Reset outside pop-up mode changes nothing.
        chooser.frame->popupReset();
        QVERIFY(!chooser.frame->isInPop());
    }

    void languageChangeRestoresFormTexts() {
        Chooser chooser;
        QVERIFY(chooser.bind());
        chooser.button("btnShowAll")->click();
        QCOMPARE(chooser.button("btnShowAll")->text(), QString("Show normal"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(chooser.frame, &change);
        QCOMPARE(chooser.button("btnShowAll")->text(), QString("Show All"));
        QCOMPARE(chooser.frame->windowTitle(), QString("Profile ListFrame"));
        QCOMPARE(chooser.frame->findChild<LineEditEx*>("edtSearch")->hintText(),
                 QString("Search ..."));
    }

    void panelOutlivesItsManager() {
        auto library = std::make_unique<InstalledLibrary>();
        QVERIFY(library->load());
        ProfileListFrame frame;
        frame.setNodeManager(&library->manager());
        auto* categories = frame.findChild<ProfileListView*>("catlistview");
        QVERIFY(categories->model()->rowCount() > 0);
        library.reset();
        QVERIFY(frame.nodeManager() == nullptr);
        QCOMPARE(categories->model()->rowCount(), 0);
        frame.setSearchText("mp4");
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        qApp->setStyleSheet("ProfileListView { background: white; }");
        qApp->setStyleSheet(QString());
    }

    void withoutNodeManagerNothingHappens() {
        ProfileListFrame frame;
        frame.setSearchText("mp4");
        frame.findChild<QPushButton*>("btnShowAll")->click();
        QCOMPARE(frame.findChild<QPushButton*>("btnShowAll")->text(), QString("Show All"));
        frame.setViewMode(true);
        QVERIFY(frame.isOneLevel());
    }
};

CHOOSER_TEST(ProfileListFrameTest)
#include "ProfileListFrameTest.moc"
