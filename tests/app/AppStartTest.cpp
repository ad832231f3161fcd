// The real program started as a child process: one instance per user, the
// configuration check, the installer guard, the run log, the skin choice,
// the interface language and the crash report (AppSweepTest: the sweep of
// what killed runs left).
#include <unistd.h>

#include <csignal>
#include <memory>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QThread>

#include "AppSandbox.h"
#include "cappmutex.h"

namespace {

// Seen in a run's log, this line marks a completed start; the tests wait for it before they read
// the rest of the log or signal the program.
const QString kWindowBuilt = AppSandbox::windowShownLine();
constexpr int kExitTimeoutMs = AppSandbox::kExitTimeoutMs;

// Each test calls this first, because the waiting calls of QProcess and the local sockets work on
// top of a QCoreApplication.
void ensureApp() {
    AppSandbox::ensureApp();
}

// The end is forced, so a test that checks an exit code or exit status waits for the program
// itself instead of calling this.
void stop(QProcess& process) {
    AppSandbox::stop(process);
}

}  // namespace

// Both starts share one sandbox and so one runtime folder, which is how the second finds the
// first. The wait for the window line comes before the second start because only from then on does
// the first take activation messages.
TEST(AppStart, SecondStartWakesTheFirstAndEndsWithZero) {
    ensureApp();
    AppSandbox sandbox;
    auto first = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt))
        << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();

    auto second = sandbox.start();
    ASSERT_TRUE(second->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, second->exitStatus());
    EXPECT_EQ(0, second->exitCode());
    // The second start's exit line is looked for on its own standard error, since the run log in
    // the per-user folder is the one the first instance writes.
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError())
                    .contains(QStringLiteral("application exit code = 0 ")));

    // The two waits follow the message through the first instance: it arrives, then it leads to
    // the window being activated.
    EXPECT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(),
                                        QStringLiteral("message = Wake up!"), 10000));
    EXPECT_TRUE(AppSandbox::waitForText(
        sandbox.perUserRunLog(),
        QStringLiteral("SingleApplication::activateWindow(): Tarvo Video Converter"), 10000));
    EXPECT_EQ(QProcess::Running, first->state());
    stop(*first);
}

// An instance that took over the single-instance socket while this one was
// still starting (between its first check and its GUID check) answers the
// GUID check: this start ends with 201.
TEST(AppStart, AnInstanceStartedMeanwhileEndsTheStartWith201) {
    ensureApp();
    AppSandbox sandbox;
    const QString release = sandbox.path(QStringLiteral("release"));
    // The variable names a file whose appearance ends the hold. It is in the test's own
    // environment only around start(), so later children of this test process do not inherit it.
    qputenv("TARVO_TEST_HOLD_BEFORE_GUID_CHECK", QFile::encodeName(release));
    auto starting = sandbox.start();
    qunsetenv("TARVO_TEST_HOLD_BEFORE_GUID_CHECK");
    // The swap of the sockets must wait for this line: done earlier, the first check could already
    // meet the other instance and the GUID check would not be what is tested.
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(),
                                        QStringLiteral("holding before the GUID check")))
        << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();

    // The other instance: its socket in place of the starting one's.
    const QString socket =
        sandbox.path(QStringLiteral("runtime/tarvo-videoconverter-%1.sock")).arg(::getuid());
    // Shows that the name built here is the one the program really listens on, for user id 1000
    // "tarvo-videoconverter-1000.sock". With a wrong name the other instance would listen where
    // nobody asks.
    ASSERT_TRUE(QFileInfo::exists(socket));
    // Takes the socket file away from the starting instance; listen() below would fail with the
    // address in use while the file is there.
    QLocalServer::removeServer(socket);
    QLocalServer other;
    ASSERT_TRUE(other.listen(socket));
    // Creating the empty file lets the held start go on. It must come after listen(), so that the
    // GUID check finds the other instance answering.
    QFile(release).open(QIODevice::WriteOnly);

    // Until it ends, or goes on to build its window past the check.
    QByteArray received;
    // One limit for the whole exchange, however many connections come in.
    QDeadlineTimer limit(kExitTimeoutMs);
    while (starting->state() != QProcess::NotRunning && !limit.hasExpired() &&
           !AppSandbox::readText(sandbox.perUserRunLog()).contains(kWindowBuilt)) {
        // No event loop runs in the test, so the loop alternates short waits of 50 ms on the
        // server and on the process; each of these calls handles its own events.
        if (other.waitForNewConnection(50)) {
            QLocalSocket* peer = other.nextPendingConnection();
            // The message may arrive in pieces, so they are collected until it is whole or 5
            // seconds bring nothing more. The bytes are kept across connections: once the message
            // was seen, a further connection is answered without reading.
            while (!received.contains("Wake up!") && peer->waitForReadyRead(5000)) {
                received += peer->readAll();
            }
            // The answer is what tells the starting program that a live instance owns the socket;
            // waiting for the bytes to be written sends it without an event loop.
            peer->write("A");
            peer->waitForBytesWritten(5000);
        }
        starting->waitForFinished(50);
    }
    // Still running here means that the window line appeared or the time ran out. The program is
    // stopped first because FAIL() returns from the test at once.
    if (starting->state() != QProcess::NotRunning) {
        stop(*starting);
        FAIL() << "the start went on past the GUID check";
    }
    EXPECT_EQ(QProcess::NormalExit, starting->exitStatus());
    EXPECT_EQ(201, starting->exitCode());
    EXPECT_TRUE(received.contains("Wake up!")) << received.toStdString();
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("application exit code = 201 ")));
    EXPECT_FALSE(log.contains(QStringLiteral("init MyMainwindow..")));
}

