// Start-ups that cannot go on: the reason's message, then "A fatal error has
// occured!", then exit code 100, with no settings and no profile written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ProgramRun.h"

namespace {

// One row of the table: how to break the start, and what the log must show afterwards. The reason
// is matched as a beginning and the details as a whole. Because prepare is a plain function
// pointer, its lambdas cannot capture anything and work only through the sandbox they are given.
struct FatalCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    // Prepares the sandbox (a private copy of the program); returns the
    // environment of the run.
    EnvList (*prepare)(const AppSandbox& sandbox);
    // The first box's text begins with this; "" when the fatal box is the
    // only one.
    const char* reason;
    // Detail text of the fatal box ("" when it has none).
    const char* details;
    // Text the reason's box holds further on: the file at fault and what
    // is wrong with it ("" when not looked at).
    const char* mentions = "";
};

// GoogleTest finds this through the argument's namespace and prints the case by name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.name;
}

// The path is relative to the program's folder in the sandbox, such as "profile/10001001.xml".
void removeInstalled(const AppSandbox& sandbox, const char* relative) {
    QFile::remove(sandbox.binDir() + QLatin1Char('/') + QLatin1String(relative));
}

class MainWindowFatalStart : public ::testing::TestWithParam<FatalCase> {};

}  // namespace

