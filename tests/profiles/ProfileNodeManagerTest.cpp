// The node manager: update batching, search, show-all, the rows of the
// chooser, the current mark and the profile manager's models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTimer>

#include "LibraryFixture.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"

namespace {

// Checks the node manager on one loaded library: a change to the search text, show-all, the
// current category or Skip flags goes in, and the resulting rows, flags, models and DataChange
// signals come out. A fixture loads a system library together with this user text before each
// test, and its helpers turn the category and link nodes' rows into ID lists. The current
// category, search text and show-all setting persist in the manager, so within a test each step
// builds on the earlier ones.
const char kUserLibrary[] = R"(<ProfileLib>
  <Category ID="10000" Name="Custom">
    <ProfileLnk ID="10005" BaseID="10001001" Name="My Video Profile" Comment="audio"/>
  </Category>
  <Category ID="20000" Name="Recent">
    <ProfileLnk ID="20001" BaseID="10001002" Name="MKV Video"/>
  </Category>
</ProfileLib>)";

// Records every DataChange.
struct Changes {
    std::vector<int> flags;
    // The connection has no receiver object and the lambda keeps this, so it does not end with the
    // recorder: no DataChange may be emitted once the recorder is gone.
    explicit Changes(ProfileNodeManager& m) {
        QObject::connect(&m, &ProfileNodeManager::DataChange,
                         [this](TUpdateFlag f) { flags.push_back(f); });
    }
};

class NodeManager : public ::testing::Test {
protected:
    // Both files must be in place before load() reads them. A failed assertion here makes
    // GoogleTest skip the test body, so the tests can rely on the records being there.
    void SetUp() override {
        f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
        f.writeUser("custom.xml", kUserLibrary);
        ASSERT_TRUE(f.load());
    }

    std::vector<int> categoryRows() {
        std::vector<int> ids;
        for (CatData* c : f.manager().categoryNode()->rows()) {
            ids.push_back(c->ID);
        }
        return ids;
    }
    std::vector<int> linkRows() {
        std::vector<int> ids;
        for (LnkData* l : f.manager().linkNode()->rows()) {
            ids.push_back(l->ID);
        }
        return ids;
    }
    // An ID of 0 stands for no chosen category. The chosen category stays set in the manager after
    // the call, and the link rows hold this fill until the next one, which RowsAnswerTheirRoles
    // uses.
    std::vector<int> rowsOf(int categoryId, bool all = false) {
        f.manager().setCurrentCategory(categoryId ? f.category(categoryId) : nullptr);
        f.manager().fillLnkNode(all);
        return linkRows();
    }

    LibraryFixture f;
};

}  // namespace

TEST_F(NodeManager, FirstRefreshListsVisibleCategories) {
    // Category 103 is missing because its Skip flag is set.
    EXPECT_EQ(categoryRows(), (std::vector<int>{10000, 20000, 101, 102}));
    EXPECT_EQ(rowsOf(101), (std::vector<int>{10001001, 10001002, 10001006, 10001007}));
    EXPECT_EQ(rowsOf(0), std::vector<int>{});
    // All categories: no hidden links and no recent ones.
    EXPECT_EQ(rowsOf(0, true), (std::vector<int>{10005, 10001001, 10001002, 10001006, 10001007,
                                                 10001101, 10001201}));
    // A recent link shows up here because its own category is chosen; the list of all categories
    // above leaves it out.
    EXPECT_EQ(rowsOf(20000), (std::vector<int>{20001}));
}

// Begin and end calls nest. Each begin adds its bit, the inner end stays silent, and the outer end
// emits one signal with both bits combined.
TEST_F(NodeManager, UpdatesAreBatched) {
    Changes changes(f.manager());
    f.manager().beginUpdate(ufCustomChanged);
    f.manager().beginUpdate(ufRecentChanged);
    f.manager().endUpdate();
    EXPECT_TRUE(changes.flags.empty());
    f.manager().endUpdate();
    EXPECT_EQ(changes.flags, (std::vector<int>{ufCustomChanged | ufRecentChanged}));
    // Change bits are cleared after the signal; an unmatched end refreshes at once.
    f.manager().endUpdate();
    EXPECT_EQ(changes.flags.back(), 0);
    EXPECT_EQ(changes.flags.size(), 2u);
}