// What is at the run log's name in the per-user folder when the program
// starts: the name is the program's own, and the log takes it whatever file
// is there; only a folder there keeps the log where it started.
enum class AtLogName { Nothing, EarlierRunsLogSetupFileGone, OlderVersionsLog, Folder };

// One parameter of RunLogAtStart; the name becomes the last part of the test's name, so it may
// hold only characters GoogleTest accepts there.
struct RunLogCase {
    const char* name;
    AtLogName at;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RunLogCase& c, std::ostream* os) {
    *os << c.name;
}

class RunLogAtStart : public ::testing::TestWithParam<RunLogCase> {};

// A line no run of the program writes, standing for an earlier log's.
const QString kEarlierLine = QStringLiteral("a line of an earlier log\n");

// Makes the folder first, since in a fresh sandbox no run has created it yet. The count written is
// compared with the UTF-8 size, as characters and bytes may differ in number; the file is closed
// on return.
bool appendLine(const QString& path, const QString& line) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::Append) &&
           file.write(line.toUtf8()) == line.toUtf8().size();
}

// Removes every "setup.ini" below the sandbox's settings folder (where the
// program kept what it knew of the log it moved); how many went.
int removeSetupFiles(const AppSandbox& sandbox) {
    int removed = 0;
    QDirIterator files(sandbox.path(QStringLiteral("config")), {QStringLiteral("setup.ini")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // Only removals that succeeded count, so a result of 0 means that nothing was found or
        // nothing could be removed.
        removed += QFile::remove(files.next()) ? 1 : 0;
    }
    return removed;
}

// Each case prepares what is at the log's name, starts the program and then checks where its log
// ended up. The folder case has its own checks and returns early.
TEST_P(RunLogAtStart, MovesIntoThePerUserFolder) {
    ensureApp();
    AppSandbox sandbox;
    const QString log = sandbox.perUserRunLog();
    switch (GetParam().at) {
        case AtLogName::Nothing:
            break;
        case AtLogName::EarlierRunsLogSetupFileGone: {
            // A real run makes the earlier log and the setup files. It is stopped before the line
            // is appended and the setup files go, so that it cannot write either again.
            auto earlier = sandbox.start();
            ASSERT_TRUE(AppSandbox::waitForText(log, kWindowBuilt));
            stop(*earlier);
            ASSERT_TRUE(appendLine(log, kEarlierLine));
            EXPECT_GT(removeSetupFiles(sandbox), 0) << "the first run kept no setup file";
            break;
        }
        case AtLogName::OlderVersionsLog:
            ASSERT_TRUE(appendLine(log, kEarlierLine));
            break;
        case AtLogName::Folder:
            // The inner folder makes the one at the log's name non-empty, and its survival is
            // checked after the start.
            ASSERT_TRUE(QDir().mkpath(log + QStringLiteral("/kept")));
            break;
    }
    auto app = sandbox.start();
    if (GetParam().at == AtLogName::Folder) {
        // The log stays whole where it started, and says why.
        const QString started = sandbox.tempRunLog();
        ASSERT_TRUE(AppSandbox::waitForText(started, kWindowBuilt))
            << AppSandbox::readText(started).toStdString();
        const QString text = AppSandbox::readText(started);
        EXPECT_TRUE(text.contains(QStringLiteral("ReadAppConfig begin..")));
        EXPECT_TRUE(text.contains(QStringLiteral("the run log stays at ") + started))
            << text.toStdString();
        EXPECT_TRUE(QFileInfo(log + QStringLiteral("/kept")).isDir());
        stop(*app);
        return;
    }
    // This run's log, whole, in place of what was at its name.
    const QDeadlineTimer deadline(30000);
    // Waiting for the window line alone would not do: the earlier run's log already holds it and
    // would pass before the new run moved anything. Both conditions are tested on one reading of
    // the file, so they speak of the same log.
    const auto moved = [&] {
        const QString text = AppSandbox::readText(log);
        return text.contains(kWindowBuilt) && !text.contains(kEarlierLine);
    };
    while (!moved() && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    // Evaluated once more after the loop, so a move finished just as the time ran out still
    // counts.
    EXPECT_TRUE(moved()) << "at the log's name:\n"
                         << AppSandbox::readText(log).toStdString() << "\nwhere it started:\n"
                         << AppSandbox::readText(sandbox.tempRunLog()).toStdString();
    const QString text = AppSandbox::readText(log);
    // The lines written before the move came along.
    EXPECT_TRUE(text.contains(QStringLiteral("ReadAppConfig begin..")));
    EXPECT_TRUE(text.contains(QStringLiteral("Global App RunLog File Path = ") + log));
    // The log was moved and not copied: nothing is left where it started.
    EXPECT_FALSE(QFile::exists(sandbox.tempRunLog()));
    EXPECT_TRUE(QFile::exists(sandbox.perUserFolder() + QStringLiteral("/baseInfo.xml")));
    stop(*app);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLogAtStart,
    ::testing::Values(RunLogCase{"NothingAtItsName", AtLogName::Nothing},
                      RunLogCase{"AnEarlierRunsLogItsSetupFileGone",
                                 AtLogName::EarlierRunsLogSetupFileGone},
                      RunLogCase{"ALogAnOlderVersionLeft", AtLogName::OlderVersionsLog},
                      RunLogCase{"AFolderAtItsName", AtLogName::Folder}),
    [](const ::testing::TestParamInfo<RunLogCase>& info) { return std::string(info.param.name); });

// Runs on a private copy of the program's folder, since the test changes appconfig.xml and the
// built one must stay as it is for the other tests.
TEST(AppStart, TamperedConfigurationShowsTheReasonAndEndsWith200) {
    ensureApp();
    AppSandbox sandbox(true);
    QByteArray xml;
    {
        // The block closes the original before replaceFile() puts another file at its name.
        QFile original(sandbox.binDir() + QStringLiteral("/appconfig.xml"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        xml = original.readAll();
    }
    // One letter is exchanged for another, so the length and the XML structure stay the same and
    // only the content differs.
    xml.replace("Tarvo Video Converter", "Tarvo Video Konverter");
    sandbox.replaceFile(QStringLiteral("appconfig.xml"), xml);

    auto app = sandbox.start();
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, app->exitStatus());
    EXPECT_EQ(200, app->exitCode());
    // The log is read where it starts: a refused configuration does not get as far as naming the
    // per-user folder.
    const QString log = AppSandbox::readText(sandbox.tempRunLog());
    EXPECT_TRUE(log.contains(
        QStringLiteral("test hook: closing message box: title=[] text=[Application Error] "
                       "details=[[Error:]AppConfig is bad format\n]")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("AppConfig Read Error Details = [Error:]AppConfig is bad format")));
    EXPECT_TRUE(log.contains(QStringLiteral("application exit code = 200 ")));
    EXPECT_FALSE(log.contains(QStringLiteral("init MyMainwindow..")));
}

TEST(AppStart, RunningInstallerEndsTheStartWith202) {
    ensureApp();
    AppSandbox sandbox;
    // The mutex taken in this process and the program started below must meet in the same runtime
    // folder, so this has to be set before TryLock().
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sandbox.path(QStringLiteral("runtime"))));
    CAppMutex installer;
    ASSERT_TRUE(installer.TryLock(AppSandbox::configValue(QStringLiteral("APP_GUID")), 0));

    auto app = sandbox.start();
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, app->exitStatus());
    EXPECT_EQ(202, app->exitCode());
    // Unlike with a refused configuration, the log has already moved into the per-user folder when
    // this check ends the start.
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("AppMutex Init and Check")));
    EXPECT_TRUE(log.contains(QStringLiteral("application exit code = 202 ")));
    EXPECT_FALSE(log.contains(QStringLiteral("init MyMainwindow..")));

    // With the installer gone the program starts.
    installer.Close();
    // The same sandbox is used again, so the released mutex is the one difference from the start
    // that ended with 202.
    auto again = sandbox.start();
    EXPECT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    stop(*again);
}

