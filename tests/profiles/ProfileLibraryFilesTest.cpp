// The library files: first start, the Platform, Brand and Skip rules, the
// selection file, broken and foreign files, and writing the user's files.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CAppSettings.h"
#include "LibraryFixture.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"
#include "profileConfig_docs.h"

using ProfileTestKit::lastErrorCode;
using ProfileTestKit::lastErrorMessage;
using TestSupport::readFile;

namespace {

const char kDefaultUserLibrary[] =
    "<ProfileLib>\n"
    "    <Category ID=\"10000\" Name=\"Custom\" />\n"
    "    <Category ID=\"20000\" Name=\"Recent\" />\n"
    "</ProfileLib>\n";

const char kUserLibrary[] = R"(<ProfileLib>
  <Category ID="10000" Name="Custom">
    <ProfileLnk ID="10005" BaseID="10001001" Name="My MP4" Comment="smaller"/>
    <ProfileLnk ID="20007" BaseID="10001002" Name="Recent under Custom"/>
  </Category>
  <Category ID="20000" Name="Recent">
    <ProfileLnk ID="20001" BaseID="10001002" Name="MKV Video"/>
    <ProfileLnk ID="10009" BaseID="10001001" Name="Custom under Recent"/>
  </Category>
  <Category ID="555" Name="Hand-made">
    <ProfileLnk ID="20003" BaseID="77" Name="Any ID here"/>
  </Category>
</ProfileLib>
)";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ProfileLibraryFiles, FirstStartWritesTheDefaultUserLibrary) {
    ASSERT_EQ(g_appSettings.GetBrandKind(), 1);
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    ASSERT_TRUE(f.load()) << lastErrorMessage();

    const std::string custom = readFile(f.userFile("custom.xml"));
    EXPECT_TRUE(contains(custom, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")) << custom;
    EXPECT_TRUE(contains(custom, kDefaultUserLibrary)) << custom;
    EXPECT_FALSE(TestSupport::readFile(f.userFile("profile_config.xml")).size());

    // User categories first, then the system's in document order; Platform 2
    // and foreign brands are left out with their links.
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 101, 102, 103}));
    EXPECT_EQ(f.linkIds(), (std::vector<int>{10001001, 10001002, 10001003, 10001006, 10001007,
                                             10001101, 10001201}));
    EXPECT_EQ(f.category(10000)->flags, pfCustom);
    EXPECT_EQ(f.category(20000)->flags, pfRecent);
    EXPECT_EQ(f.category(103)->flags, pfSkip);
    EXPECT_EQ(f.link(10001001)->flags, pfStar);
    EXPECT_EQ(f.link(10001003)->flags, pfSkip);
    EXPECT_EQ(f.link(10001001)->Comment.toStdString(), "MPEG-4 with H.264");
    EXPECT_EQ(f.link(10001101)->category, f.category(102));
    for (const LnkData& l : f.manager().links()) {
        EXPECT_EQ(l.state & ~psCurrent, 0);
        EXPECT_EQ(l.BaseID, 0);
    }
    EXPECT_EQ(f.config().getDefaultID(), 10001001);
    EXPECT_EQ(f.config().getRecentLimited(), 3);
}

TEST(ProfileLibraryFiles, UserLibraryLinksFollowTheirCategoryRange) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", kUserLibrary);
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 555, 101, 102, 103}));
    // A link of the other range under Custom or Recent is dropped; under a
    // category of another range any ID is read.
    EXPECT_EQ(f.link(20007), nullptr);
    EXPECT_EQ(f.link(10009), nullptr);
    ASSERT_NE(f.link(10005), nullptr);
    EXPECT_EQ(f.link(10005)->flags, pfCustom);
    EXPECT_EQ(f.link(10005)->BaseID, 10001001);
    EXPECT_EQ(f.link(20001)->flags, pfRecent);
    ASSERT_NE(f.link(20003), nullptr);
    EXPECT_EQ(f.link(20003)->flags, 0);
    EXPECT_EQ(f.link(20003)->BaseID, 0);
    // Nothing was rewritten.
    EXPECT_EQ(readFile(f.userFile("custom.xml")), kUserLibrary);
}

TEST(ProfileLibraryFiles, SelectionFileHidesAndShows) {
    struct Case {
        const char* what;
        std::string selection;
        std::vector<int> hiddenLinks;
        std::vector<int> hiddenCategories;
    };
    const std::vector<Case> cases = {
        {"no selection file", "", {10001003}, {103}},
        {"level 1 hides and shows",
         "<ProfileConfig level=\"1\"><ProfileLnks><ProfileLnk ID=\"10001001\" Skip=\"1\"/>"
         "<ProfileLnk ID=\"10001003\" Skip=\"0\"/></ProfileLnks><Categorys><Category ID=\"103\" "
         "Skip=\"0\"/><Category ID=\"102\" Skip=\"1\"/></Categorys></ProfileConfig>",
         {10001001},
         {102}},
        {"without level nothing applies",
         "<ProfileConfig><ProfileLnks><ProfileLnk ID=\"10001001\" Skip=\"1\"/></ProfileLnks>"
         "<Categorys/></ProfileConfig>",
         {10001003},
         {103}},
        {"a later entry replaces an earlier one",
         "<ProfileConfig level=\"1\"><ProfileLnks><ProfileLnk ID=\"10001002\" Skip=\"1\"/>"
         "<ProfileLnk ID=\"10001002\" Skip=\"0\"/></ProfileLnks><Categorys/></ProfileConfig>",
         {10001003},
         {103}},
    };
    for (const Case& c : cases) {
        LibraryFixture f;
        f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
        if (!c.selection.empty()) {
            f.writeUser("profile_config.xml", c.selection);
        }
        ASSERT_TRUE(f.load()) << c.what;
        std::vector<int> links, categories;
        for (const LnkData& l : f.manager().links()) {
            if (l.flags & pfSkip) {
                links.push_back(l.ID);
            }
        }
        for (const CatData& cat : f.manager().categories()) {
            if (cat.flags & pfSkip) {
                categories.push_back(cat.ID);
            }
        }
        EXPECT_EQ(links, c.hiddenLinks) << c.what;
        EXPECT_EQ(categories, c.hiddenCategories) << c.what;
    }
}

TEST(ProfileLibraryFiles, BrokenSelectionIsSetAsideAndCustomProfilesStay) {
    struct Case {
        const char* what;
        std::string selection;
        int code;  // left in the thread's error object, 0: none asked for
    };
    const std::vector<Case> cases = {
        {"parse error", "<ProfileConfig level=\"1\"><ProfileLnks>", 0},
        {"another root", "<Something level=\"1\"><ProfileLnks/><Categorys/></Something>",
         ERR_PROFILE_XML_UNREADABLE},
        {"missing list", "<ProfileConfig level=\"1\"><ProfileLnks/></ProfileConfig>", 0},
    };
    for (const Case& c : cases) {
        LibraryFixture f;
        f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
        f.writeUser("custom.xml", kUserLibrary);
        f.writeUser("profile_config.xml", c.selection);
        GetTarvoException()->Clear();
        ASSERT_TRUE(f.config().execLoadData()) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(lastErrorCode(), c.code) << c.what;
            EXPECT_EQ(lastErrorMessage(), "LoadFile the root xml match falsed.");
        }
        // The user's profiles are still there, the unreadable selection is
        // kept aside and nothing is taken from it.
        EXPECT_NE(f.link(10005), nullptr) << c.what;
        EXPECT_EQ(readFile(f.userFile("custom.xml")), kUserLibrary) << c.what;
        EXPECT_EQ(readFile(f.userFile("profile_config.xml.bak")), c.selection) << c.what;
        EXPECT_FALSE(TestSupport::readFile(f.userFile("profile_config.xml")).size()) << c.what;
        EXPECT_EQ(f.link(10001003)->flags & pfSkip, pfSkip) << c.what;
    }
}

