// Custom and recent profiles, new link IDs and the single profile files of
// links.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QDir>

#include "BaseException.h"
#include "LibraryFixture.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"

using ProfileTestKit::lastErrorCode;
using ProfileTestKit::loadProfile;
using ProfileTestKit::ProfilePtr;
using TestSupport::readFile;

namespace {

// Each test starts from its own library of five installed profiles that is already loaded.
class CustomRecent : public ::testing::Test {
protected:
    void SetUp() override {
        f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
        for (int id : {10001001, 10001002, 10001003, 10001101, 10001201}) {
            f.writeInstalledProfile(id, "Installed " + std::to_string(id));
        }
        // The files have to be written before this call, since it is what brings them into the
        // manager. A fatal failure in SetUp makes the test body be skipped, so no test goes on
        // with a library that did not load.
        ASSERT_TRUE(f.load());
    }

    // Sets only the ID in the link, so the manager has to find the file by ID alone. Despite the
    // name, a file with that ID in the user's custom folder comes first: after saveProfileFile
    // this returns the edited copy. The caller owns the result, which is null when the file is
    // absent or unreadable.
    ProfilePtr installed(int id) {
        LnkData link;
        link.ID = id;
        return ProfilePtr(f.manager().loadProfile(link));
    }

    // Picks links by the flag of their category and not by ID range, and keeps list order, so a
    // comparison with the result checks order as well as content. A link without a category is
    // passed over before its flags are read.
    std::vector<int> recentBases() {
        std::vector<int> bases;
        for (const LnkData& l : f.manager().links()) {
            if (l.category && (l.category->flags & pfRecent)) {
                bases.push_back(l.BaseID);
            }
        }
        return bases;
    }

    LibraryFixture f;
};

}  // namespace

TEST_F(CustomRecent, SaveAsMakesNewCustomProfiles) {
    ProfilePtr mp4 = installed(10001001);
    ASSERT_TRUE(mp4);
    mp4->GetInfo()->SetName("Small MP4");
    mp4->GetVideo()->SetBitrate(700);
    f.manager().addCustomProfile(mp4.get());
    // addCustomProfile writes the new ID and base into the profile it was given, so the ID can be
    // read only after the call.
    const int first = mp4->GetInfo()->GetID();
    EXPECT_TRUE(isCustomID(first));
    EXPECT_EQ(mp4->GetInfo()->GetBaseID(), 10001001);

    ProfilePtr again = installed(10001001);
    f.manager().addCustomProfile(again.get());
    const int second = again->GetInfo()->GetID();
    EXPECT_NE(first, second);
    EXPECT_EQ(f.linkIdsIn(pfCustom), (std::vector<int>{first, second}));
    ProfilePtr stored = loadProfile(f.userFile("custom/" + std::to_string(first) + ".xml"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetVideo()->GetBitrate(), 700);
    EXPECT_NE(readFile(f.userFile("custom.xml")).find("Name=\"Small MP4\""), std::string::npos);

    // A custom profile saved as custom again keeps the installed base.
    f.manager().addCustomProfile(stored.get());
    // The profile came in with the ID in first and base 10001001. The copy's base is 10001001
    // again and not first, so bases do not form a chain from copy to copy.
    EXPECT_EQ(stored->GetInfo()->GetBaseID(), 10001001);
    EXPECT_EQ(f.link(stored->GetInfo()->GetID())->BaseID, 10001001);
    EXPECT_EQ(f.link(first)->category, f.category(10000));
}

TEST_F(CustomRecent, SaveAsThatCannotWriteAddsNothing) {
    ProfilePtr mp4 = installed(10001001);
    ASSERT_TRUE(mp4);
    // The library's own file name is used as a folder here, which leaves nowhere to put the
    // profile's file, so the save has to fail as a whole.
    f.config().setCustomDir(QString::fromStdString(f.userFile("custom.xml") + "/"));
    int code = 0;
    try {
        f.manager().addCustomProfile(mp4.get());
    } catch (const CBaseException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, ERR_SYSTEM_CALL);
    EXPECT_TRUE(f.linkIdsIn(pfCustom).empty());
    EXPECT_EQ(mp4->GetInfo()->GetID(), 10001001);
    EXPECT_EQ(mp4->GetInfo()->GetBaseID(), 0);
}

TEST_F(CustomRecent, AUserLibraryThatCannotBeWrittenLeavesNoHalfProfile) {
    // "custom.xml" is to be written where a file stands in for its folder.
    f.config().setCustomLibPath(QString::fromStdString(f.userFile("custom.xml/custom.xml")));
    ProfilePtr mp4 = installed(10001001);
    ASSERT_TRUE(mp4);
    // Here the profile's own file can be written and the library cannot, so addCustomProfile has
    // to leave nothing of its work behind: no link, the old ID, and no file in the custom folder.
    EXPECT_THROW(f.manager().addCustomProfile(mp4.get()), CBaseException);
    EXPECT_TRUE(f.linkIdsIn(pfCustom).empty());
    EXPECT_EQ(mp4->GetInfo()->GetID(), 10001001);
    EXPECT_TRUE(
        QDir(QString::fromStdString(f.userFile("custom"))).entryList(QDir::Files).isEmpty());

    // Deleting: the profile's file stays until the library no longer names
    // it, and the failure is reported.
    f.config().setCustomLibPath(QString::fromStdString(f.userFile("custom.xml")));
    f.manager().addCustomProfile(mp4.get());
    const int id = mp4->GetInfo()->GetID();
    const std::string file = f.userFile("custom/" + std::to_string(id) + ".xml");
    // The path is broken again only after the save, so that the link and the file exist and the
    // rewrite of the library is what fails during the deletion.
    f.config().setCustomLibPath(QString::fromStdString(f.userFile("custom.xml/custom.xml")));
    EXPECT_FALSE(f.manager().deleteCustomProfile(mp4.get()));
    EXPECT_NE(lastErrorCode(), 0);
    EXPECT_FALSE(readFile(file).empty());
    EXPECT_NE(readFile(f.userFile("custom.xml")).find(std::to_string(id)), std::string::npos);
}

TEST_F(CustomRecent, RecentListIsLimitedAndNewestFirst) {
    // The limit counts the links kept besides the new one: with 3, four stay. The fifth base,
    // 10001201, pushes out 10001001, the oldest.
    ASSERT_EQ(f.config().getRecentLimited(), 3);
    for (int id : {10001001, 10001002, 10001003, 10001101}) {
        f.manager().addRecentProfile(installed(id).get());
    }
    EXPECT_EQ(recentBases(), (std::vector<int>{10001101, 10001003, 10001002, 10001001}));
    f.manager().addRecentProfile(installed(10001201).get());
    EXPECT_EQ(recentBases(), (std::vector<int>{10001201, 10001101, 10001003, 10001002}));
    // A base already listed moves to the head.
    f.manager().addRecentProfile(installed(10001003).get());
    // 10001003 goes from third place to first and the others keep their order. The count stays at
    // four, so nothing drops off the end.
    EXPECT_EQ(recentBases(), (std::vector<int>{10001003, 10001201, 10001101, 10001002}));
    // Recent IDs are distinct and in their range, and the file says the same.
    std::set<int> ids;
    for (int id : f.linkIdsIn(pfRecent)) {
        EXPECT_TRUE(isRecentID(id));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 4u);
    f.renew();
    ASSERT_TRUE(f.load());
    EXPECT_EQ(recentBases(), (std::vector<int>{10001003, 10001201, 10001101, 10001002}));

    // With a limit of 0 exactly one is left.
    f.config().setRecentLimited(0);
    f.manager().addRecentProfile(installed(10001001).get());
    EXPECT_EQ(recentBases(), (std::vector<int>{10001001}));
    f.manager().addRecentProfile(nullptr);
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
}

TEST_F(CustomRecent, DeletingACustomProfileTakesItsRecentLinks) {
    ProfilePtr mp4 = installed(10001001);
    f.manager().addCustomProfile(mp4.get());
    const int id = mp4->GetInfo()->GetID();
    f.manager().addRecentProfile(mp4.get());
    f.manager().addRecentProfile(installed(10001002).get());
    // searchHits returns pointers to links. A search is set before the deletion so that the loop
    // below can check that no hit stands for the erased link.
    f.manager().setSearchText("installed");
    EXPECT_EQ(recentBases(), (std::vector<int>{10001002, id}));
    const std::string file = f.userFile("custom/" + std::to_string(id) + ".xml");
    ASSERT_FALSE(readFile(file).empty());

    f.manager().deleteCustomProfile(mp4.get());
    EXPECT_EQ(f.link(id), nullptr);
    EXPECT_EQ(recentBases(), (std::vector<int>{10001002}));
    EXPECT_TRUE(readFile(file).empty());
    EXPECT_EQ(readFile(f.userFile("custom.xml")).find(std::to_string(id)), std::string::npos);
    for (LnkData* hit : f.manager().searchHits()) {
        EXPECT_NE(hit->ID, id);
    }

    // Recent links of a custom profile whose own link is gone are removed,
    // saved and refreshed as well.
    ProfilePtr other = installed(10001002);
    f.manager().addCustomProfile(other.get());
    f.manager().addRecentProfile(other.get());
    const int otherId = other->GetInfo()->GetID();
    // Takes only the custom profile's own link straight out of the list, so its recent link is
    // left with a base that no link has.
    f.manager().links().remove_if([&](const LnkData& l) { return l.ID == otherId; });
    int changes = 0;
    // Connected after the adds, so only the deletion is counted. One signal is expected although
    // there is no custom link left to remove, just a recent one.
    QObject::connect(&f.manager(), &ProfileNodeManager::DataChange, [&] { ++changes; });
    f.manager().deleteCustomProfile(other.get());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(recentBases(), (std::vector<int>{10001002}));
    EXPECT_EQ(readFile(f.userFile("custom.xml")).find(std::to_string(otherId)), std::string::npos);

    // An installed profile is not deleted.
    f.manager().deleteCustomProfile(installed(10001001).get());
    EXPECT_NE(f.link(10001001), nullptr);
}

TEST_F(CustomRecent, LinksOpenTheirFiles) {
    f.writeCustomProfile(10005, "Custom MP4", 10001001);
    LnkData custom;
    custom.ID = 10005;
    ProfilePtr c(f.manager().loadProfile(custom));
    ASSERT_TRUE(c);
    EXPECT_STREQ(c->GetInfo()->GetName(), "Custom MP4");
    // A recent link opens its base: installed or custom.
    LnkData recent;
    recent.ID = 20001;
    recent.BaseID = 10001002;
    ProfilePtr r(f.manager().loadProfile(recent));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetInfo()->GetID(), 10001002);
    recent.BaseID = 10005;
    ProfilePtr rc(f.manager().loadProfile(recent));
    ASSERT_TRUE(rc);
    EXPECT_STREQ(rc->GetInfo()->GetName(), "Custom MP4");

    LnkData missing;
    missing.ID = 10001999;
    EXPECT_EQ(f.manager().loadProfile(missing), nullptr);
    // An unreadable custom file shadows a good installed one.
    f.writeUser("custom/10001002.xml", "<Profile");
    LnkData shadowed;
    shadowed.ID = 10001002;
    // The installed 10001002 opened a few lines above, so null here means that the broken user
    // file is not passed over in favour of it.
    EXPECT_EQ(f.manager().loadProfile(shadowed), nullptr);
}

