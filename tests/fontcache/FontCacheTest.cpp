// UpdateFontCache of libnarvel.so, reached through dlopen as the program
// reaches it: caches written for the font folders of a configuration, the
// failures it reports, and the program's own fonts.conf.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "AVBased/fontcache.h"
#include "TarvoErrors.h"
#include "TestSupport.h"

namespace {

const char kSystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// The cache files among names (fontconfig also leaves a "CACHEDIR.TAG").
std::vector<std::string> cachesAmong(const std::vector<std::string>& names) {
    std::vector<std::string> caches;
    for (const std::string& name : names) {
        if (name.find(".cache-") != std::string::npos) {
            caches.push_back(name);
        }
    }
    return caches;
}

std::string configuration(const std::string& fonts, const std::string& cache) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<fontconfig>\n  <dir>" +
           fonts + "</dir>\n  <cachedir>" + cache + "</cachedir>\n</fontconfig>\n";
}

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = ::dlopen(NARVEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(library_ != nullptr) << ::dlerror();
        update_ =
            reinterpret_cast<UpdateFontCacheFunc>(::dlsym(library_, AVBased::FONTCACHE_FUNCTION));
        ASSERT_TRUE(update_ != nullptr);
        fonts_ = folder_.mkdir("fonts");
        ASSERT_TRUE(copyFile(kSystemFont, fonts_ + "/Sample.ttf")) << kSystemFont;
    }
    void TearDown() override {
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
    }

    TestSupport::TempDir folder_;
    std::string fonts_;
    void* library_ = nullptr;
    UpdateFontCacheFunc update_ = nullptr;
};

TEST_F(FontCacheTest, BuildsTheCacheOfEveryFontFolder) {
    const std::string cache = folder_.file("cache");
    const std::string conf = folder_.write("fonts.conf", configuration(fonts_, cache));
    ASSERT_TRUE(update_(conf.c_str())) << GetTarvoException()->GetMessage();
    EXPECT_EQ(GetTarvoException()->GetCode(), 0);
    const std::vector<std::string> caches = cachesAmong(filesIn(cache));
    ASSERT_EQ(caches.size(), 1u);

    // A valid cache is kept; a second update succeeds without a new file.
    ASSERT_TRUE(update_(conf.c_str()));
    EXPECT_EQ(cachesAmong(filesIn(cache)), caches);
}

TEST_F(FontCacheTest, ReportsWhatStopsIt) {
    EXPECT_FALSE(update_(nullptr));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);

    EXPECT_FALSE(update_(folder_.file("missing.conf").c_str()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);

    const std::string broken =
        folder_.write("broken.conf", "<fontconfig><dir>unclosed</fontconfig");
    EXPECT_FALSE(update_(broken.c_str()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_FORMAT);

    // The only cache folder cannot exist (a plain file lies in its way):
    // nothing could be written, which is a failure, not a success.
    const std::string blocker = folder_.write("blocker", "x");
    const std::string conf =
        folder_.write("nowhere.conf", configuration(fonts_, blocker + "/cache"));
    EXPECT_FALSE(update_(conf.c_str()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_SYSTEM_CALL);
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find(fonts_), std::string::npos);
}

TEST_F(FontCacheTest, TheProgramsConfigurationCachesIntoTheUsersCacheFolder) {
    // The user's own fonts (XDG data home) have no system cache, so their
    // cache is written into the user's cache folder the file names first.
    const std::string data = folder_.mkdir("data");
    const std::string userFonts = folder_.mkdir("data/fonts");
    ASSERT_TRUE(copyFile(kSystemFont, userFonts + "/Mine.ttf"));
    const std::string cacheHome = folder_.mkdir("cachehome");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    ::setenv("HOME", folder_.path().c_str(), 1);
    ASSERT_TRUE(update_(PROGRAM_FONTS_CONF)) << GetTarvoException()->GetMessage();
    const std::vector<std::string> caches = cachesAmong(filesIn(cacheHome + "/tarvo/fontconfig"));
    EXPECT_FALSE(caches.empty());
}

}  // namespace
