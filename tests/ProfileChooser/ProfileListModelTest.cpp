// The chooser's list model over the installed library: rows and roles of
// category and profile rows, a model without node, and node failures.
#include <stdexcept>

#include <QPixmap>
#include <QtTest>

#include "BaseException.h"
#include "ChooserTestRegistry.h"
#include "InstalledLibrary.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"
#include "profileConfig.h"
#include "profileModel.h"
#include "profile_node_manager.h"

namespace {

// A node whose every question fails the way it is told to.
class FailingNode : public ProfileNode {
public:
    // Picks which of two exceptions count() throws: std::runtime_error while true, CBaseException
    // with ERR_BAD_INDEX once false. nodeFailuresAreRecorded flips it between two calls on the
    // same node.
    bool standardFailure = true;
    int count() override {
        if (standardFailure) {
            throw std::runtime_error("rows unavailable");
        }
        throw CBaseException(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
    }
    // An int is neither a std::exception nor a CBaseException, so only a catch-all handler can
    // stop it. The test expects ERR_UNEXPECTED for this case.
    void data(const QModelIndex&, QVariant&, int) override { throw 42; }
};

// Hands out indexes without asking for the row count.
class IndexingModel : public ProfileListModel {
public:
    // createIndex() is protected in Qt, hence the subclass. With a FailingNode the row count comes
    // out as 0, so a bounds-checked index for row 0 would be invalid and data() would have no row
    // to ask about.
    QModelIndex at(int row) const { return createIndex(row, 0); }
};

// An invalid variant, or one of another type, gives nullptr, so a null check by the caller also
// covers a role without a value. The pixmap is borrowed, not owned.
const QPixmap* pixmapOf(const QVariant& value) {
    return value.value<const QPixmap*>();
}

}  // namespace

// Qt Test runs the private slots as separate tests. Those that need a library load their own, so
// the current category or current mark set by one does not carry over to the next.
class ProfileListModelTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the other tests when it fails, so a missing folder shows
    // up as one clear message.
    void initTestCase() {
        QVERIFY2(!InstalledLibrary::binDir().isEmpty(), "TARVO_BIN_DIR names the program folder");
    }

