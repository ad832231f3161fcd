// "convert_bench --list" on discs with titles that cannot be read: each such
// title gets a line with the reason and the run ends non-zero, so that a
// script never takes a damaged disc's listing for a whole one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "TestSupport.h"

namespace {

struct Listing {
    int status = -1;
    std::string output;  // stdout and stderr
};

Listing listDisc(const std::string& disc) {
    Listing run;
    FILE* pipe = popen(("'" CONVERT_BENCH "' --list '" + disc + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ConvertBenchList, UnreadableTitlesAreNamedAndTheListingFails) {
    if (!DiscFixtures::toolsAvailable() || !BlurayFixtures::toolsAvailable()) {
        GTEST_SKIP();
    }
    TestSupport::TempDir dir;
    const std::string dvd = dir.file("dvd");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dvd));
    for (const char* file : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        ASSERT_TRUE(DiscFixtures::truncateFile(dvd + "/VIDEO_TS/" + file, 64));
    }
    struct Case {
        std::string disc;
        int status;
        std::string says;  // a line of the listing
    };
    const Case cases[] = {
        {DiscFixtures::dvdFolder(), 0, "title 1 duration 9.0"},
        {dvd, 1,
         "title 1 cannot be read: the information of title set 1 cannot be read (VTS_01_0.IFO"},
        {BlurayFixtures::discFolder(), 0, "title 1 playlist=00000.mpls duration="},
        {BlurayFixtures::missingClipDisc(), 1,
         "title 1 playlist=00000.mpls cannot be played: The title of the play list 00000.mpls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disc);
        ASSERT_FALSE(c.disc.empty());
        const Listing run = listDisc(c.disc);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
