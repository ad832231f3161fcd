/*
 * Checks the helpers for environment variables, program and library paths, shared libraries, and
 * unique or temporary file names. Variables belong to the whole process, so a test that changes
 * one first creates an EnvRestore to put it back. The variable and module helpers report failure
 * through their return value, many of them also through the shared error object, while
 * make_unique_file_name and CreateTempName throw. File tests work on real files in temporary
 * folders, and one also places a library beside the test program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BaseException.h"
#include "TestSupport.h"
#include "TmpFile.h"
#include "sysutils_env.h"
#include "sysutils_path.h"

using namespace TarvoBased;
namespace fs = std::filesystem;

namespace {

// Puts an environment variable back as it was when the test ends.
class EnvRestore {
public:
    explicit EnvRestore(const char* name) : name_(name) {
        // Without a saved value the destructor unsets the variable, so one that did not exist
        // before the test does not come back as an empty one.
        if (const char* value = std::getenv(name)) {
            saved_ = value;
        }
    }
    ~EnvRestore() {
        if (saved_) {
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

struct EnvTest : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }

    static int errorCode() { return GetTarvoException()->GetCode(); }
    static std::string errorMessage() { return GetTarvoException()->GetMessage(); }
    // Plants a code to tell two outcomes apart: 0 afterwards means the call reset the object, 99
    // that it left it alone.
    static void markError() { GetTarvoException()->Set(99, "stale", 1, "here"); }
};

const char* const kVar = "TARVO_ENV_TEST_VARIABLE";

}  // namespace

TEST_F(EnvTest, GetReportsMissingAndEmptyVariablesAndKeepsTheOutput) {
    EnvRestore restore(kVar);
    ::unsetenv(kVar);
    std::string value = "keep";
    // The output is written only on success, so a caller may put a default there beforehand;
    // "keep" survives both failures.
    EXPECT_FALSE(get_environment_variable(kVar, &value));
    EXPECT_EQ(value, "keep");
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND);
    EXPECT_EQ(errorMessage(), std::string("get_environment_variable error, name = ") + kVar +
                                  ": Win32 error code: 2");

    ::setenv(kVar, "", 1);
    // A variable that exists but is empty also counts as a failure, told apart from a missing one
    // only by its code.
    EXPECT_FALSE(get_environment_variable(kVar, &value));
    EXPECT_EQ(value, "keep");
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);

    EXPECT_FALSE(get_environment_variable(kVar, nullptr));
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}

TEST_F(EnvTest, SetGetAndDeleteRoundTrip) {
    EnvRestore restore(kVar);
    markError();
    // The two bytes \xC3\xA4 are one UTF-8 character; the value must come back byte for byte.
    ASSERT_TRUE(set_environment_variable(kVar, "v\xC3\xA4lue"));
    EXPECT_EQ(errorCode(), 0);

    markError();
    std::string value;
    ASSERT_TRUE(get_environment_variable(kVar, &value));
    EXPECT_EQ(value, "v\xC3\xA4lue");
    EXPECT_EQ(errorCode(), 99) << "a successful read leaves the error object alone";

    markError();
    EXPECT_TRUE(delete_environment_variable(kVar));
    EXPECT_EQ(errorCode(), 0);
    EXPECT_FALSE(get_environment_variable(kVar, &value));
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND);
    // Already absent: still removed.
    EXPECT_TRUE(delete_environment_variable(kVar));
}

TEST_F(EnvTest, InvalidNamesAreReported) {
    // An equals sign separates name and value in the environment, so it can't be part of a name.
    EXPECT_FALSE(set_environment_variable("A=B", "x"));
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    EXPECT_EQ(errorMessage(), "set_environment_variable error: Win32 error code: 22");

    // The system error is the same as above, but a failed delete is reported as ERR_NOT_FOUND
    // where a failed set gives ERR_UNEXPECTED.
    EXPECT_FALSE(delete_environment_variable(""));
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND);
    EXPECT_EQ(errorMessage(), "delete_environment_variable error: Win32 error code: 22");
}

TEST_F(EnvTest, HomeFolderFromHomeElseTheUserDatabase) {
    EnvRestore restore("HOME");
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(get_home_folder(), "/home/tester");

    ::unsetenv("HOME");
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // HOME is tried first and the user database answers only when that read fails. The result is
    // good although an error stays recorded, so callers must judge by the returned path.
    EXPECT_EQ(get_home_folder(), user->pw_dir);
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND) << "the failed read of HOME stays recorded";
}

TEST_F(EnvTest, CpuCountIsTheOnlineProcessorCount) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 when it can't tell; the count then falls back to 1 and never reaches 0 or
    // below.
    EXPECT_EQ(get_cpu_count(), online > 0 ? online : 1);
}

TEST_F(EnvTest, ProgramAndModulePaths) {
    const std::string program = get_program_file_name();
    // Ties the test to the name of the test executable: renaming the build target breaks it.
    EXPECT_EQ(fs::path(program).filename(), "TarvoBased_tests");
    EXPECT_TRUE(fs::path(program).is_absolute());
    EXPECT_TRUE(file_exists(program.c_str()));

    std::string path;
    // A null module stands for the program itself, whereas a null output pointer is refused below.
    ASSERT_TRUE(get_module_path(&path, nullptr));
    EXPECT_EQ(path, program);

    EXPECT_FALSE(get_module_path(nullptr, nullptr));
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}

TEST_F(EnvTest, LoadsLibrariesAndTheirExports) {
    ModuleHandle module = load_library("libm.so.6");
    ASSERT_NE(module, nullptr);
    using Cosine = double (*)(double);
    // The export comes back untyped, so the cast must match the real signature of cos; calling
    // through a wrong type is undefined.
    auto cosine = reinterpret_cast<Cosine>(get_proc_address(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(get_proc_address(module, "no_such_export_here"), nullptr);

    std::string path;
    ASSERT_TRUE(get_module_path(&path, module));
    // The library was loaded by its bare name, yet the path is the absolute one of the file that
    // was found.
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(fs::path(path).filename(), "libm.so.6");
    EXPECT_TRUE(file_exists(path.c_str()));
    // The library may be unloaded from here on, so cosine must not be called any more.
    EXPECT_TRUE(free_library(module));

    EXPECT_EQ(load_library("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(load_library(nullptr), nullptr);
    EXPECT_EQ(get_proc_address(nullptr, "cos"), nullptr);
    EXPECT_FALSE(free_library(nullptr));
}

TEST_F(EnvTest, BareLibraryNamesAreFoundBesideTheProgram) {
    ModuleHandle math = load_library("libm.so.6");
    ASSERT_NE(math, nullptr);
    std::string mathPath;
    ASSERT_TRUE(get_module_path(&mathPath, math));

    // The process id keeps parallel runs from using the same file, and makes it unlikely that the
    // name exists in a system library folder.
    const std::string name = "libtarvo-probe-" + std::to_string(::getpid()) + ".so";
    const std::string beside = get_file_dir(get_program_file_name()) + name;
    fs::copy_file(mathPath, beside, fs::copy_options::overwrite_existing);
    ModuleHandle probe = load_library(name.c_str());
    std::string probePath;
    // Kept in a variable and asserted only after the cleanup, because a failing ASSERT returns at
    // once and would leave the copied library beside the program.
    const bool found = probe && get_module_path(&probePath, probe);
    if (probe) {
        free_library(probe);
    }
    fs::remove(beside);
    free_library(math);
    ASSERT_TRUE(found);
    EXPECT_EQ(probePath, beside);
}

TEST_F(EnvTest, AddProgramFolderToPathAddsOneExactEntry) {
    EnvRestore restore("PATH");
    std::string folder = get_file_dir(get_program_file_name());
    // get_file_dir ends its result with a separator, while the entry in PATH is expected without
    // one.
    folder.pop_back();

    ::setenv("PATH", "/usr/bin", 1);
    ASSERT_TRUE(add_program_folder_to_path());
    EXPECT_STREQ(std::getenv("PATH"), ("/usr/bin:" + folder).c_str());
    // The second call finds the entry already there and succeeds without adding it again.
    ASSERT_TRUE(add_program_folder_to_path());
    EXPECT_STREQ(std::getenv("PATH"), ("/usr/bin:" + folder).c_str());

    // A longer folder that merely starts with ours is another entry.
    ::setenv("PATH", (folder + "-other").c_str(), 1);
    ASSERT_TRUE(add_program_folder_to_path());
    EXPECT_STREQ(std::getenv("PATH"), (folder + "-other:" + folder).c_str());

    // An empty entry would mean the current folder.
    ::unsetenv("PATH");
    ASSERT_TRUE(add_program_folder_to_path());
    EXPECT_STREQ(std::getenv("PATH"), folder.c_str());
}

TEST_F(EnvTest, MakeUniqueFileNameCountsUpFromZero) {
    TestSupport::TempDir tmp;
    // The folder sub is never created, so the ".." is resolved from the text alone. A free name
    // comes back tidied but without a number.
    const std::string free = tmp.file("sub/../free.mp4");
    EXPECT_EQ(make_unique_file_name(free), tmp.file("free.mp4"));

    const std::string taken = tmp.write("a.mp4", "x");
    markError();
    // The number goes before the extension and starts at 0; with a_0 and a_1 taken as well, the
    // answer below is a_2.
    EXPECT_EQ(make_unique_file_name(taken), tmp.file("a_0.mp4"));
    EXPECT_EQ(errorCode(), 0);
    tmp.write("a_0.mp4", "x");
    tmp.write("a_1.mp4", "x");
    EXPECT_EQ(make_unique_file_name(taken), tmp.file("a_2.mp4"));

    const std::string bare = tmp.write("noext", "x");
    // Without an extension the number is simply added at the end.
    EXPECT_EQ(make_unique_file_name(bare), tmp.file("noext_0"));
}

TEST_F(EnvTest, MakeUniqueFileNameFailsWhenEveryCandidateIsTaken) {
    TestSupport::TempDir tmp;
    const std::string taken = tmp.write("v.ts", "keep");
    // Takes v_0 to v_39998, which leaves v_39999 as the last number tried. Once that is taken too,
    // the call must throw and not hand back a name whose file would be overwritten.
    for (int n = 0; n < 39999; ++n) {
        const std::string name = tmp.file("v_" + std::to_string(n) + ".ts");
        const int fd = ::creat(name.c_str(), 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    EXPECT_EQ(make_unique_file_name(taken), tmp.file("v_39999.ts"));

    tmp.write("v_39999.ts", "keep");
    try {
        const std::string answer = make_unique_file_name(taken);
        FAIL() << "answered the taken name " << answer;
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
    }
}

TEST_F(EnvTest, CreateTempNameReservesTheName) {
    TestSupport::TempDir tmp;
    const std::string first = CTmpFile::CreateTempName(tmp.path(), ".seix");
    const std::string second = CTmpFile::CreateTempName(tmp.path(), ".seix");
    // The first name is already held by a file on disk when the second is made, so the two can't
    // be the same.
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind(tmp.path() + "/", 0), 0u) << name;
        // The given extension is added after ".tmp" and does not replace it; ".tmp.seix" is 9
        // characters long.
        EXPECT_EQ(name.substr(name.size() - 9), ".tmp.seix");
        struct stat info;
        ASSERT_EQ(::lstat(name.c_str(), &info), 0) << "the name is held by an empty file";
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
    }
    const std::string plain = CTmpFile::CreateTempName(tmp.path(), "");
    EXPECT_EQ(get_file_ext(plain), ".tmp");
    EXPECT_TRUE(file_exists(plain.c_str()));

    try {
        CTmpFile::CreateTempName(tmp.file("missing"), ".seix");
        FAIL() << "no name can be made in a missing folder";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_STREQ(e.GetMessage(), "Unexpected error");
    }
}

TEST_F(EnvTest, TmpFileUsesTheTemporaryFolderAndDeletesOnlyWhenAsked) {
    TestSupport::TempDir tmp;
    EnvRestore restore("TMPDIR");
    ::setenv("TMPDIR", tmp.path().c_str(), 1);

    std::string kept;
    {
        // The block ends the object's life, so the check after it sees what the destructor left on
        // disk.
        CTmpFile file(".seix");
        kept = file.GetFileName();
        EXPECT_EQ(get_file_dir(kept), tmp.path() + "/");
        EXPECT_EQ(get_file_ext(kept), ".seix");
    }
    EXPECT_TRUE(file_exists(kept.c_str())) << "auto delete is off by default";

    std::string removed;
    {
        CTmpFile file(".seix");
        file.SetAutoDelete(true);
        removed = file.GetFileName();
        // Writes into the named file, so the deletion is shown to cover a file with content too.
        // Only the last part of the path is passed because write takes names relative to the
        // folder.
        tmp.write(fs::path(removed).filename(), "timeline");
    }
    EXPECT_FALSE(file_exists(removed.c_str()));
}

TEST_F(EnvTest, TmpFileWithAFolderOrAGivenName) {
    TestSupport::TempDir tmp;
    const std::string folder = tmp.mkdir("out");
    {
        CTmpFile probe(folder, "tmp");
        EXPECT_EQ(get_file_dir(probe.GetFileName()), folder + "/");
        // The extension is appended exactly as given, with no dot added: ".tmp" and "tmp" make
        // ".tmptmp".
        EXPECT_EQ(get_file_ext(probe.GetFileName()), ".tmptmp");
    }

    // A second, untouched folder, so that the emptiness check below sees only what the named file
    // leaves there.
    TestSupport::TempDir temporary;
    EnvRestore restore("TMPDIR");
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    // Here the first argument is the extension and the second the base name, unlike the folder and
    // extension above. The resulting name is not reserved on disk, so two objects given the same
    // name would share one path.
    CTmpFile named(".seix", "title1");
    EXPECT_EQ(named.GetFileName(), temporary.path() + "/title1.seix");
    EXPECT_TRUE(fs::is_empty(temporary.path())) << "the made name is given back";
}