    void withoutNodeThereAreNoRows() {
        ProfileListModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 1);
        QVERIFY(!model.index(0, 0).isValid());
        QVERIFY(!model.data(QModelIndex(), ProfileNameRole).isValid());
        // The row height before any setRowHeight() call.
        QCOMPARE(model.rowHeight(), 20);
    }

    void categoryRows() {
        InstalledLibrary library;
        QVERIFY(library.load());
        ProfileNodeManager& manager = library.manager();
        ProfileListModel model;
        model.setNode(manager.categoryNode());
        model.setRowHeight(25);

        // Row n must be the nth category without pfSkip, in the manager's order, so the expected
        // names are built with the same filter.
        QStringList expected;
        for (const CatData& category : manager.categories()) {
            if (!(category.flags & pfSkip)) {
                expected << category.Name;
            }
        }
        QVERIFY(expected.contains("Common Video"));
        QCOMPARE(model.rowCount(), expected.size());
        // The list is flat: a valid parent index has no children, even though the top level has
        // rows.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            QCOMPARE(model.data(index, ProfileNameRole).toString(), expected.at(row));
            QVERIFY(!model.data(index, ProfileCommentRole).isValid());
            QVERIFY(!model.data(index, ProfileMarkRole).isValid());
            QCOMPARE(model.data(index, ProfileTwoLineRole), QVariant(false));
            QCOMPARE(model.data(index, ProfileCurrentRole), QVariant(false));
            // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
            QCOMPARE(model.data(index, Qt::TextAlignmentRole).toInt(), 129);
            // The height is the value given to setRowHeight(); the width is left at 0.
            QCOMPARE(model.data(index, Qt::SizeHintRole).toSize(), QSize(0, 25));
        }
        // The installed categories all have icons, each a live pixmap of the
        // configuration's cache.
        int withIcon = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const CatData* category = manager.categoryNode()->itemAt(model.index(row, 0));
            // The custom and recent categories are exempt from the icon check below.
            if (isCustomID(category->ID) || isRecentID(category->ID)) {
                continue;
            }
            const QModelIndex index = model.index(row, 0);
            const QPixmap* icon = pixmapOf(model.data(index, ProfileIconRole));
            QVERIFY2(icon != nullptr && !icon->isNull(), qPrintable(category->Name));
            // Asking twice must give the same address, which shows that the pixmap is not made
            // anew for each call.
            QCOMPARE(pixmapOf(model.data(index, ProfileIconRole)), icon);
            ++withIcon;
        }
        // Keeps the loop from passing emptily if nearly all rows were skipped.
        QVERIFY(withIcon > 5);
    }

    void linkRows() {
        InstalledLibrary library;
        QVERIFY(library.load());
        ProfileNodeManager& manager = library.manager();
        CatData* video = library.category(101);
        QVERIFY(video != nullptr);
        manager.setCurrentCategory(video);
        // The fill works on the current category, so setCurrentCategory() has to come first.
        manager.fillLnkNode(false);
        ProfileListModel model;
        model.setNode(manager.linkNode());
        model.setRowHeight(50);

        QList<LnkData*> expected;
        // Taken by reference so that the stored addresses are those of the manager's own links;
        // markCurrent() is given one of them later.
        for (LnkData& link : manager.links()) {
            if (link.category == video && !(link.flags & pfSkip)) {
                expected << &link;
            }
        }
        QCOMPARE(model.rowCount(), expected.size());
        int starred = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const LnkData* link = expected.at(row);
            QCOMPARE(model.data(index, ProfileNameRole).toString(), link->Name);
            QCOMPARE(model.data(index, ProfileCommentRole).toString(), link->Comment);
            QCOMPARE(model.data(index, ProfileTwoLineRole), QVariant(true));
            QCOMPARE(model.data(index, Qt::SizeHintRole).toSize(), QSize(0, 50));
            const QPixmap* icon = pixmapOf(model.data(index, ProfileIconRole));
            QVERIFY2(icon != nullptr && !icon->isNull(), qPrintable(link->Name));
            const QVariant mark = model.data(index, ProfileMarkRole);
            if (link->flags & pfStar) {
                ++starred;
                QVERIFY(pixmapOf(mark) != nullptr);
                QCOMPARE(pixmapOf(mark)->size(), QSize(16, 16));
            } else {
                QVERIFY(!mark.isValid());
            }
        }
        // Exactly one link shown in category 101 carries pfStar, so both branches above are
        // exercised when there are other rows.
        QCOMPARE(starred, 1);

        // The current mark follows the node manager.
        manager.markCurrent(expected.at(2));
        // The model is neither refilled nor given its node again, so the mark has to be looked up
        // at the time of the call.
        QCOMPARE(model.data(model.index(2, 0), ProfileCurrentRole), QVariant(true));
        QCOMPARE(model.data(model.index(1, 0), ProfileCurrentRole), QVariant(false));
    }

    void aStarredCustomLinksMarkIsItsBaseProfilesIcon() {
        // A star on a link of the user's own library (Flag 4 in custom.xml)
        // paints the icon of the profile the link was made from, not the star.
        InstalledLibrary library;
        // Must be written before load(), which is what brings link 10005 into the library.
        library.writeUser("custom.xml",
                          "<ProfileLib><Category ID=\"10000\" Name=\"Custom\">"
                          "<ProfileLnk ID=\"10005\" BaseID=\"10001002\" Name=\"Mine\" Flag=\"4\"/>"
                          "</Category><Category ID=\"20000\" Name=\"Recent\"/></ProfileLib>");
        QVERIFY(library.load());
        ProfileNodeManager& manager = library.manager();
        QVERIFY(library.link(10005) != nullptr);
        QVERIFY(library.link(10005)->flags & pfStar);
        ProfileListModel model;
        // Set once for both fills below: the model follows the node's new contents when the
        // category changes.
        model.setNode(manager.linkNode());

        // The installed starred profile's mark: the star picture.
        const QPixmap* star = nullptr;
        manager.setCurrentCategory(library.category(101));
        manager.fillLnkNode(false);
        // Unmarked rows yield nullptr, so the search runs on to the first row with a mark.
        for (int row = 0; row < model.rowCount() && star == nullptr; ++row) {
            star = pixmapOf(model.data(model.index(row, 0), ProfileMarkRole));
        }
        // Without a real star here, the later check that the mark differs from it would prove
        // nothing.
        QVERIFY(star != nullptr && !star->isNull());

        manager.setCurrentCategory(library.category(kCustomCategoryID));
        manager.fillLnkNode(false);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex mine = model.index(0, 0);
        const QPixmap* mark = pixmapOf(model.data(mine, ProfileMarkRole));
        const QPixmap* icon = pixmapOf(model.data(mine, ProfileIconRole));
        QVERIFY(icon != nullptr && !icon->isNull());
        QCOMPARE(mark, icon);
        QVERIFY(mark != star);
        // Equal pointers only show that mark and icon agree; this shows that they are the picture
        // of base profile 10001002. Loading the file through QPixmap gives both sides the same
        // conversion.
        QCOMPARE(mark->toImage(),
                 QPixmap(InstalledLibrary::binDir() + "/ICON/10001002.png").toImage());
    }

    void rolesOutsideTheTableAreInvalid() {
        InstalledLibrary library;
        QVERIFY(library.load());
        ProfileListModel model;
        model.setNode(library.manager().categoryNode());
        const QModelIndex index = model.index(0, 0);
        // The standard display and decoration roles are empty too: name and icon come only through
        // the model's own roles.
        for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), 45, 47, 48, 50}) {
            QVERIFY2(!model.data(index, role).isValid(), qPrintable(QString::number(role)));
        }
        // The selection picture is handed out only once one is set, and as
        // the very pointer given.
        QVERIFY(!model.data(index, SelectionImageRole).isValid());
        // Only the address is compared, so the pixels need no filling. The model is handed a
        // pointer, so the picture must live as long as it is asked for.
        const QPixmap picture(4, 4);
        model.setSelectionImage(&picture);
        QCOMPARE(pixmapOf(model.data(index, SelectionImageRole)), &picture);
    }

    void nodeFailuresAreRecorded() {
        FailingNode node;
        IndexingModel model;
        model.setNode(&node);
        // The exception record is shared, so it is emptied first to make sure the code read below
        // comes from this call.
        GetTarvoException()->Clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(GetTarvoException()->GetCode(), ERR_STD_EXCEPTION);
        QCOMPARE(QString(GetTarvoException()->GetMessage()), QString("rows unavailable"));

        node.standardFailure = false;
        // No Clear() before this call: the new failure must replace the ERR_STD_EXCEPTION still on
        // record.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(GetTarvoException()->GetCode(), ERR_BAD_INDEX);

        GetTarvoException()->Clear();
        QVERIFY(!model.data(model.at(0), ProfileNameRole).isValid());
        QCOMPARE(GetTarvoException()->GetCode(), ERR_UNEXPECTED);
        // Leaves no error behind for whatever reads the shared record next.
        GetTarvoException()->Clear();
    }
};

CHOOSER_TEST(ProfileListModelTest)
#include "ProfileListModelTest.moc"
