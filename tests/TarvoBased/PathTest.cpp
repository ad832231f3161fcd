/*
 * Checks the path helpers, some against real entries in a temporary folder and others against
 * tables of text. Failures arrive in two ways: get_file_size and get_file_name return an ordinary
 * value and leave a code and message in the shared error object, while expand_file_name and
 * get_file_dir throw on an empty path. Because that object is shared, tests that expect code 0
 * check it before they provoke a failure. Throughout, only '/' separates folders; a backslash is
 * an ordinary character of a name.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "BaseException.h"
#include "TestSupport.h"
#include "sysutils_path.h"

using namespace TarvoBased;

namespace {

// The release before a test drops what earlier code recorded, and the one after it keeps this
// test's last error from reaching the next.
struct PathTest : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }

    static int errorCode() { return GetTarvoException()->GetCode(); }
    static std::string errorMessage() { return GetTarvoException()->GetMessage(); }

    TestSupport::TempDir tmp;
};

// Answers an empty string when getcwd fails, which includes a path too long for the buffer.
std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace

TEST_F(PathTest, FileExistsAnswersForEveryKindOfEntry) {
    EXPECT_FALSE(file_exists(nullptr));
    EXPECT_FALSE(file_exists(""));
    EXPECT_FALSE(file_exists(tmp.file("missing").c_str()));
    EXPECT_TRUE(file_exists(tmp.write("a.txt", "x").c_str()));
    EXPECT_TRUE(file_exists(tmp.mkdir("folder").c_str()));
    // A dangling link still occupies its name.
    const std::string link = tmp.file("dangling");
    // The target is never made, so a check that followed the link would answer false.
    ASSERT_EQ(::symlink(tmp.file("nowhere").c_str(), link.c_str()), 0);
    EXPECT_TRUE(file_exists(link.c_str()));
}

TEST_F(PathTest, DirectoryExistsOnlyForFolders) {
    const std::string folder = tmp.mkdir("out");
    const std::string file = tmp.write("plain.txt", "x");
    const std::string link = tmp.file("link");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);

    EXPECT_TRUE(directory_exists(folder.c_str()));
    EXPECT_TRUE(directory_exists((folder + "/").c_str()));
    // Here a link is followed to its folder, unlike in file_exists, which counts the link itself.
    EXPECT_TRUE(directory_exists(link.c_str()));
    EXPECT_FALSE(directory_exists(file.c_str()));
    EXPECT_FALSE(directory_exists((file + "/").c_str()));
    EXPECT_FALSE(directory_exists(tmp.file("missing").c_str()));
    EXPECT_FALSE(directory_exists(nullptr));
    EXPECT_FALSE(directory_exists(""));
}

TEST_F(PathTest, GetFileSizeReportsMissingFiles) {
    EXPECT_EQ(get_file_size(tmp.write("ten.bin", "0123456789")), 10u);

    EXPECT_EQ(get_file_size(tmp.write("empty.bin", "")), 0u);
    // The size 0 is the same for an empty and a missing file; only the error code tells them
    // apart.
    EXPECT_EQ(errorCode(), 0);

    const std::string missing = tmp.file("missing.bin");
    EXPECT_EQ(get_file_size(missing), 0u);
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    EXPECT_EQ(errorMessage(), "get file=" + missing + " size failed");
}

TEST_F(PathTest, GetFileSizeMessageIsCutTo255Bytes) {
    // The folder of n's is never made, so the file is missing. "get file=" and the two long names
    // alone pass 255 bytes, so the closing " size failed" is cut off entirely.
    const std::string missing = tmp.file(std::string(240, 'n') + "/" + std::string(100, 'm'));
    EXPECT_EQ(get_file_size(missing), 0u);
    EXPECT_EQ(errorMessage(), ("get file=" + missing).substr(0, 255));
}

TEST_F(PathTest, ExpandFileNameFoldsDotsAgainstTheCurrentFolder) {
    const std::string cwd = currentFolder();
    ASSERT_FALSE(cwd.empty());
    struct Case {
        std::string in, out;
    };
    // The test makes none of these paths, so folding works on the text alone. In "/x/./y/../z" the
    // "." drops out and ".." takes y with it. A final separator is kept, but "/x/y/.." ends
    // without one, and ".." at the root stays at the root.
    const Case cases[] = {
        {"/x/./y/../z", "/x/z"},
        {"/x//y/", "/x/y/"},
        {"/..", "/"},
        {"/", "/"},
        {"/x/y/..", "/x"},
        {"a/b.mp4", cwd + "/a/b.mp4"},
        {"./a/", cwd + "/a/"},
        {"a\\b", cwd + "/a\\b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand_file_name(c.in), c.out) << c.in;
    }
    try {
        expand_file_name("");
        FAIL() << "an empty path has no full form";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_STREQ(e.GetMessage(), "Can't expand path");
    }
}

TEST_F(PathTest, GetFileDirKeepsTheFinalSeparator) {
    EXPECT_EQ(get_file_dir("/out/a.mp4"), "/out/");
    // A path that ends in a separator is all folder; get_file_name answers an empty name for the
    // same input.
    EXPECT_EQ(get_file_dir("/out/"), "/out/");
    EXPECT_EQ(get_file_dir("/a.mp4"), "/");
    EXPECT_EQ(get_file_dir("a.mp4"), currentFolder() + "/");
    try {
        get_file_dir("");
        FAIL() << "an empty path has no folder";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_STREQ(e.GetMessage(), "Can't detect file name length");
    }
}

TEST_F(PathTest, GetFileNameIsTheLastPiece) {
    EXPECT_EQ(get_file_name("/out/a.mp4"), "a.mp4");
    EXPECT_EQ(get_file_name("/out/sub/../b"), "b");
    EXPECT_EQ(get_file_name("a\\b.mp4"), "a\\b.mp4");
    // An empty name is a proper answer here and records nothing. The empty path below returns the
    // same text, but with an error.
    EXPECT_EQ(get_file_name("/out/"), "");
    EXPECT_EQ(errorCode(), 0);

    EXPECT_EQ(get_file_name(""), "");
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    EXPECT_EQ(errorMessage(), "Can't detect file name length, file name = ");
}

TEST_F(PathTest, GetFileExtLooksAfterTheLastSeparatorOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The extension starts at the last dot after the last '/', so the dot in "/d.x/file" belongs
    // to the folder. A leading dot counts, which makes all of ".hidden" an extension, and
    // "dir.d\\file" is one single name.
    const Case cases[] = {
        {"a.tar.gz", ".gz"},         {"/d.x/file", ""}, {"name", ""},
        {".hidden", ".hidden"},      {"/v/name.", "."}, {"a\\b.c", ".c"},
        {"dir.d\\file", ".d\\file"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_file_ext(c.in), c.out) << c.in;
    }
}

TEST_F(PathTest, NameMaxIsTheFolderFileSystemsLimit) {
    const long limit = ::pathconf(tmp.path().c_str(), _PC_NAME_MAX);
    // Stops the test on -1, which pathconf answers for a failure or no limit and which would turn
    // into a huge size_t below.
    ASSERT_GT(limit, 0);
    EXPECT_EQ(name_max(tmp.path()), static_cast<size_t>(limit));
    // A folder not made yet does not say: the usual limit.
    EXPECT_EQ(name_max(tmp.file("not/yet")), 255u);
}

TEST_F(PathTest, NamesAreCutOnWholeUtf8CharactersKeepingTheExtension) {
    const std::string e = "\xC3\xA9";        // é, two bytes
    const std::string han = "\xE7\x94\xB5";  // 电, three bytes
    struct Case {
        std::string name;
        size_t bytes;
        std::string cut;     // cut_utf8
        std::string fitted;  // fit_file_name
    };
    // fit_file_name sets the extension's bytes aside and cuts the rest. For limit 9, ".mkv" leaves
    // 5 bytes: "ab" and one é take 4, and half of the next é is dropped, so the result has 8. When
    // no character fits before the extension, the plain cut is used instead, which can even be
    // empty, as for limit 1.
    const Case cases[] = {
        {"movie.mp4", 9, "movie.mp4", "movie.mp4"},
        {"movie.mp4", 8, "movie.mp", "movi.mp4"},
        {"ab" + e + e + ".mkv", 8, "ab" + e + e + ".m", "ab" + e + ".mkv"},
        {"ab" + e + e + ".mkv", 9, "ab" + e + e + ".mk", "ab" + e + ".mkv"},
        {han + han + ".ts", 8, han + han + ".t", han + ".ts"},
        {han + han + ".ts", 7, han + han + ".", han + ".ts"},
        {han + han + ".ts", 5, han, han},  // no character fits before ".ts"
        {"DiscName", 4, "Disc", "Disc"},   // no extension
        {"a.b.mkv", 6, "a.b.mk", "a..mkv"},
        {".hidden", 3, ".hi", ".hi"},
        {e + ".x", 1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cut_utf8(c.name, c.bytes), c.cut) << c.name << " " << c.bytes;
        EXPECT_EQ(fit_file_name(c.name, c.bytes), c.fitted) << c.name << " " << c.bytes;
    }
}

TEST_F(PathTest, ChangeFileExtReplacesOrAppends) {
    struct Case {
        const char* path;
        const char* ext;
        const char* out;
    };
    // The new extension brings its own dot, so "/a/name." doesn't end up with two, and an empty
    // one just removes the old. A dot in a folder's name is left alone, and ".mp4" is appended.
    const Case cases[] = {
        {"/a/b.avi", ".mp4", "/a/b.mp4"}, {"/a.d/b", ".mp4", "/a.d/b.mp4"},
        {"/a/b.avi", "", "/a/b"},         {"b.tar.gz", ".zip", "b.tar.zip"},
        {"/a/name.", ".x", "/a/name.x"},  {"", ".x", ".x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(change_file_ext(c.path, c.ext), c.out) << c.path << " " << c.ext;
    }
}

TEST_F(PathTest, AppendPathDelimiterAndAppendPath) {
    EXPECT_EQ(append_path_delimiter("/out/"), "/out/");
    EXPECT_EQ(append_path_delimiter("/out"), "/out/");
    // An empty path turns into the root, not the current folder.
    EXPECT_EQ(append_path_delimiter(""), "/");
    EXPECT_EQ(append_path_delimiter("C:\\out"), "C:\\out/");

    std::string path = "/a";
    // append_path changes its argument and returns a reference to it, so the next call goes on
    // from "/a/b". The last argument asks for a closing separator.
    std::string& same = append_path(path, "b", false);
    EXPECT_EQ(&same, &path);
    EXPECT_EQ(path, "/a/b");
    EXPECT_EQ(append_path(path, "c", true), "/a/b/c/");
    std::string slashed = "/a/";
    EXPECT_EQ(append_path(slashed, "b", true), "/a/b/");
}

TEST_F(PathTest, FormatExceptionTextUsesTheSourceFileName) {
    const CBaseException error(7, "boom", 42, "../../dependency/TarvoBased/sysutils.cpp");
    EXPECT_EQ(format_exception_text(&error, "%s(%d): %s"), "sysutils.cpp(42): boom");
    // The format receives file name, line and message in this fixed order, so its placeholders
    // must be %s, %d, %s.
    EXPECT_EQ(format_exception_text(&error, "[%s:%d] %s!"), "[sysutils.cpp:42] boom!");
    EXPECT_EQ(format_exception_text(nullptr, "%s(%d): %s"), "");
    EXPECT_EQ(format_exception_text(&error, nullptr), "");
}
