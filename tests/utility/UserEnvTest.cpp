#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "ScopedEnv.h"
#include "userenv.h"

using TestSupport::ScopedEnv;

TEST(UserEnv, UserNameFromEnvironmentElsePasswordDatabase) {
    {
        ScopedEnv user("USER", "alice");
        EXPECT_EQ(getUserName(), "alice");
    }
    ScopedEnv user("USER", nullptr);
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(getUserName(), entry->pw_name);
}

TEST(UserEnv, AppDataFollowsXdgDataHome) {
    {
        ScopedEnv data("XDG_DATA_HOME", "/srv/data-home");
        EXPECT_EQ(getAppDataPath(), "/srv/data-home");
    }
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(getAppDataPath(), "/home/someone/.local/share");
}

TEST(UserEnv, SharedDataFolder) {
    {
        ScopedEnv dirs("XDG_DATA_DIRS", ":/opt/share:/usr/share");
        EXPECT_EQ(getAllUsersProfilePath(), "/opt/share");
    }
    ScopedEnv dirs("XDG_DATA_DIRS", nullptr);
    EXPECT_EQ(getAllUsersProfilePath(), "/usr/share");
}
