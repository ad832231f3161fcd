// Whole-disc copies: every file of the disc reproduced byte for byte, an
// image copied as it is, and nothing left behind when a copy cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "BlurayFixtures.h"
#include "DiscCopy.h"
#include "EngineError.h"
#include "TarvoErrors.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace fx = BlurayFixtures;

// Every folder and file below root, as its path below root and its
// content ("/" for a folder).
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files[fs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "/" : TestSupport::readFile(entry.path().string());
    }
    return files;
}

class DiscCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
    }
    TestSupport::TempDir out_;
};

TEST_F(DiscCopyTest, AFolderDiscIsReproducedFileByFile) {
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    int64_t lastDone = -1, total = 0;
    enginecommon::CopyControl control;
    control.progress = [&](int64_t done, int64_t all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        total = all;
    };
    // The BDMV folder itself names the disc as well as the folder above it.
    const std::vector<std::string> written =
        enginebluray::copyDisc(disc + "/BDMV", out_.file("copy"), control);
    const auto source = filesBelow(disc);
    const auto copy = filesBelow(out_.file("copy"));
    EXPECT_EQ(copy, source);
    long sourceFiles = 0;
    for (const auto& [name, content] : source) {
        sourceFiles += content == "/" ? 0 : 1;
    }
    EXPECT_EQ(static_cast<long>(written.size()), sourceFiles);
    EXPECT_EQ(copy.count("BDMV/JAR"), 1u) << "empty folders too";
    EXPECT_EQ(lastDone, total);
    EXPECT_TRUE(fs::is_directory(out_.file("copy/CERTIFICATE")));
}

TEST_F(DiscCopyTest, AnImageIsCopiedAsItIs) {
    const std::string image = fx::discImage();
    ASSERT_FALSE(image.empty());
    const std::vector<std::string> written =
        enginebluray::copyDisc(image, out_.file("copy"), enginecommon::CopyControl());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], out_.file("copy/disc.iso"));
    EXPECT_EQ(TestSupport::readFile(written[0]), TestSupport::readFile(image));
}

TEST_F(DiscCopyTest, CopiesThatCannotBeMadeLeaveNothing) {
    const std::string disc = fx::discFolder();
    out_.mkdir("taken");
    enginecommon::CopyControl stop;
    stop.stopped = [] { return true; };
    // A clip's copy changed after it was written, before it is read back.
    enginecommon::CopyControl damage;
    int damaged = 0;
    damage.written = [&](const std::string& path) {
        if (fs::path(path).filename() == "00002.m2ts") {
            damaged += TestSupport::flipMiddleByte(path) ? 1 : 0;
        }
    };
    struct Case {
        std::string source, destination;
        enginecommon::CopyControl control;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {disc, out_.file("taken"), {}, ERR_DUPLICATED, "exists already"},
        {fx::encryptedDisc("AACS"), out_.file("aacs"), {}, ERR_BAD_STATE, ""},
        {disc, out_.file("stopped"), stop, ERR_BAD_STATE, "stopped"},
        {out_.file("nothing"), out_.file("none"), {}, ERR_NOT_FOUND, ""},
        {disc, out_.file("damaged"), damage, ERR_BAD_FORMAT, "00002.m2ts\" differs from its source"},
    };
    for (const Case& c : cases) {
        try {
            enginebluray::copyDisc(c.source, c.destination, c.control);
            ADD_FAILURE() << c.destination << " copied";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code) << c.destination << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(damaged, 1);
    // Only the folder that was there before.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out_.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"taken"});
}

}  // namespace