// Breaks the sandbox first, then runs the program once and judges it by its exit code, its log and
// the files it left. The log's line numbers stand for time: a lower index means an earlier event,
// and a negative one means the text never appeared.
TEST_P(MainWindowFatalStart, EndsWith100AndWritesNothing) {
    // Asks for a private copy of the program, since many of the cases delete or replace files
    // beside it.
    AppSandbox sandbox(true);
    const EnvList env = GetParam().prepare(sandbox);
    const ProgramRun run = runProgram(sandbox, env, -1);
    // The order of these checks matters: a run that did not finish has no exit status to judge,
    // and QProcess gives a meaningful exit code only after a normal exit. A crash therefore stops
    // the test here instead of being compared with 100.
    ASSERT_TRUE(run.finished) << run.log.toStdString();
    ASSERT_EQ(QProcess::NormalExit, run.exitStatus);
    EXPECT_EQ(100, run.exitCode) << run.log.toStdString();

    // The hook logs a box's title and text as it closes it, which lets the test follow the boxes
    // without a user.
    const QString box = QStringLiteral("test hook: closing message box: ");
    const int fatal =
        lineOf(run.log, box + QStringLiteral("title=[Sorry!] text=[A fatal error has occured!"));
    ASSERT_GE(fatal, 0) << run.log.toStdString();
    // An empty reason skips the whole block, as in NoAVManager, where the fatal box is expected
    // alone.
    if (*GetParam().reason) {
        const int reason =
            lineOf(run.log, box + QStringLiteral("title=[Tarvo Video Converter] text=[%1")
                                      .arg(QLatin1String(GetParam().reason)));
        ASSERT_GE(reason, 0) << run.log.toStdString();
        EXPECT_LT(reason, fatal);
        // The sandbox's path is known only at run time, so the table writes <bin> in its place.
        // All occurrences are replaced, which the DefaultProfileOutOfRange text needs because it
        // names the file twice.
        const QString mentions = QString::fromUtf8(GetParam().mentions)
                                     .replace(QStringLiteral("<bin>"), sandbox.binDir());
        EXPECT_TRUE(run.log.split(QLatin1Char('\n')).at(reason).contains(mentions))
            << run.log.split(QLatin1Char('\n')).at(reason).toStdString();
    }
    // The closing bracket makes the details match in full. Their line may be the fatal box's own
    // or a later one, but not an earlier one.
    if (*GetParam().details) {
        EXPECT_GE(
            lineOf(run.log, QStringLiteral("details=[%1]").arg(QLatin1String(GetParam().details))),
            fatal);
    }
    // Neither the main window nor the normal release of resources may be reached.
    EXPECT_LT(lineOf(run.log, QStringLiteral("MyMainwindow shown")), 0);
    EXPECT_LT(lineOf(run.log, QStringLiteral("Release application resource")), 0);
    // Looks for the OutputDir entry rather than for the file, so a settings file without that
    // entry still passes.
    const QString settings = AppSandbox::readText(sandbox.settingsFile());
    EXPECT_FALSE(settings.contains(QStringLiteral("OutputDir"))) << settings.toStdString();
    // A normal shut-down writes both of these, so finding either would mean that the aborted start
    // had gone through the regular exit.
    EXPECT_FALSE(QFile::exists(sandbox.perUserFolder() + QStringLiteral("/lastProfile.xml")));
    EXPECT_FALSE(QFile::exists(sandbox.perUserFolder() + QStringLiteral("/profile.cfg")));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MainWindowFatalStart,
    ::testing::Values(FatalCase{"SystemLibraryMissing",
                                [](const AppSandbox& sandbox) {
                                    // Without the library the start stops at loading it. The
                                    // damaged libraries below get further and fail at creating the
                                    // default profile, hence the different reason.
                                    removeInstalled(sandbox, "all_profile.xml");
                                    return EnvList();
                                },
                                "Load ProfileCfg failure!", ""},
                      // Damaged before its DefaultID could be read: the load
                      // goes on, and the default profile it cannot name ends
                      // the start.
                      FatalCase{"SystemLibraryDamaged",
                                [](const AppSandbox& sandbox) {
                                    // The text breaks off inside the attribute's value, before its
                                    // closing quote, so no DefaultID can be taken from it.
                                    sandbox.replaceFile(QStringLiteral("all_profile.xml"),
                                                        "<ProfileLib DefaultID=\"1000");
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/all_profile.xml\" cannot be used: it is "
                                "unreadable: "},
                      FatalCase{"SystemLibraryNotXml",
                                [](const AppSandbox& sandbox) {
                                    // A fixed formula gives the same noise in every run. The
                                    // results lie between 1 and 251, so no zero byte cuts the
                                    // content short; for i = 1 it is (7919 + 13) % 251 + 1 = 152.
                                    // As 251 is prime, all those values turn up, "<" among them,
                                    // and still no element may be read.
                                    QByteArray noise(4096, '\0');
                                    for (int i = 0; i < noise.size(); ++i) {
                                        noise[i] = static_cast<char>((i * 7919 + 13) % 251 + 1);
                                    }
                                    // Replaces the formula's 14 with a byte outside ASCII, so the
                                    // file does not even begin like text.
                                    noise[0] = '\x89';
                                    sandbox.replaceFile(QStringLiteral("all_profile.xml"), noise);
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/all_profile.xml\" cannot be used: it is "
                                "unreadable: no XML element can be read from it"},
                      FatalCase{"SystemLibraryNestedTooDeep",
                                [](const AppSandbox& sandbox) {
                                    // None of the 300000 elements is closed, so the depth grows
                                    // with each tag, far past the 256 levels named in the message.
                                    // The refusal has to come from that limit: running out of
                                    // stack instead would end the program abnormally and fail the
                                    // NormalExit check.
                                    sandbox.replaceFile(
                                        QStringLiteral("all_profile.xml"),
                                        "<ProfileLib>" + QByteArray("<Category>").repeated(300000));
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/all_profile.xml\" cannot be used: it is "
                                "unreadable: the XML elements nest more than 256 levels deep"},
                      FatalCase{"SystemLibraryEmpty",
                                [](const AppSandbox& sandbox) {
                                    // An empty file still counts as present, so the reason differs
                                    // from that of the missing library.
                                    sandbox.replaceFile(QStringLiteral("all_profile.xml"), "");
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/all_profile.xml\" cannot be used: it is empty: "
                                "it holds no profile"},
                      FatalCase{"DefaultProfileOutOfRange",
                                [](const AppSandbox& sandbox) {
                                    // Starts from the real profile and changes one value, so that
                                    // the refusal can only come from the frame rate. This relies
                                    // on the installed file containing FrameRate="0" exactly;
                                    // otherwise nothing would be replaced and the start would
                                    // succeed. The content is read in full before replaceFile is
                                    // called, so overwriting the same file does no harm.
                                    QFile installed(sandbox.binDir() +
                                                    QStringLiteral("/profile/10001001.xml"));
                                    installed.open(QIODevice::ReadOnly);
                                    sandbox.replaceFile(
                                        QStringLiteral("profile/10001001.xml"),
                                        installed.readAll().replace("FrameRate=\"0\"",
                                                                    "FrameRate=\"100000\""));
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/profile/10001001.xml\" cannot be used: Profile "
                                "file <bin>/profile/10001001.xml is refused: Video/FrameRate = "
                                "100000 is out of range (0 to 120 frames per second, or -1 for "
                                "automatic)"},
                      FatalCase{"DefaultProfileMissing",
                                [](const AppSandbox& sandbox) {
                                    // The library stays whole here, so the message has to name the
                                    // profile's own file and not all_profile.xml.
                                    removeInstalled(sandbox, "profile/10001001.xml");
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/profile/10001001.xml\" cannot be used: the file "
                                "does not exist"},
                      FatalCase{"DefaultProfileDamaged",
                                [](const AppSandbox& sandbox) {
                                    // Cut off inside the Info tag. The expected text stops after
                                    // "unreadable: ", which leaves the wording of the parse error
                                    // open.
                                    sandbox.replaceFile(QStringLiteral("profile/10001001.xml"),
                                                        "<Profile Version=\"1\"><Info");
                                    return EnvList();
                                },
                                "Can't create DefaultProfile!", "",
                                "The file \"<bin>/profile/10001001.xml\" cannot be used: Profile "
                                "file <bin>/profile/10001001.xml is unreadable: "},
                      FatalCase{"CustomFolderBlocked",
                                [](const AppSandbox& sandbox) {
                                    // A file where the folder of custom profiles belongs.
                                    QDir().mkpath(sandbox.perUserFolder());
                                    // A plain file holding the folder's name makes creating the
                                    // folder fail whatever rights the user running the test has,
                                    // which removing write permission would not ensure.
                                    QFile blocker(sandbox.perUserFolder() +
                                                  QStringLiteral("/custom"));
                                    // Opening for writing is what creates the file; it stays empty
                                    // and is closed when the lambda returns, before the program
                                    // starts.
                                    blocker.open(QIODevice::WriteOnly);
                                    return EnvList();
                                },
                                "Create '", ""},
                      FatalCase{"NoAVManager",
                                [](const AppSandbox&) {
                                    // No file is touched: the dynamic linker loads the preloaded
                                    // library ahead of the others, so its symbols take precedence
                                    // in the started program. With no reason given, the case is
                                    // recognised by the details of the fatal box.
                                    return EnvList{{"LD_PRELOAD", NULL_AVMANAGER_PRELOAD}};
                                },
                                "", "Init AVbase"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });
