// Profile configuration: icons and their cache, the view file and the
// default profile.
#include <gtest/gtest.h>

#include <string>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QStandardItemModel>

#include "LibraryFixture.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"

using ProfileTestKit::lastErrorCode;

namespace {

// The colour of the icon a lookup lent out, "" when none was.
std::string colourOf(const QVariant& out) {
    if (!out.canConvert<const QPixmap*>() || out.value<const QPixmap*>() == nullptr) {
        return "";
    }
    return out.value<const QPixmap*>()->toImage().pixelColor(0, 0).name().toStdString();
}

std::string catIcon(LibraryFixture& f, int id) {
    QVariant out;
    f.config().ondataFromCatNode(out, QVariant(id), f.category(id));
    return colourOf(out);
}

std::string lnkIcon(LibraryFixture& f, const QVariant& key, LnkData* link) {
    QVariant out;
    f.config().ondataFromLnkNode(out, key, link);
    return colourOf(out);
}

}  // namespace

TEST(ProfileConfig, IconsComeFromTheCustomFolderFirstAndAreCached) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    ASSERT_TRUE(f.load());
    f.writeIcon(f.appFile("ICON/101.png"), "#ff0000");
    f.writeIcon(f.userFile("custom/101.png"), "#0000ff");
    f.writeIcon(f.appFile("ICON/102.png"), "#00ff00");
    EXPECT_EQ(catIcon(f, 101), "#0000ff");
    EXPECT_EQ(catIcon(f, 102), "#00ff00");
    // Cached by key: a file added later to the custom folder is not seen.
    f.writeIcon(f.userFile("custom/102.png"), "#0000ff");
    EXPECT_EQ(catIcon(f, 102), "#00ff00");

    // A missing icon is not remembered: it is found once it exists.
    QVariant out = QStringLiteral("untouched");
    EXPECT_FALSE(f.config().lookupIcon(QString::fromStdString(f.appFile("ICON/")), "103", out));
    EXPECT_EQ(out.toString(), "untouched");
    EXPECT_EQ(catIcon(f, 103), "");
    f.writeIcon(f.appFile("ICON/103.png"), "#123456");
    EXPECT_EQ(catIcon(f, 103), "#123456");

    // The same key hands out the same pixmap.
    QVariant a, b;
    f.config().ondataFromCatNode(a, QVariant(101), nullptr);
    f.config().ondataFromCatNode(b, QVariant(101), nullptr);
    EXPECT_EQ(a.value<const QPixmap*>(), b.value<const QPixmap*>());
}

TEST(ProfileConfig, CustomAndRecentLinksShowTheirBaseIcon) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", R"(<ProfileLib>
  <Category ID="10000" Name="Custom">
    <ProfileLnk ID="10005" BaseID="10001001" Name="My MP4"/>
  </Category>
  <Category ID="20000" Name="Recent">
    <ProfileLnk ID="20001" BaseID="10005" Name="My MP4 again"/>
    <ProfileLnk ID="20002" BaseID="10001002" Name="MKV Video"/>
    <ProfileLnk ID="20003" BaseID="10099" Name="Deleted custom"/>
  </Category>
</ProfileLib>)");
    ASSERT_TRUE(f.load());
    // A link that failed to load fails the case instead of crashing it.
    for (int id : {10001001, 10001002, 10005, 20001, 20002, 20003}) {
        ASSERT_NE(f.link(id), nullptr) << id;
    }
    f.writeIcon(f.appFile("ICON/10001001.png"), "#110000");
    f.writeIcon(f.appFile("ICON/10001002.png"), "#220000");
    f.writeIcon(f.appFile("ICON/star.png"), "#ffff00");
    f.writeIcon(f.appFile("ICON/10005.png"), "#330000");
    EXPECT_EQ(lnkIcon(f, 10001001, f.link(10001001)), "#110000");
    EXPECT_EQ(lnkIcon(f, 10005, f.link(10005)), "#110000");
    EXPECT_EQ(lnkIcon(f, 20002, f.link(20002)), "#220000");
    // A recent copy of a custom profile shows the custom profile's base.
    EXPECT_EQ(lnkIcon(f, 20001, f.link(20001)), "#110000");
    EXPECT_EQ(lnkIcon(f, 20003, f.link(20003)), "");
    // A Custom link's star mark is its base profile's icon too, asked
    // through the link rows as the chooser does.
    f.link(10005)->flags |= pfStar;
    ProfileLnkNode* rows = f.manager().linkNode();
    rows->clear();
    rows->append(f.link(10005));
    QStandardItemModel table(2, 1);
    QVariant mark, own;
    rows->data(table.index(0, 0), mark, ProfileMarkRole);
    rows->data(table.index(0, 0), own, ProfileIconRole);
    EXPECT_EQ(colourOf(mark), "#110000");
    EXPECT_EQ(colourOf(own), "#110000");
    // An installed link's star mark is the star.
    f.link(10001002)->flags |= pfStar;
    rows->clear();
    rows->append(f.link(10001002));
    rows->data(table.index(0, 0), mark, ProfileMarkRole);
    EXPECT_EQ(colourOf(mark), "#ffff00");

    // An open profile's icon follows the same rule.
    f.writeCustomProfile(10005, "My MP4", 10001001);
    ProfileTestKit::ProfilePtr custom = ProfileTestKit::loadProfile(f.userFile("custom/10005.xml"));
    ASSERT_TRUE(custom);
    const QIcon icon = f.config().getProfileIcon(custom.get());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(8, 8).toImage().pixelColor(0, 0).name().toStdString(), "#110000");
    EXPECT_TRUE(f.config().getProfileIcon(nullptr).isNull());
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
}

