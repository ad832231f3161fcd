// A profile save killed half way (a single-profile file, the user's profile
// library): what it wrote beside the file is noted as its own work, so the
// next save into that folder removes it; the file saved stays whole.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BlockedPath.h"
#include "ChildProcess.h"
#include "LibraryFixture.h"
#include "ProfileTestKit.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

using namespace ProfileTestKit;
using TestSupport::namesIn;

namespace {

// Runs save in a child process that is killed once the save's file is made
// and the save looks at its target (every call on target waits there);
// then saves again in this process. The killed save's file goes with the
// second save, and target holds what that one wrote.
void expectKilledSaveSweptByTheNext(const std::string& target, const std::function<bool()>& save) {
    const std::string folder = target.substr(0, target.rfind('/'));
    const std::vector<std::string> before = namesIn(folder);
    const std::string original = TestSupport::readFile(target);
    TestSupport::TempDir logs;
    const std::string log = logs.file("blocked.log");
    {
        TestSupport::ChildProcess killed([&] {
            tarvo_test_block_path(target.c_str(), log.c_str());
            return save() ? 0 : 1;
        });
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return !TestSupport::readFile(log).empty(); }, 30000))
            << "the save never looked at its target";
        ::kill(killed.pid(), SIGKILL);
        ASSERT_TRUE(killed.wait(30000));
    }
    std::vector<std::string> left;
    for (const std::string& name : namesIn(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            left.push_back(name);
        }
    }
    ASSERT_EQ(left.size(), 1u) << "the killed save's file";
    EXPECT_EQ(TestSupport::readFile(target), original);

    ASSERT_TRUE(save()) << lastErrorMessage();
    const std::vector<std::string> after = namesIn(folder);
    EXPECT_EQ(std::find(after.begin(), after.end(), left.front()), after.end()) << left.front();
    EXPECT_NE(TestSupport::readFile(target), original);
}

}  // namespace

TEST(ProfileSaveKilled, AProfileFilesSaveIsSweptByTheNext) {
    TestSupport::PrivateRunHome home;
    TestSupport::TempDir dir;
    const std::string path = dir.write("p.xml", profileXml(5, "Old"));
    ProfilePtr p = loadProfile(path);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->GetInfo()->SetName("New"));
    expectKilledSaveSweptByTheNext(path, [&] { return p->Save(path.c_str()); });
}

TEST(ProfileSaveKilled, TheLibrarysSaveIsSweptByTheNext) {
    TestSupport::PrivateRunHome home;
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    f.writeUser("custom.xml", R"(<ProfileLib>
  <Category ID="10000" Name="Custom">
    <ProfileLnk ID="10005" BaseID="10001001" Name="My MP4" Comment="smaller"/>
  </Category>
</ProfileLib>)");
    ASSERT_TRUE(f.load());
    f.link(10001002)->flags |= pfSkip;
    expectKilledSaveSweptByTheNext(f.userFile("custom.xml"),
                                   [&] { return f.config().saveConfig(); });
}
