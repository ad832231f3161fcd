/*
 * Checks that new output names do not collide with anything on disk or with names already promised
 * to other jobs. Each case fills a fresh temporary folder, asks for a name and compares the whole
 * resulting path. A free destination comes back unchanged; a taken one gets a number before its
 * extension, counted from 0 by makePath and from 1 by uniqueIsoFileName. The long-name tests take
 * the limit from the file system and build their names from it, so the sums hold for whatever
 * limit it reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include <QString>

#include "TestSupport.h"
#include "pathnaming.h"

namespace {
QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}
}  // namespace

TEST(makePath, FreeDestinationIsReturnedByteForByte) {
    TestSupport::TempDir dir;
    // A free path is not tidied: the ".." and the double slash stay. The relative entries assume
    // that the working directory holds nothing called movie.
    const std::vector<std::string> destinations = {dir.file("movie.mp4"),
                                                   "relative/../odd//movie.mp4", "movie", ""};
    for (const std::string& destination : destinations) {
        EXPECT_EQ(makePath("movie", destination.c_str()), destination);
    }
    // Null arguments are read as empty strings.
    EXPECT_EQ(makePath(nullptr, nullptr), "");
}

TEST(makePath, TakenNamesGetTheFirstFreeNumber) {
    struct Case {
        std::vector<std::string> existing;
        std::string org;
        std::string destination;
        std::string expected;
    };
    // The first string is the plain name without number or extension. By comparing it with the
    // destination the code can see that movie(3) already carries a number, so the search goes on
    // at 4 instead of producing movie(3)(0).
    const std::vector<Case> cases = {
        {{"movie.mp4"}, "movie", "movie.mp4", "movie(0).mp4"},
        {{"movie.mp4", "movie(0).mp4"}, "movie", "movie.mp4", "movie(1).mp4"},
        {{"movie.mp4", "movie(0).mp4", "movie(1).mp4"}, "movie", "movie.mp4", "movie(2).mp4"},
        // A destination that already continues the name goes on from its number.
        {{"movie(3).mp4"}, "movie", "movie(3).mp4", "movie(4).mp4"},
        {{"movie(3).mp4", "movie(4).mp4"}, "movie", "movie(3).mp4", "movie(5).mp4"},
        // No extension: no dot is added.
        {{"DVD"}, "DVD", "DVD", "DVD(0)"},
        // Only the last suffix is the extension.
        {{"a.b.mkv"}, "a.b", "a.b.mkv", "a.b(0).mkv"},
        // A folder occupies the name as well.
        {{"BD/"}, "BD", "BD", "BD(0)"},
        {{"\xe7\x94\xb5\xe5\xbd\xb1.avi"},
         "\xe7\x94\xb5\xe5\xbd\xb1",
         "\xe7\x94\xb5\xe5\xbd\xb1.avi",
         "\xe7\x94\xb5\xe5\xbd\xb1(0).avi"},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        for (const std::string& name : c.existing) {
            // A trailing slash in the table marks a folder; it is cut off before the folder is
            // made.
            if (name.back() == '/') {
                dir.mkdir(name.substr(0, name.size() - 1));
            } else {
                dir.write(name, "x");
            }
        }
        const std::string destination = dir.file(c.destination);
        EXPECT_EQ(makePath(c.org.c_str(), destination.c_str()), dir.file(c.expected))
            << c.destination;
    }
}

TEST(makePath, DanglingLinkOccupiesTheName) {
    TestSupport::TempDir dir;
    // The link's target does not exist, so a check that follows links would call the name free and
    // the output would be written through the link.
    ASSERT_EQ(::symlink("nowhere", dir.file("clip.mp4").c_str()), 0);
    EXPECT_EQ(makePath("clip", dir.file("clip.mp4").c_str()), dir.file("clip(0).mp4"));
}

TEST(makePath, RelativeTakenDestinationBecomesAbsolute) {
    TestSupport::TempDir dir;
    dir.write("movie.mp4", "x");
    // The working directory belongs to the whole process, so it is saved here and restored before
    // the result is compared; a failed comparison then cannot disturb later tests.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const std::string result = makePath("movie", "movie.mp4");
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(result, dir.file("movie(0).mp4"));
}

// Names beyond the file system's limit (an output name of 256 bytes, a
// disc copy's long folder name) come out shortened before their extension
// on whole characters, numbered within the limit when taken.
TEST(makePath, NamesBeyondTheFileSystemsLimitAreShortened) {
    TestSupport::TempDir dir;
    // Asks the file system for its longest name in bytes. The call returns -1 when there is no
    // answer, which the next line rejects; the cases subtract up to 7 from the limit.
    const long limitValue = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limitValue, 8);
    const std::size_t limit = static_cast<std::size_t>(limitValue);
    std::string accented;
    // With a limit of 255 this stops at 252 bytes. An "x" in front and ".ts" behind make 256, one
    // too many, and the cut would fall inside the last two-byte character. That character has to
    // go whole, leaving 254 bytes.
    while (accented.size() + 2 <= limit - 3) {
        accented += "\xC3\xA9";  // é, two bytes
    }
    struct Case {
        const char* what;
        std::string existing;  // "" none
        std::string org;
        std::string destination;
        std::string expected;
    };
    const std::string a(limit, 'a');
    // With a limit of 255: 252 letters and ".mp4" make 256, so one letter goes. A taken name of
    // 251 letters and ".mp4" needs seven bytes for "(0).mp4", so 248 letters remain. The folder
    // name of 264 letters is simply cut to 255.
    const Case cases[] = {
        {"one byte too long", "", a.substr(0, limit - 3), a.substr(0, limit - 3) + ".mp4",
         a.substr(0, limit - 4) + ".mp4"},
        {"a taken name at the limit", a.substr(0, limit - 4) + ".mp4", a.substr(0, limit - 4),
         a.substr(0, limit - 4) + ".mp4", a.substr(0, limit - 7) + "(0).mp4"},
        {"a character at the cut", "", "x" + accented, "x" + accented + ".ts",
         "x" + accented.substr(0, accented.size() - 2) + ".ts"},
        {"a folder name without extension", std::string(limit, 'D'), std::string(limit, 'D'),
         std::string(limit, 'D'), std::string(limit - 3, 'D') + "(0)"},
        {"a long folder name", "", std::string(limit + 9, 'B'), std::string(limit + 9, 'B'),
         std::string(limit, 'B')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir folder;
        if (!c.existing.empty()) {
            folder.write(c.existing, "x");
        }
        const std::string result = makePath(c.org.c_str(), folder.file(c.destination).c_str());
        EXPECT_EQ(result, folder.file(c.expected));
        // Subtracting the folder's path and one slash leaves the length of the name itself, in
        // bytes.
        EXPECT_LE(result.size() - folder.path().size() - 1, limit);
    }
}

// Paths promised to jobs that have not written them yet count as taken:
// names that are free on the disk are still never given twice, also where
// the number cuts into names that differ only at their end.
TEST(makePath, PromisedPathsCountAsTaken) {
    TestSupport::TempDir dir;
    const long limitValue = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limitValue, 16);
    const std::size_t limit = static_cast<std::size_t>(limitValue);
    // Two names at the limit that differ in their last byte only.
    const std::string stem(limit - 4 - 6, 'p');
    // With a limit of 255 the stem has 245 bytes, so each name with "_Part1" or "_Part2" and
    // ".mp4" fills the limit exactly.
    const std::string one = stem + "_Part1";
    const std::string two = stem + "_Part2";
    // What is left of either name beside "(n).mp4".
    const std::string cut = two.substr(0, limit - 7);
    // Existing names are written to disk; promised ones are known to the callback alone.
    struct Case {
        const char* what;
        std::vector<std::string> existing;
        std::vector<std::string> promised;
        std::string org;
        std::string destination;
        std::string expected;
    };
    // In the last case the room for "(0).mp4" cuts both names to the same 248 bytes, ending in
    // "_Pa". The number 0 is promised for that shortened name though no such file exists, so the
    // second name must get 1.
    const Case cases[] = {
        {"a free name promised", {}, {"movie.mp4"}, "movie", "movie.mp4", "movie(0).mp4"},
        {"a number promised", {"movie.mp4"}, {"movie(0).mp4"}, "movie", "movie.mp4",
         "movie(1).mp4"},
        {"nothing promised", {"movie.mp4"}, {}, "movie", "movie.mp4", "movie(0).mp4"},
        {"another name promised", {}, {"film.mp4"}, "movie", "movie.mp4", "movie.mp4"},
        {"a cut number promised", {one + ".mp4", two + ".mp4"},
         {cut + "(0).mp4"}, two, two + ".mp4", cut + "(1).mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir folder;
        for (const std::string& name : c.existing) {
            folder.write(name, "x");
        }
        std::vector<std::string> promised;
        for (const std::string& name : c.promised) {
            // Stored as full paths, because the callback compares complete paths and not bare
            // names.
            promised.push_back(folder.file(name));
        }
        // Holds the list by reference, so the list must outlive the call that uses it.
        const auto isPromised = [&promised](const std::string& path) {
            return std::find(promised.begin(), promised.end(), path) != promised.end();
        };
        EXPECT_EQ(makePath(c.org.c_str(), folder.file(c.destination).c_str(), isPromised),
                  folder.file(c.expected));
    }
}

TEST(uniqueIsoFileName, CountsFromOneWithEitherSeparatorForm) {
    TestSupport::TempDir dir;
    const QString iso = qpath(dir.file("disc.iso"));
    // A free name is returned as it is, whatever the separator.
    EXPECT_EQ(uniqueIsoFileName(QStringLiteral("_"), iso), iso);

    dir.write("disc.iso", "x");
    EXPECT_EQ(uniqueIsoFileName(QStringLiteral("_"), iso), qpath(dir.file("disc_1.iso")));
    // A bar splits the separator: the part before it goes in front of the number and the part
    // after it behind, giving disc(1).iso. Without a bar the number simply follows, as in
    // disc_1.iso.
    EXPECT_EQ(uniqueIsoFileName(QStringLiteral("(|)"), iso), qpath(dir.file("disc(1).iso")));

    dir.write("disc_1.iso", "x");
    dir.write("disc(1).iso", "x");
    dir.write("disc(2).iso", "x");
    // Each form counts through its own names: disc_1 is taken, so 2 is next, while the bracket
    // form has 1 and 2 taken and moves on to 3.
    EXPECT_EQ(uniqueIsoFileName(QStringLiteral("_"), iso), qpath(dir.file("disc_2.iso")));
    EXPECT_EQ(uniqueIsoFileName(QStringLiteral("(|)"), iso), qpath(dir.file("disc(3).iso")));
}

TEST(uniqueIsoFileName, OnlyLowerCaseIsoIsStripped) {
    TestSupport::TempDir dir;
    dir.write("disc.ISO", "x");
    // The upper-case ending is not recognised as the extension, so it stays in the name, and the
    // number and a new .iso follow it.
    EXPECT_EQ(uniqueIsoFileName(QStringLiteral("_"), qpath(dir.file("disc.ISO"))),
              qpath(dir.file("disc.ISO_1.iso")));
}