TEST_F(NodeManager, SearchTextIsNormalised) {
    Changes changes(f.manager());
    f.manager().setSearchText("video;  MP4 ");
    // Semicolons and spaces both separate words, and runs of them shrink to one space.
    EXPECT_EQ(f.manager().searchText().toStdString(), "video MP4");
    EXPECT_EQ(changes.flags, (std::vector<int>{ufSearch | ufSearchChanged}));
    // Every word must be found: four names contain "video", but only 10001001, "MP4 Video", also
    // contains "MP4".
    EXPECT_EQ(f.manager().searchHitCount(), 1);
    // The same text after normalising changes nothing.
    f.manager().setSearchText(" video ;MP4");
    EXPECT_EQ(changes.flags.size(), 1u);
    // Another case is another text, with the same hits.
    f.manager().setSearchText("VIDEO mp4");
    EXPECT_EQ(changes.flags.size(), 2u);
    EXPECT_EQ(f.manager().searchHitCount(), 1);
    // Only separators end the search.
    f.manager().setSearchText(" ; ;");
    // ufSearch is sent only while a search is on, so ending one leaves just the change bit.
    EXPECT_EQ(changes.flags.back(), ufSearchChanged);
    EXPECT_EQ(f.manager().searchHitCount(), 0);
    for (const LnkData& l : f.manager().links()) {
        EXPECT_EQ(l.state & psSearchHit, 0);
    }
    EXPECT_EQ(categoryRows(), (std::vector<int>{10000, 20000, 101, 102}));
}

TEST_F(NodeManager, SearchHitsAndTheirRows) {
    f.manager().setSearchText("video");
    // Names decide; recent links never hit; hidden links and categories do.
    std::vector<int> hits;
    for (LnkData* l : f.manager().searchHits()) {
        hits.push_back(l->ID);
    }
    EXPECT_EQ(hits, (std::vector<int>{10005, 10001001, 10001002, 10001201}));
    // The search category comes first, then the categories that own a hit: 10005 brings in 10000,
    // 10001001 and 10001002 bring in 101, and 10001201 brings in the hidden 103. Category 102 has
    // no hit and drops out.
    EXPECT_EQ(categoryRows(), (std::vector<int>{kSearchCategoryID, 10000, 101, 103}));
    EXPECT_EQ(rowsOf(0), hits);  // no category chosen: the search category
    EXPECT_EQ(rowsOf(101), (std::vector<int>{10001001, 10001002}));
    EXPECT_EQ(rowsOf(0, true), hits);
    // Choosing the search category itself must give the same rows as choosing none.
    f.manager().setCurrentCategory(f.manager().searchCategory());
    f.manager().fillLnkNode(false);
    EXPECT_EQ(linkRows(), hits);

    // A comment with the words decides nothing ("audio" is only a comment of 10005).
    f.manager().setSearchText("audio");
    hits.clear();
    for (LnkData* l : f.manager().searchHits()) {
        hits.push_back(l->ID);
    }
    EXPECT_EQ(hits, (std::vector<int>{10001101}));

    // No hit: the search category alone, and no links.
    f.manager().setSearchText("nothing like this");
    EXPECT_EQ(categoryRows(), (std::vector<int>{kSearchCategoryID}));
    EXPECT_EQ(rowsOf(0), std::vector<int>{});
}