TEST_F(CustomRecent, EditedProfilesAreSavedForTheUser) {
    ProfilePtr mkv = installed(10001002);
    // Kept to compare with the file after saving: an edit of an installed profile goes to the
    // user's folder and leaves the installed text untouched.
    const std::string installedText = readFile(f.appFile("profile/10001002.xml"));
    mkv->GetAudio()->SetBitrate(96000);
    ASSERT_TRUE(f.manager().saveProfileFile(mkv.get()));
    EXPECT_EQ(readFile(f.appFile("profile/10001002.xml")), installedText);
    ProfilePtr reopened = installed(10001002);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetAudio()->GetBitrate(), 96000);

    f.config().setCustomDir(QString::fromStdString(f.userFile("custom.xml") + "/"));
    EXPECT_FALSE(f.manager().saveProfileFile(mkv.get()));
    EXPECT_EQ(lastErrorCode(), ERR_SYSTEM_CALL);
    EXPECT_FALSE(f.manager().saveProfileFile(nullptr));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
}

TEST_F(CustomRecent, NewLinkIds) {
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(isCustomID(f.manager().newLinkID(pfCustom)));
        EXPECT_TRUE(isRecentID(f.manager().newLinkID(pfRecent)));
    }
    int code = 0;
    try {
        f.manager().newLinkID(pfSkip);
    } catch (const CBaseException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, ERR_UNEXPECTED);

    // A full range is reported instead of searched for ever; the last free ID
    // of a nearly full one is found. A profile file no link names holds its
    // ID too: a new profile is never saved over it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(f.userFile("custom"))));
    // The text is not a profile at all: the file's presence alone has to reserve 14322.
    f.writeUser("custom/14322.xml", "the user's own");
    CatData* customCategory = f.category(10000);
    // Fills 10000 to 19999 except for two IDs. 14322 is taken by the file, so 14321 is the one
    // left; once that is linked below, the range counts as full.
    for (int id = 10000; id < 20000; ++id) {
        if (id == 14321 || id == 14322) {
            continue;
        }
        LnkData l;
        l.ID = id;
        l.category = customCategory;
        l.flags = pfCustom;
        f.manager().links().push_back(l);
    }
    EXPECT_EQ(f.manager().newLinkID(pfCustom), 14321);
    LnkData last;
    last.ID = 14321;
    f.manager().links().push_back(last);
    code = 0;
    try {
        f.manager().newLinkID(pfCustom);
    } catch (const CBaseException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, ERR_UNEXPECTED);
}

TEST_F(CustomRecent, MissingUserCategoriesAreMadeBeforeAdding) {
    f.writeUser("custom.xml", "<ProfileLib><Category ID=\"555\" Name=\"Mine\"/></ProfileLib>");
    f.renew();
    ASSERT_TRUE(f.load());
    ASSERT_EQ(f.category(10000), nullptr);
    f.manager().addRecentProfile(installed(10001002).get());
    ProfilePtr mp4 = installed(10001001);
    f.manager().addCustomProfile(mp4.get());
    // The recent profile was added first, yet 10000 comes before 20000, and both stand ahead of
    // the user's own 555 and the categories 101 to 103.
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 555, 101, 102, 103}));
    EXPECT_EQ(f.link(mp4->GetInfo()->GetID())->category, f.category(10000));
    EXPECT_EQ(recentBases(), (std::vector<int>{10001002}));
}