TEST(ProfileConfig, ViewSettingsFile) {
    LibraryFixture f;
    QMap<int, QVariant>& view = f.config().viewSettings();
    f.config().loadViewConfig();
    EXPECT_EQ(view.value(0).toInt(), 1);
    EXPECT_EQ(view.value(1).toInt(), 0);

    f.writeUser("profile.cfg", "<Anything><ProfileList ViewMode=\"0\"/></Anything>");
    view[1] = 1;
    f.config().loadViewConfig();
    EXPECT_EQ(view.value(0).toInt(), 0);
    EXPECT_EQ(view.value(1).toInt(), 0);

    // Unreadable or nested too deep: kept aside, the settings stay.
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<ProfileList>";
    }
    f.writeUser("profile.cfg", deep);
    f.config().loadViewConfig();
    EXPECT_EQ(view.value(0).toInt(), 0);
    EXPECT_EQ(TestSupport::readFile(f.userFile("profile.cfg.bak")), deep);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f.userFile("profile.cfg"))));

    view[0] = 1;
    view[1] = 1;
    f.config().saveViewConfig();
    EXPECT_EQ(TestSupport::readFile(f.userFile("profile.cfg")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<ProfileCfg>\n"
              "    <ProfileList ViewMode=\"1\" ShowMode=\"1\" />\n"
              "</ProfileCfg>\n");
}

TEST(ProfileConfig, DefaultProfile) {
    LibraryFixture f;
    // What failed is said with the file it is in: a library without
    // profiles is called empty, one with profiles but no DefaultID says so,
    // and one damaged before anything could be read, or not XML at all,
    // unreadable.
    struct NoDefault {
        const char* library;
        const char* reason;
    };
    for (const NoDefault& c :
         {NoDefault{"<ProfileLib/>", "it is empty: it holds no profile"},
          NoDefault{" \n", "it is empty: it holds no profile"},
          NoDefault{"\x89PNG\r\n\x1a\n\x01\x02<ProfileLib>",
                    "it is unreadable: no XML element can be read from it"},
          NoDefault{"<ProfileLib DefaultID=\"1000",
                    "it is unreadable: error parsing Element at line 1, column 13"},
          NoDefault{"<ProfileLib><Category ID=\"101\"/></ProfileLib>",
                    "it is empty: it holds no profile"},
          NoDefault{"<ProfileLib><Category ID=\"101\"><ProfileLnk ID=\"10001001\" "
                    "Name=\"MP4\"/></Category></ProfileLib>",
                    "it names no default profile (DefaultID)"}}) {
        f.writeApp("all_profile.xml", c.library);
        ASSERT_TRUE(f.load());
        EXPECT_EQ(f.config().getDefaultID(), 0);
        EXPECT_EQ(f.config().createDefaultProfile(), nullptr);
        EXPECT_EQ(f.config().defaultProfileProblem().path.toStdString(),
                  f.appFile("all_profile.xml"));
        EXPECT_EQ(f.config().defaultProfileProblem().reason.toStdString(), c.reason) << c.library;
    }

    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.renew();
    ASSERT_TRUE(f.load());
    const std::string installed = f.appFile("profile/10001001.xml");
    EXPECT_EQ(f.config().createDefaultProfile(), nullptr);
    EXPECT_EQ(f.config().defaultProfileProblem().path.toStdString(), installed);
    EXPECT_EQ(f.config().defaultProfileProblem().reason.toStdString(), "the file does not exist");
    f.writeApp("profile/10001001.xml", "<Profile Version=\"1\"><Info");
    EXPECT_EQ(f.config().createDefaultProfile(), nullptr);
    EXPECT_EQ(f.config().defaultProfileProblem().path.toStdString(), installed);
    EXPECT_EQ(f.config().defaultProfileProblem().reason.toStdString().rfind(
                  "Profile file " + installed + " is unreadable: ", 0),
              0u)
        << f.config().defaultProfileProblem().reason.toStdString();

    f.writeInstalledProfile(10001001, "Installed MP4");
    ProfileTestKit::ProfilePtr p(f.config().createDefaultProfile());
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->GetInfo()->GetName(), "Installed MP4");
    EXPECT_TRUE(f.config().defaultProfileProblem().isEmpty());
    // A profile of the same ID in the custom folder shadows the installed one.
    f.writeCustomProfile(10001001, "Edited MP4", 0);
    ProfileTestKit::ProfilePtr edited(f.config().createDefaultProfile());
    ASSERT_TRUE(edited);
    EXPECT_STREQ(edited->GetInfo()->GetName(), "Edited MP4");
}