TEST_F(NodeManager, ShowAllListsHiddenItems) {
    Changes changes(f.manager());
    f.manager().setShowAll(true);
    f.manager().setShowAll(true);
    // The second call with the same value emits nothing.
    EXPECT_EQ(changes.flags, (std::vector<int>{ufShowAll}));
    EXPECT_EQ(categoryRows(), (std::vector<int>{10000, 20000, 101, 102, 103}));
    EXPECT_EQ(rowsOf(101), (std::vector<int>{10001001, 10001002, 10001003, 10001006, 10001007}));
    // Show-all lifts both exclusions: the seven rows of the normal list grow to nine with the
    // hidden 10001003 and the recent 20001.
    EXPECT_EQ(rowsOf(0, true).size(), f.manager().links().size());
    // During a search show-all also lists the chosen category's other links.
    f.manager().setSearchText("mp4");
    EXPECT_EQ(rowsOf(101).size(), 5u);
    f.manager().setShowAll(false);
    // Switching show-all off drops its bit, but the search for "mp4" is still on, so ufSearch
    // remains.
    EXPECT_EQ(changes.flags.back(), ufSearch);
    EXPECT_EQ(rowsOf(101), (std::vector<int>{10001001}));
}

TEST_F(NodeManager, RowsAnswerTheirRoles) {
    // The table only supplies model indexes. Its 20 rows exceed the four links of category 101, so
    // an index past the last link is still valid for Qt.
    QStandardItemModel table(20, 1);
    rowsOf(101);
    ProfileLnkNode* links = f.manager().linkNode();
    QVariant out;
    links->data(table.index(0, 0), out, ProfileNameRole);
    EXPECT_EQ(out.toString().toStdString(), "MP4 Video");
    links->data(table.index(0, 0), out, ProfileCommentRole);
    EXPECT_EQ(out.toString().toStdString(), "MPEG-4 with H.264");
    links->data(table.index(0, 0), out, ProfileTwoLineRole);
    EXPECT_TRUE(out.toBool());
    links->data(table.index(1, 0), out, ProfileCurrentRole);
    // out held true from the role before, so false here proves that the role wrote its answer.
    EXPECT_FALSE(out.toBool());
    // A row past the end leaves out alone and has no record.
    QVariant untouched = QStringLiteral("keep");
    links->data(table.index(links->count(), 0), untouched, ProfileNameRole);
    EXPECT_EQ(untouched.toString().toStdString(), "keep");
    EXPECT_EQ(links->itemAt(table.index(links->count(), 0)), nullptr);
    EXPECT_EQ(links->itemAt(table.index(1, 0)), f.link(10001002));

    ProfileCatNode* categories = f.manager().categoryNode();
    // Row 2 is category 101, after Custom and Recent.
    categories->data(table.index(2, 0), out, ProfileNameRole);
    EXPECT_EQ(out.toString().toStdString(), "Video");
    categories->data(table.index(2, 0), out, ProfileTwoLineRole);
    // The text "Video" left in out would convert to true, so this false was written by the
    // category node.
    EXPECT_FALSE(out.toBool());
    QVariant noComment = QStringLiteral("keep");
    categories->data(table.index(2, 0), noComment, ProfileCommentRole);
    // Categories give no answer for the comment role and leave out as it was.
    EXPECT_EQ(noComment.toString().toStdString(), "keep");
}

TEST_F(NodeManager, CurrentMark) {
    f.manager().markCurrent(f.link(10001002));
    EXPECT_EQ(f.link(10001002)->state & psCurrent, psCurrent);
    EXPECT_EQ(f.category(101)->state & psCurrent, psCurrent);
    f.manager().markCurrent(f.link(10001101));
    // Marking a link first takes the mark off the earlier one, so one link at a time is current.
    EXPECT_EQ(f.link(10001002)->state & psCurrent, 0);
    EXPECT_EQ(f.category(102)->state & psCurrent, psCurrent);
    // A link outside the list clears every mark and sets none.
    LnkData stranger;
    stranger.category = f.category(101);
    f.manager().markCurrent(&stranger);
    for (const LnkData& l : f.manager().links()) {
        EXPECT_EQ(l.state & psCurrent, 0);
    }
    EXPECT_EQ(stranger.state, 0);

    // A recent profile is found under its base profile's link.
    TestSupport::TempDir dir;
    ProfileTestKit::ProfilePtr recent = ProfileTestKit::loadProfile(
        dir.write("r.xml", ProfileTestKit::profileXml(20001, "MKV Video", 10001002)));
    f.manager().setCurrentProfile(recent.get());
    EXPECT_EQ(f.link(10001002)->state & psCurrent, psCurrent);
    // A null profile gives no link and leaves ERR_BAD_POINTER in the error object.
    EXPECT_EQ(f.manager().findLnkData(nullptr), nullptr);
    EXPECT_EQ(ProfileTestKit::lastErrorCode(), ERR_BAD_POINTER);
}

