// The main window's profile set-up seen from outside: the files its
// shut-down writes ("profile.cfg", "lastProfile.xml"), the profile the next
// start makes current, and the fallbacks to the library's default.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "ProgramRun.h"

namespace {

const QString kDefaultID = QStringLiteral("10001001");
const QString kMp3ID = QStringLiteral("10001101");

// The ID the run's profile set-up made current.
QString currentProfileID(const QString& log) {
    static const QRegularExpression line(QStringLiteral(": current profile (\\d+) "));
    return line.match(log).captured(1);
}

QString savedProfileID(const QString& file) {
    static const QRegularExpression info(QStringLiteral("<Info ID=\"(\\d+)\""));
    return info.match(AppSandbox::readText(file)).captured(1);
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray installedProfile(const AppSandbox& sandbox, const QString& id) {
    QFile file(sandbox.binDir() + QStringLiteral("/profile/%1.xml").arg(id));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(MainWindowProfiles, QuittingWritesTheFilesAndTheNextStartUsesThem) {
    AppSandbox sandbox;
    const QString home = sandbox.perUserFolder();
    const QString last = home + QStringLiteral("/lastProfile.xml");
    const QString view = home + QStringLiteral("/profile.cfg");

    // First start: the library's default, both files written at exit.
    ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    EXPECT_EQ(kDefaultID, currentProfileID(run.log));
    EXPECT_TRUE(QDir(home + QStringLiteral("/custom")).exists());
    EXPECT_EQ(kDefaultID, savedProfileID(last));
    EXPECT_TRUE(AppSandbox::readText(view).contains(QStringLiteral("<ProfileList ViewMode=\"1\"")))
        << AppSandbox::readText(view).toStdString();

    // Another profile saved last time, another view: both come back and are
    // written again.
    const QByteArray mp3 = installedProfile(sandbox, kMp3ID);
    ASSERT_FALSE(mp3.isEmpty());
    writeFile(last, mp3);
    writeFile(view, "<ProfileCfg><ProfileList ViewMode=\"0\" ShowMode=\"1\"/></ProfileCfg>\n");
    run = runProgram(sandbox);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    EXPECT_GE(lineOf(run.log, QStringLiteral("LastProfile load successfully.")), 0);
    EXPECT_EQ(kMp3ID, currentProfileID(run.log));
    EXPECT_EQ(kMp3ID, savedProfileID(last));
    const QString written = AppSandbox::readText(view);
    EXPECT_TRUE(written.contains(QStringLiteral("ViewMode=\"0\""))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("ShowMode=\"1\""))) << written.toStdString();

    run = runProgram(sandbox);
    ASSERT_EQ(0, run.exitCode);
    EXPECT_EQ(kMp3ID, currentProfileID(run.log));
}

struct LastProfileCase {
    const char* name;
    // Builds the "lastProfile.xml" content from an installed profile.
    QByteArray (*content)(const QByteArray& installed);
};

void PrintTo(const LastProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowLastProfile : public ::testing::TestWithParam<LastProfileCase> {};

// The installed MP3 profile with a video part of the given values.
QByteArray withVideo(const QByteArray& installed, const char* values) {
    QByteArray changed = installed;
    const int audio = changed.indexOf("<Audio ");
    return changed.insert(changed.indexOf('\n', audio) + 1,
                          QByteArray("    <Video Codec=\"h264\" FourCC=\"\" ") + values + " />\n");
}

TEST_P(MainWindowLastProfile, FallsBackToTheDefault) {
    AppSandbox sandbox;
    const QString last = sandbox.perUserFolder() + QStringLiteral("/lastProfile.xml");
    writeFile(last, GetParam().content(installedProfile(sandbox, kMp3ID)));
    const ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    EXPECT_EQ(kDefaultID, currentProfileID(run.log)) << run.log.toStdString();
    EXPECT_EQ(kDefaultID, savedProfileID(last));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MainWindowLastProfile,
    ::testing::Values(
        // A custom profile deleted from the library since the last run.
        LastProfileCase{"NoLongerInTheLibrary",
                        [](const QByteArray& installed) {
                            QByteArray custom = installed;
                            return custom.replace("ID=\"10001101\" BaseID=\"0\"",
                                                  "ID=\"10077\" BaseID=\"10001101\"");
                        }},
        LastProfileCase{
            "Unreadable",
            [](const QByteArray&) { return QByteArray("<Profile Version=\"1\"><Info"); }},
        LastProfileCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
        // Values no profile may hold: a conversion would never end, hand raw
        // values to its filters, or write outside its output folder.
        LastProfileCase{"FrameRateOutOfRange",
                        [](const QByteArray& installed) {
                            return withVideo(installed,
                                             "Width=\"0\" Height=\"0\" "
                                             "FrameRate=\"100000\" Bitrate=\"-1\"");
                        }},
        LastProfileCase{"SizeOutOfRange",
                        [](const QByteArray& installed) {
                            return withVideo(installed,
                                             "Width=\"100000\" Height=\"100000\" "
                                             "FrameRate=\"0\" Bitrate=\"-1\"");
                        }},
        LastProfileCase{"ExtensionWithAPath",
                        [](const QByteArray& installed) {
                            QByteArray changed = installed;
                            return changed.replace("Extension=\".mp3\"",
                                                   "Extension=\"/../../x.mp3\"");
                        }},
        LastProfileCase{"NestedTooDeep",
                        [](const QByteArray&) {
                            return "<Profile Version=\"1\">" +
                                   QByteArray("<Info>").repeated(500000);
                        }}),
    [](const ::testing::TestParamInfo<LastProfileCase>& info) {
        return std::string(info.param.name);
    });

// User files nested half a million levels deep once ended every start in
// TinyXML's recursion: they are kept aside and the program starts.
TEST(MainWindowProfiles, DeeplyNestedUserFilesAreKeptAsideAndTheStartGoesOn) {
    AppSandbox sandbox;
    const QString home = sandbox.perUserFolder();
    const QByteArray custom = "<ProfileLib>" + QByteArray("<Category>").repeated(500000);
    const QByteArray view = "<ProfileCfg>" + QByteArray("<ProfileList>").repeated(500000);
    writeFile(home + QStringLiteral("/custom.xml"), custom);
    writeFile(home + QStringLiteral("/profile.cfg"), view);

    const ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(QProcess::NormalExit, run.exitStatus);
    EXPECT_EQ(0, run.exitCode) << run.log.toStdString();
    EXPECT_EQ(kDefaultID, currentProfileID(run.log));
    EXPECT_EQ(custom, AppSandbox::readText(home + QStringLiteral("/custom.xml.bak")).toUtf8());
    EXPECT_EQ(view, AppSandbox::readText(home + QStringLiteral("/profile.cfg.bak")).toUtf8());
    EXPECT_TRUE(AppSandbox::readText(home + QStringLiteral("/custom.xml"))
                    .contains(QStringLiteral("<ProfileLib")));
}

namespace {

// Starts the program on a damaged installed library: the user is told which
// file is damaged and why, in a clause that reads cleanly (place names where
// the damage is; offered what was read), and the window starts with the
// library's default profile, the one its DefaultID names.
void startsAfterTheDamageBox(const AppSandbox& sandbox, const QString& place,
                             const QString& offered) {
    const ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0, run.exitCode) << run.log.toStdString();
    const int box = lineOf(
        run.log, QStringLiteral("test hook: closing message box: title=[Tarvo Video Converter] "
                                "text=[The profile library \"%1/all_profile.xml\" is damaged: ")
                     .arg(sandbox.binDir()));
    ASSERT_GE(box, 0) << run.log.toStdString();
    const QString text = run.log.split(QLatin1Char('\n')).at(box);
    EXPECT_TRUE(text.contains(place)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(".<br>") + offered)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(". at line"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("..<br>"))) << text.toStdString();
    EXPECT_GT(lineOf(run.log, QStringLiteral("MyMainwindow shown")), box);
    EXPECT_LT(lineOf(run.log, QStringLiteral("A fatal error has occured!")), 0);
    EXPECT_EQ(kDefaultID, currentProfileID(run.log));
    EXPECT_EQ(kDefaultID,
              savedProfileID(sandbox.perUserFolder() + QStringLiteral("/lastProfile.xml")));
}

}  // namespace

// An installed library cut short after its first profiles: the window
// starts with those profiles.
TEST(MainWindowProfiles, ALibraryCutShortStartsWithTheProfilesReadBeforeTheDamage) {
    AppSandbox sandbox(true);
    QFile installed(sandbox.binDir() + QStringLiteral("/all_profile.xml"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QByteArray whole = installed.readAll();
    // In the middle of the fourth profile's line.
    int cut = -1;
    for (int n = 0; n < 4; ++n) {
        cut = whole.indexOf("<ProfileLnk ", cut + 1);
        ASSERT_GE(cut, 0);
    }
    sandbox.replaceFile(QStringLiteral("all_profile.xml"), whole.left(cut + 40));
    startsAfterTheDamageBox(sandbox, QStringLiteral(" at line 7, column "),
                            QStringLiteral("The 3 profiles read before the damage are offered"));
}

// An installed library damaged before its first profile: the start goes on
// all the same, with the default profile alone.
TEST(MainWindowProfiles, ALibraryDamagedBeforeItsFirstProfileStartsWithTheDefaultProfile) {
    AppSandbox sandbox(true);
    sandbox.replaceFile(QStringLiteral("all_profile.xml"),
                        "<ProfileLib DefaultID=\"10001001\">\n<Category ID=\"1\"><ProfileLnk");
    startsAfterTheDamageBox(sandbox, QStringLiteral(" at line 2, column "),
                            QStringLiteral("No profile could be read from it; install the program "
                                           "again to have all of them."));
}

TEST(MainWindowProfiles, AMissingFullDiscCopyProfileOnlyMakesTheCopyUnusable) {
    AppSandbox sandbox(true);
    ASSERT_TRUE(QFile::remove(sandbox.binDir() + QStringLiteral("/profile/10001701.xml")));
    const ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0, run.exitCode) << run.log.toStdString();
    EXPECT_GE(lineOf(run.log, QStringLiteral("copy Profile load failure.")), 0);
    EXPECT_EQ(kDefaultID, currentProfileID(run.log));
}