TEST(ProfileLibraryFiles, DamagedUserLibraryIsKeptAsACopy) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    const std::string damaged = "<ProfileLib><Category ID=\"10000\" Name=\"Custom\"><ProfileLnk";
    f.writeUser("custom.xml", damaged);
    ASSERT_TRUE(f.load());
    EXPECT_EQ(readFile(f.userFile("custom.xml.bak")), damaged);
    EXPECT_TRUE(contains(readFile(f.userFile("custom.xml")), kDefaultUserLibrary));
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 101, 102, 103}));

    // A second damage keeps the first copy too.
    f.writeUser("custom.xml", "not xml at all");
    f.renew();
    ASSERT_TRUE(f.load());
    EXPECT_EQ(readFile(f.userFile("custom.xml.bak")), damaged);
    EXPECT_EQ(readFile(f.userFile("custom.xml.bak.1")), "not xml at all");

    // Nested half a million levels deep: kept aside like any damage, never
    // handed to TinyXML.
    std::string deep = "<ProfileLib>";
    for (int i = 0; i < 500000; ++i) {
        deep += "<Category>";
    }
    f.writeUser("custom.xml", deep);
    f.renew();
    ASSERT_TRUE(f.load());
    EXPECT_EQ(readFile(f.userFile("custom.xml.bak.2")), deep);
    EXPECT_TRUE(contains(readFile(f.userFile("custom.xml")), kDefaultUserLibrary));
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 101, 102, 103}));
}

TEST(ProfileLibraryFiles, EmptyFilesReadAsEmptyLibraries) {
    // An empty user library holds no profiles of the user's: it is read
    // as a library without records and gets the default categories.
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", "");
    ASSERT_TRUE(f.load()) << lastErrorMessage();
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 101, 102, 103}));
    EXPECT_TRUE(contains(readFile(f.userFile("custom.xml")), kDefaultUserLibrary));

    // An empty system library adds nothing; the user's records stay.
    f.writeApp("all_profile.xml", "");
    f.writeUser("custom.xml", kUserLibrary);
    f.renew();
    EXPECT_TRUE(f.config().execLoadData()) << lastErrorMessage();
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 555}));
}

TEST(ProfileLibraryFiles, UserLibraryWithAnotherRootIsReadUnchanged) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    const std::string foreign =
        "<Library><Category ID=\"10000\" Name=\"Mine\"><ProfileLnk ID=\"10001\" BaseID=\"5\" "
        "Name=\"x\"/></Category></Library>";
    f.writeUser("custom.xml", foreign);
    GetTarvoException()->Clear();
    ASSERT_TRUE(f.config().execLoadData());
    EXPECT_EQ(lastErrorCode(), ERR_PROFILE_XML_UNREADABLE);
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 101, 102, 103}));
    EXPECT_NE(f.link(10001), nullptr);
    EXPECT_EQ(readFile(f.userFile("custom.xml")), foreign);
}

TEST(ProfileLibraryFiles, SystemLibraryFailures) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", kUserLibrary);
    ASSERT_TRUE(f.load());
    const std::vector<int> loaded = f.linkIds();

    // Missing: reported with its path, the lists stay as they were.
    ::unlink(f.appFile("all_profile.xml").c_str());
    EXPECT_FALSE(f.config().execLoadData());
    EXPECT_EQ(lastErrorCode(), ERR_PROFILE_LIB_MISSING);
    EXPECT_EQ(lastErrorMessage(), f.appFile("all_profile.xml"));
    EXPECT_EQ(f.linkIds(), loaded);

    EXPECT_EQ(f.config().libraryProblem().path.toStdString(), f.appFile("all_profile.xml"));
    EXPECT_EQ(f.config().libraryProblem().reason.toStdString(), "the file does not exist");

    // Another root: only the user's records remain; the file is named.
    const std::string unreadable =
        "The profile library " + f.appFile("all_profile.xml") + " is unreadable: ";
    f.writeApp("all_profile.xml", "<Profiles><Category ID=\"101\"/></Profiles>");
    EXPECT_FALSE(f.config().execLoadData());
    EXPECT_EQ(lastErrorCode(), ERR_PROFILE_XML_UNREADABLE);
    EXPECT_EQ(lastErrorMessage(), unreadable + "its root element is not ProfileLib");
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 555}));

    // Damaged before its first profile, nested too deep, or not XML at all:
    // the load goes on with the user's records, and the file is named with
    // what is wrong, never as a library without profiles.
    struct Damage {
        std::string text;
        std::string reason;
    };
    std::string deep = "<ProfileLib>";
    for (int i = 0; i < 100000; ++i) {
        deep += "<Category>";
    }
    std::string noise;
    for (int i = 0; i < 4096; ++i) {
        noise += static_cast<char>((i * 7919 + 13) % 251 + 1);
    }
    noise[0] = '\x89';
    for (const Damage& damage : {Damage{"<ProfileLib>\n<Category ID=\"101\"",
                                        "error parsing Element at line 2, column 11"},
                                 Damage{deep, "the XML elements nest more than 256 levels deep"},
                                 Damage{noise, "no XML element can be read from it"}}) {
        f.writeApp("all_profile.xml", damage.text);
        EXPECT_TRUE(f.config().execLoadData()) << lastErrorMessage();
        const ProfileConfig::FileProblem problem = f.config().libraryProblem();
        EXPECT_EQ(problem.path.toStdString(), f.appFile("all_profile.xml"));
        EXPECT_EQ(problem.reason.toStdString(), damage.reason);
        EXPECT_EQ(f.config().systemLinkCount(), 0);
        EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 555}));
    }

    // A good library again: no problem left.
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    EXPECT_TRUE(f.config().execLoadData());
    EXPECT_TRUE(f.config().libraryProblem().isEmpty());
}