TEST_F(NodeManager, ProfileManagerModels) {
    f.link(10001002)->flags |= pfSkip;
    QStandardItemModel tree;
    f.manager().fillTreeModel(&tree);
    std::vector<std::string> top;
    for (int r = 0; r < tree.rowCount(); ++r) {
        top.push_back(tree.item(r)->text().toStdString());
    }
    // Recent is left out of the tree, while the hidden category 103 is listed so that it can be
    // shown again.
    EXPECT_EQ(top, (std::vector<std::string>{"Custom", "Video", "Audio", "Hidden Devices"}));
    QStandardItem* video = tree.item(1);
    // Two of the five links in 101 are hidden, 10001002 by this test and 10001003 by the library,
    // which makes the parent partly checked.
    EXPECT_EQ(video->checkState(), Qt::PartiallyChecked);
    // The item carries the record's address as a number, so it can be used only while that record
    // stays in place in the manager.
    EXPECT_EQ(reinterpret_cast<CatData*>(video->data(CategoryDataRole).value<quintptr>()),
              f.category(101));
    ASSERT_EQ(video->rowCount(), 5);
    EXPECT_EQ(video->child(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(reinterpret_cast<LnkData*>(video->child(1)->data(LinkDataRole).value<quintptr>()),
              f.link(10001002));
    EXPECT_EQ(tree.item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(tree.item(3)->checkState(), Qt::PartiallyChecked);  // hidden, its link shown

    f.manager().setSearchText("mp");
    QStandardItemModel hits;
    f.manager().fillSearchModel(&hits);
    // Part of a word is enough and case does not matter: "mp" finds "MP4 Video" and "MP3 Audio".
    ASSERT_EQ(hits.rowCount(), 2);
    EXPECT_EQ(hits.item(0)->text().toStdString(), "MP4 Video");
    EXPECT_EQ(hits.item(1)->text().toStdString(), "MP3 Audio");
}

TEST_F(NodeManager, VisibilityEditingIsCommittedOrUndone) {
    // The Skip state must be remembered before the flags are edited, since this is what an undo
    // goes back to.
    f.manager().rememberSkip();
    f.link(10001001)->flags |= pfSkip;
    f.category(103)->flags &= ~pfSkip;
    Changes changes(f.manager());
    f.manager().commitSkip(false);
    // Only the Skip bit is undone; the star of 10001001 is still set.
    EXPECT_EQ(f.link(10001001)->flags, pfStar);
    EXPECT_EQ(f.category(103)->flags, pfSkip);
    // An undo refreshes once with no change bits, whereas the commit below saves the selection
    // file and sends no signal.
    EXPECT_EQ(changes.flags, (std::vector<int>{0}));

    f.manager().rememberSkip();
    f.link(10001001)->flags |= pfSkip;
    f.manager().commitSkip(true);
    EXPECT_EQ(changes.flags.size(), 1u);  // no refresh
    EXPECT_NE(TestSupport::readFile(f.userFile("profile_config.xml")).find("10001001"),
              std::string::npos);

    // A save that fails says so in a message box titled with the product.
    f.config().setSerialPath(QString::fromStdString(f.userFile("no/such/place.xml")));
    QString title, text;
    // The message box runs its own event loop inside commitSkip, so the timer has to be set
    // beforehand. It fires in that loop, reads the box and accepts it, which lets commitSkip
    // return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    f.manager().commitSkip(true);
    EXPECT_EQ(title.toStdString(), "Test Converter");
    EXPECT_EQ(text.toStdString(), "Failed to save config file.");
}