// The stored field is the name put into the settings, with an empty one for nothing stored; chosen
// is the name the program is expected to log.
struct SkinCase {
    const char* name;
    const char* stored;
    const char* chosen;
};

void PrintTo(const SkinCase& skin, std::ostream* os) {
    *os << skin.name;
}

class AppSkin : public ::testing::TestWithParam<SkinCase> {};

// With "Alpha" and "Skin_Two" installed, a stored "skin_two" is accepted despite the other case
// and logged as "skin_two", while a stored "Gone" matches no folder and gives "skin_default".
TEST_P(AppSkin, IsChosenFromTheStoredNameAndTheInstalledSkins) {
    ensureApp();
    // A copy of the program's folder, because the extra skins are added to it.
    AppSandbox sandbox(true);
    for (const char* extra : {"Alpha", "Skin_Two"}) {
        sandbox.replaceFile(QStringLiteral("skin/%1/splash.css").arg(QLatin1String(extra)),
                            "QLabel { color: red; }");
    }
    if (*GetParam().stored) {
        // The store lives only in this block: its destructor writes the file, which must be on
        // disk before the program starts.
        QSettings store(sandbox.settingsFile(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Settings/skin"), QString::fromLatin1(GetParam().stored));
    }
    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    // The line break at the end makes the match exact, so a longer name that merely begins with
    // the expected one does not pass.
    EXPECT_TRUE(AppSandbox::readText(sandbox.perUserRunLog())
                    .contains(QStringLiteral("main(int, char**): skin = %1\n")
                                  .arg(QLatin1String(GetParam().chosen))));
    stop(*app);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppSkin,
                         ::testing::Values(SkinCase{"StoredInOtherCase", "skin_two", "skin_two"},
                                           SkinCase{"StoredButMissing", "Gone", "skin_default"},
                                           SkinCase{"NothingStored", "", "skin_default"}),
                         [](const ::testing::TestParamInfo<SkinCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(AppStart, ChineseInterfaceTextsLoad) {
    ensureApp();
    AppSandbox sandbox;
    {
        // Written and closed before the start, as the program takes its language from this file
        // while starting.
        QSettings setup(sandbox.path(QStringLiteral("config/VideoConverter/setup.ini")),
                        QSettings::IniFormat);
        setup.setValue(QStringLiteral("tester/LastUseLanguage"), QStringLiteral("zh_CN"));
    }
    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("successfully loaded Language_zh_CN")));
    EXPECT_TRUE(log.contains(QStringLiteral("successfully loaded qt_zh_CN")));
    // The first two lines show that the translation files loaded; this one shows that a text of
    // the window really comes out in Chinese.
    EXPECT_TRUE(log.contains(
        QStringLiteral("MyMainWindow::initMessage(const QString&): '初始化音视频基础处理'")))
        << log.toStdString();
    stop(*app);
}

TEST(AppStart, CrashLeavesItsReportAndAFreshProcessShowsTheNotice) {
    ensureApp();
    AppSandbox sandbox;
    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    // The signal is sent from outside, but reaches the program's handling of SIGSEGV as one from a
    // bad memory access would. The window line was awaited first, so the start is complete by
    // then.
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(app->processId()), SIGSEGV));
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    // QProcess reports a crash only when a signal ended the child, so the program must still die
    // of the signal after writing its report and not exit normally.
    EXPECT_EQ(QProcess::CrashExit, app->exitStatus());

    // Read without waiting: the dying program writes the report itself, so it has to be complete
    // once the process has ended.
    const QString dump =
        AppSandbox::readText(sandbox.perUserFolder() + QStringLiteral("/crash.dmp"));
    EXPECT_TRUE(dump.contains(QStringLiteral("signal: 11 (SIGSEGV)\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("program: ") + sandbox.binDir() +
                              QStringLiteral("/VideoConverter\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\nbacktrace:\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\nmodules:\n")));
    const QString info =
        AppSandbox::readText(sandbox.perUserFolder() + QStringLiteral("/baseInfo.xml"));
    EXPECT_TRUE(info.contains(QStringLiteral("<SystemInfo>"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("<Win32_OperatingSystem>")));

    // The notice comes from CrashNotice, started by the dying program: the
    // support error box with both its numbered lines. The shipped
    // configuration names no support address: its link is empty, and the
    // second line names the folder whose files to attach.
    ASSERT_TRUE(AppSandbox::configValue(QStringLiteral("APPS_EMAIL_URL")).isEmpty());
    // The slash at the end belongs to the expected text; the folder is filled in twice there, as
    // the link's target and as its label.
    const QString folder = sandbox.perUserFolder() + QLatin1Char('/');
    // This is polled, unlike the report, because the notice comes from a separate process that may
    // still be starting when the crashed one has ended.
    EXPECT_TRUE(AppSandbox::waitForText(
        sandbox.perUserRunLog(),
        QStringLiteral("test hook: closing message box: title=[Tarvo Video Converter] "
                       "text=[Crashed! <br><br>1: Please contact <a href=\"mailto:\"></a> for "
                       "help.<br>2: Please attach all files under the following folder in your "
                       "email:<br> <a href=\"file://%1\">%1</a>. <br>] details=[]")
            .arg(folder),
        kExitTimeoutMs))
        << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
}