// A library cut short (a partial copy, a full disk) or damaged in the middle
// gives every profile read before the damage, each with all its values, and
// names the damage in a clause that reads cleanly; one that gives no profile
// loads as well, with its DefaultID, and names the damage the same way.
TEST(ProfileLibraryFiles, DamagedSystemLibraryGivesTheProfilesReadBeforeTheDamage) {
    LibraryFixture f;
    const std::string whole = LibraryFixture::standardSystemLibrary();
    f.writeApp("all_profile.xml", whole);
    ASSERT_TRUE(f.load());
    struct Read {
        int id;
        std::string name;
        std::string comment;
        int flags;
        int category;
    };
    auto readLinks = [&f] {
        std::vector<Read> read;
        for (const LnkData& l : f.manager().links()) {
            read.push_back(
                {l.ID, l.Name.toStdString(), l.Comment.toStdString(), l.flags, l.category->ID});
        }
        return read;
    };
    const std::vector<Read> full = readLinks();
    // Where each listed link's element ends in the text, by ID.
    std::vector<std::pair<int, std::size_t>> ends;
    for (std::size_t at = whole.find("<ProfileLnk"); at != std::string::npos;
         at = whole.find("<ProfileLnk", at + 1)) {
        const int id = std::stoi(whole.substr(whole.find("ID=\"", at) + 4));
        if (f.link(id) != nullptr) {
            ends.emplace_back(id, whole.find("/>", at) + 2);
        }
    }

    const std::string path = f.appFile("all_profile.xml");
    const std::size_t body = whole.find("<Category");
    for (std::size_t cut = body; cut < whole.size() - 1; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes: ..." +
                     whole.substr(cut - 20, 20));
        f.writeApp("all_profile.xml", whole.substr(0, cut));
        const bool loaded = f.config().execLoadData();
        const ProfileConfig::FileProblem problem = f.config().libraryProblem();
        EXPECT_EQ(problem.path.toStdString(), path);
        // TinyXML's words as a clause, with the place where it knows one.
        EXPECT_TRUE(!problem.reason.isEmpty() && problem.reason[0].isLower())
            << problem.reason.toStdString();
        EXPECT_FALSE(contains(problem.reason.toStdString(), ".")) << problem.reason.toStdString();
        EXPECT_FALSE(contains(problem.reason.toStdString(), "line 0"))
            << problem.reason.toStdString();
        const std::vector<Read> read = readLinks();
        // Every link whose element ends before the cut is read.
        for (const auto& [id, end] : ends) {
            if (end <= cut) {
                EXPECT_NE(f.link(id), nullptr) << "link " << id << " was read through";
            }
        }
        EXPECT_LE(read.size(), full.size());
        for (std::size_t i = 0; i < read.size() && i < full.size(); ++i) {
            EXPECT_EQ(read[i].id, full[i].id);
            EXPECT_EQ(read[i].name, full[i].name);
            EXPECT_EQ(read[i].comment, full[i].comment);
            EXPECT_EQ(read[i].flags, full[i].flags);
            EXPECT_EQ(read[i].category, full[i].category);
        }
        EXPECT_EQ(f.config().systemLinkCount(), static_cast<int>(read.size()));
        EXPECT_TRUE(loaded) << lastErrorMessage();
        EXPECT_EQ(f.config().getDefaultID(), 10001001);
        const std::vector<int> categories = f.categoryIds();
        ASSERT_GE(categories.size(), 2u);
        EXPECT_EQ(categories[0], 10000);
        EXPECT_EQ(categories[1], 20000);
    }

    // Damage in the middle: the category it cuts short is left out with its
    // links; those before it stay.
    std::string damaged = whole;
    const std::string audio = "<Category ID=\"102\" Name=\"Audio\">";
    damaged.replace(damaged.find(audio), audio.size(), "<Category ID=\"102\" Name=\"Audio\" <<>");
    f.writeApp("all_profile.xml", damaged);
    ASSERT_TRUE(f.config().execLoadData());
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 101}));
    EXPECT_EQ(f.linkIds(), (std::vector<int>{10001001, 10001002, 10001003, 10001006, 10001007}));
    EXPECT_TRUE(contains(f.config().libraryProblem().reason.toStdString(), " at line 12,"))
        << f.config().libraryProblem().reason.toStdString();
}

// The user's hidden and re-shown items are kept through a run on a damaged
// library: a save then (a profile used, the profile manager's OK) keeps the
// choices on the items the damage left out, and the library installed again
// shows them as the user left them.
TEST(ProfileLibraryFiles, ChoicesOnItemsADamagedLibraryLeftOutSurviveASave) {
    LibraryFixture f;
    const std::string whole = LibraryFixture::standardSystemLibrary();
    f.writeApp("all_profile.xml", whole);
    ASSERT_TRUE(f.load());
    f.link(10001002)->flags |= pfSkip;
    f.link(10001101)->flags |= pfSkip;
    f.category(103)->flags &= ~pfSkip;  // the library hides it, the user shows it
    f.link(10001201)->flags |= pfSkip;
    ASSERT_TRUE(f.config().saveConfig()) << lastErrorMessage();

    // Damaged from the second category on.
    std::string damaged = whole;
    const std::string audio = "<Category ID=\"102\" Name=\"Audio\">";
    damaged.replace(damaged.find(audio), audio.size(), "<Category ID=\"102\" Name=\"Audio\" <<>");
    f.writeApp("all_profile.xml", damaged);
    f.renew();
    ASSERT_TRUE(f.load()) << lastErrorMessage();
    ASSERT_EQ(f.link(10001101), nullptr);
    ASSERT_EQ(f.category(103), nullptr);
    // A choice made meanwhile on an item that was read is kept as well.
    f.link(10001006)->flags |= pfSkip;
    ASSERT_TRUE(f.config().saveConfig()) << lastErrorMessage();

    f.writeApp("all_profile.xml", whole);
    f.renew();
    ASSERT_TRUE(f.load()) << lastErrorMessage();
    EXPECT_EQ(f.link(10001002)->flags & pfSkip, pfSkip);
    EXPECT_EQ(f.link(10001006)->flags & pfSkip, pfSkip);
    EXPECT_EQ(f.link(10001101)->flags & pfSkip, pfSkip);
    EXPECT_EQ(f.category(103)->flags & pfSkip, 0);
    EXPECT_EQ(f.link(10001201)->flags & pfSkip, pfSkip);
    EXPECT_EQ(f.link(10001001)->flags & pfSkip, 0);
    EXPECT_EQ(f.link(10001003)->flags & pfSkip, pfSkip);

    // With the library whole again, a save writes the lists alone, each
    // item once.
    ASSERT_TRUE(f.config().saveConfig()) << lastErrorMessage();
    const std::string selection = readFile(f.userFile("profile_config.xml"));
    EXPECT_TRUE(contains(selection,
                         "<ProfileLnks>\n"
                         "        <ProfileLnk ID=\"10001002\" Skip=\"1\" />\n"
                         "        <ProfileLnk ID=\"10001003\" Skip=\"1\" />\n"
                         "        <ProfileLnk ID=\"10001006\" Skip=\"1\" />\n"
                         "        <ProfileLnk ID=\"10001101\" Skip=\"1\" />\n"
                         "        <ProfileLnk ID=\"10001201\" Skip=\"1\" />\n"
                         "    </ProfileLnks>\n"
                         "    <Categorys>\n"
                         "        <Category ID=\"103\" Skip=\"0\" />\n"
                         "    </Categorys>"))
        << selection;
}

