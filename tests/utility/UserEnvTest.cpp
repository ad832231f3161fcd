#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "userenv.h"

namespace {

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = old ? old : "";
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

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
