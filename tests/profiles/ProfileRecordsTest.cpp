// Profile records and IDs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseException.h"
#include "LibraryFixture.h"
#include "NullProfile.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"
#include "profile_data.h"

namespace {

// A profile whose information object cannot be reached.
class BrokenProfile : public TestSupport::NullProfile {
public:
    // Chooses what GetInfo throws: a std::runtime_error with a text, or the int 42, which no
    // handler for std::exception catches.
    bool standardFailure = true;
    AVBased::IProfileInfo* GetInfo() override {
        if (standardFailure) {
            throw std::runtime_error("info is gone");
        }
        throw 42;
    }
};

// Returns the code of the CBaseException that call throws, or 0 if it throws nothing, in which
// case message stays as it was. Other exception types are not caught and fail the test, so a
// returned code proves that the failure was converted.
int thrownCode(const std::function<void()>& call, std::string* message = nullptr) {
    try {
        call();
    } catch (const CBaseException& e) {
        if (message) {
            *message = e.GetMessage();
        }
        return e.GetCode();
    }
    return 0;
}

}  // namespace

// Both ends of each range belong to it: 10000 to 19999 is custom, 20000 to 29999 is recent. The
// long ID 10001001 shows that the value counts and not its leading digits.
TEST(ProfileRecords, IdRanges) {
    struct Case {
        int id;
        bool custom, recent;
    };
    const std::vector<Case> cases = {
        {9999, false, false},  {10000, true, false}, {19999, true, false},
        {20000, false, true},  {29999, false, true}, {30000, false, false},
        {90000, false, false}, {-5, false, false},   {10001001, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isCustomID(c.id), c.custom) << c.id;
        EXPECT_EQ(isRecentID(c.id), c.recent) << c.id;
    }
}

// A recent profile is listed under its base: 20001 with base 10001002 gives 10001002, and 20002
// without a base gives 0. A custom profile such as 10005 keeps its own ID although it has a base.
TEST(ProfileRecords, ProfileIdOfEachKind) {
    TestSupport::TempDir dir;
    struct Case {
        int id, baseId, listedUnder;
        bool custom, recent;
    };
    const std::vector<Case> cases = {{10001001, 0, 10001001, false, false},
                                     {10005, 10001001, 10005, true, false},
                                     {20001, 10001002, 10001002, false, true},
                                     {20002, 0, 0, false, true}};
    for (const Case& c : cases) {
        ProfileTestKit::ProfilePtr p = ProfileTestKit::loadProfile(
            dir.write("p.xml", ProfileTestKit::profileXml(c.id, "p", c.baseId)));
        ASSERT_TRUE(p);
        EXPECT_EQ(profileID(p.get()), c.listedUnder) << c.id;
        EXPECT_EQ(isCustomProfile(p.get()), c.custom) << c.id;
        EXPECT_EQ(isRecentProfile(p.get()), c.recent) << c.id;
    }
}

TEST(ProfileRecords, FailuresBecomeBaseExceptions) {
    std::string message;
    EXPECT_EQ(thrownCode([] { profileID(nullptr); }, &message), ERR_BAD_POINTER);
    EXPECT_EQ(message, "Bad pointer");
    EXPECT_EQ(thrownCode([] { isCustomProfile(nullptr); }), ERR_BAD_POINTER);
    EXPECT_EQ(thrownCode([] { isRecentProfile(nullptr); }), ERR_BAD_POINTER);
    BrokenProfile broken;
    // A standard exception passes its own text on, whereas the int thrown further down has none
    // and gets a general message.
    EXPECT_EQ(thrownCode([&] { profileID(&broken); }, &message), ERR_STD_EXCEPTION);
    EXPECT_EQ(message, "info is gone");
    broken.standardFailure = false;
    EXPECT_EQ(thrownCode([&] { isCustomProfile(&broken); }, &message), ERR_UNEXPECTED);
    EXPECT_EQ(message, "Unexpected error");
}

// Callers keep raw pointers to records, so adding others must not move them. Records held by value
// in a growing array could be moved by the forty additions below, leaving mp4 and video dangling.
TEST(ProfileRecords, RecordsKeepTheirAddresses) {
    LibraryFixture f;
    f.writeApp("all_profile.xml", LibraryFixture::standardSystemLibrary());
    ASSERT_TRUE(f.load());
    LnkData* mp4 = f.link(10001001);
    CatData* video = f.category(101);
    TestSupport::TempDir dir;
    for (int i = 0; i < 40; ++i) {
        // The IDs cycle through 10001002, 10001003 and 10001004 while the name differs each time,
        // so i = 4 gives 10001003 with "base 4".
        ProfileTestKit::ProfilePtr p = ProfileTestKit::loadProfile(dir.write(
            "p.xml", ProfileTestKit::profileXml(10001002 + (i % 3), "base " + std::to_string(i))));
        f.manager().addRecentProfile(p.get());
    }
    EXPECT_EQ(f.link(10001001), mp4);
    EXPECT_EQ(f.category(101), video);
    EXPECT_EQ(mp4->category, video);
    EXPECT_EQ(mp4->Name.toStdString(), "MP4 Video");
}