TEST(ProfileLibraryFiles, FirstSystemLibrarySetsTheRecentLimitLastSetsTheDefault) {
    LibraryFixture f;
    f.writeApp("all_profile.xml",
               "<ProfileLib DefaultID=\"7\"><Category ID=\"101\"/></ProfileLib>");
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.config().getRecentLimited(), 0);  // missing attribute
    EXPECT_EQ(f.config().getDefaultID(), 7);

    ProfileLib second;
    second.Parse(
        "<ProfileLib DefaultID=\"8\" RecentLimited=\"5\"><Category ID=\"102\"/></ProfileLib>");
    f.config().loadProfileLib(second, nullptr, true);
    EXPECT_EQ(f.config().getRecentLimited(), 0);
    EXPECT_EQ(f.config().getDefaultID(), 8);
    EXPECT_EQ(f.categoryIds(), (std::vector<int>{10000, 20000, 101, 102}));
}

TEST(ProfileLibraryFiles, SavedFilesHoldTheListsAndReloadTheSame) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", kUserLibrary);
    ASSERT_TRUE(f.load());
    // The hand-made category's link is written nowhere; hiding and showing.
    f.link(10001002)->flags |= pfSkip;
    f.link(10001003)->flags &= ~pfSkip;  // the library hides it, the user shows it
    f.category(103)->flags &= ~pfSkip;
    f.link(20001)->flags |= pfSkip;
    // Files of the user's beside them, named as a temporary of theirs could
    // be, are neither written over nor removed.
    for (const char* name : {"custom.xml.tmp", "profile_config.xml.tmp"}) {
        f.writeUser(name, "the user's own");
    }
    ASSERT_TRUE(f.config().saveConfig()) << lastErrorMessage();
    for (const char* name : {"custom.xml.tmp", "profile_config.xml.tmp"}) {
        EXPECT_EQ(readFile(f.userFile(name)), "the user's own") << name;
    }

    const std::string custom = readFile(f.userFile("custom.xml"));
    EXPECT_TRUE(contains(custom,
                         "<Category ID=\"10000\" Name=\"Custom\">\n"
                         "        <ProfileLnk ID=\"10005\" BaseID=\"10001001\" Name=\"My MP4\" "
                         "Comment=\"smaller\" />\n"
                         "    </Category>\n"
                         "    <Category ID=\"20000\" Name=\"Recent\">\n"
                         "        <ProfileLnk ID=\"20001\" BaseID=\"10001002\" Name=\"MKV Video\" "
                         "Comment=\"\" />\n"
                         "    </Category>\n"))
        << custom;
    EXPECT_FALSE(contains(custom, "20003"));
    EXPECT_FALSE(contains(custom, "Skip"));
    const std::string selection = readFile(f.userFile("profile_config.xml"));
    EXPECT_TRUE(contains(selection, "<ProfileConfig level=\"1\">")) << selection;
    EXPECT_TRUE(contains(selection,
                         "<ProfileLnks>\n"
                         "        <ProfileLnk ID=\"20001\" Skip=\"1\" />\n"
                         "        <ProfileLnk ID=\"10001002\" Skip=\"1\" />\n"
                         "        <ProfileLnk ID=\"10001003\" Skip=\"0\" />\n"
                         "    </ProfileLnks>\n"
                         "    <Categorys>\n"
                         "        <Category ID=\"103\" Skip=\"0\" />\n"
                         "    </Categorys>"))
        << selection;

    // The user's choices, the re-shown library items included, survive a restart.
    f.renew();
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.link(10001002)->flags & pfSkip, pfSkip);
    EXPECT_EQ(f.link(10001003)->flags & pfSkip, 0);
    EXPECT_EQ(f.category(103)->flags & pfSkip, 0);
    EXPECT_EQ(f.link(20001)->flags & pfSkip, pfSkip);
    EXPECT_EQ(f.linkIdsIn(pfCustom), (std::vector<int>{10005}));
    EXPECT_EQ(f.linkIdsIn(pfRecent), (std::vector<int>{20001}));
}

TEST(ProfileLibraryFiles, FailedSaveIsReportedAndKeepsTheFiles) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", kUserLibrary);
    ASSERT_TRUE(f.load());
    f.config().setSerialPath(QString::fromStdString(f.userFile("missing/profile_config.xml")));
    EXPECT_FALSE(f.config().saveConfig());
    EXPECT_EQ(lastErrorCode(), ERR_SYSTEM_CALL);
    f.config().setCustomLibPath(QString::fromStdString(f.userFile("missing/custom.xml")));
    EXPECT_FALSE(f.config().saveConfig());
    EXPECT_EQ(lastErrorCode(), ERR_SYSTEM_CALL);
}
