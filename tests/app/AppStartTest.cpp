// The real program started as a child process: one instance per user, the
// configuration check, the installer guard, the run log, the sweep of what
// killed runs left, the skin choice, the interface language and the crash
// report.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include "AppSandbox.h"
#include "ChildProcess.h"
#include "OutputFiles.h"
#include "VerifiedCopy.h"
#include "cappmutex.h"
#include "runtemporaries.h"

namespace {

// Logged once the main window is shown and takes activation messages.
const QString kWindowBuilt = QStringLiteral("main(int, char**): MyMainwindow shown");
constexpr int kExitTimeoutMs = 30000;

void ensureApp() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
}

void stop(QProcess& process) {
    process.kill();
    process.waitForFinished(kExitTimeoutMs);
}

// Waits up to a minute (the start sweeps beside its work, and once more
// a little later for a run killed an instant before) until none of paths
// exists; false when one still does.
bool waitUntilGone(const QStringList& paths) {
    const QDeadlineTimer deadline(60000);
    const auto anyLeft = [&paths] {
        return std::any_of(paths.begin(), paths.end(),
                           [](const QString& path) { return QFileInfo::exists(path); });
    };
    while (anyLeft() && !deadline.hasExpired()) {
        QThread::msleep(100);
    }
    return !anyLeft();
}

// Runs body in a child process whose temporary folder is the sandbox's, as
// a run of the program has it; what body tells through its pipe (fd) comes
// back, one path a line. The child is then killed (SIGKILL) unless
// holdUntilEnd: then it goes on holding what it made until the object ends.
class RunInChild {
public:
    RunInChild(const AppSandbox& sandbox, const std::function<void(int fd)>& body,
               bool holdUntilEnd = false) {
        int told[2];
        int hold[2];
        if (::pipe(told) != 0 || ::pipe(hold) != 0) {
            return;
        }
        const QByteArray tmp = QFile::encodeName(sandbox.path(QStringLiteral("tmp")));
        child_ = std::make_unique<TestSupport::ChildProcess>([&] {
            ::close(told[0]);
            ::close(hold[1]);
            qputenv("TMPDIR", tmp);
            body(told[1]);
            ::close(told[1]);
            if (holdUntilEnd) {
                char byte;
                (void)!::read(hold[0], &byte, 1);
                return 0;
            }
            ::raise(SIGKILL);
            return 1;
        });
        ::close(told[1]);
        ::close(hold[0]);
        holdFd_ = hold[1];
        QByteArray text;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(told[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<int>(n));
        }
        ::close(told[0]);
        for (const QByteArray& line : text.split('\n')) {
            if (!line.isEmpty()) {
                told_.append(QFile::decodeName(line));
            }
        }
        killed_ = !holdUntilEnd && child_->wait(60000) && child_->killedBy(SIGKILL);
    }
    ~RunInChild() { ::close(holdFd_); }

    const QStringList& told() const { return told_; }
    bool killed() const { return killed_; }

    // Tells path through fd.
    static void tell(int fd, const std::string& path) {
        const std::string line = path + "\n";
        (void)!::write(fd, line.data(), line.size());
    }

private:
    std::unique_ptr<TestSupport::ChildProcess> child_;
    int holdFd_ = -1;
    QStringList told_;
    bool killed_ = false;
};

// What a conversion killed mid-way left: its unfinished output beside
// finalPath (as the converter makes it), told through fd.
void makeUnfinishedOutput(int fd, const QString& finalPath) {
    const auto* output = new kovrane::TemporaryOutput(QFile::encodeName(finalPath).toStdString());
    RunInChild::tell(fd, output->path());
}

// A disc copy into destination killed while it writes its first file: its
// partial folder (as the copy makes it), told through fd. Does not return.
void makeKilledCopy(int fd, const QString& source, const QString& destination) {
    enginecommon::CopyControl control;
    control.written = [fd](const std::string& path) {
        RunInChild::tell(fd, path.substr(0, path.rfind('/')));
        ::raise(SIGKILL);
    };
    try {
        enginecommon::copyVerified({{QFile::encodeName(source).toStdString(), "VIDEO_TS.IFO"}},
                                   QFile::encodeName(destination).toStdString(), control);
    } catch (...) {
    }
}

// Gives path the modification time of a minute ago.
bool minuteOld(const QString& path) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(before.toSecsSinceEpoch());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

}  // namespace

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
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError())
                    .contains(QStringLiteral("application exit code = 0 ")));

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
    qputenv("TARVO_TEST_HOLD_BEFORE_GUID_CHECK", QFile::encodeName(release));
    auto starting = sandbox.start();
    qunsetenv("TARVO_TEST_HOLD_BEFORE_GUID_CHECK");
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(),
                                        QStringLiteral("holding before the GUID check")))
        << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();

    // The other instance: its socket in place of the starting one's.
    const QString socket =
        sandbox.path(QStringLiteral("runtime/tarvo-videoconverter-%1.sock")).arg(::getuid());
    ASSERT_TRUE(QFileInfo::exists(socket));
    QLocalServer::removeServer(socket);
    QLocalServer other;
    ASSERT_TRUE(other.listen(socket));
    QFile(release).open(QIODevice::WriteOnly);

    // Until it ends, or goes on to build its window past the check.
    QByteArray received;
    QDeadlineTimer limit(kExitTimeoutMs);
    while (starting->state() != QProcess::NotRunning && !limit.hasExpired() &&
           !AppSandbox::readText(sandbox.perUserRunLog()).contains(kWindowBuilt)) {
        if (other.waitForNewConnection(50)) {
            QLocalSocket* peer = other.nextPendingConnection();
            while (!received.contains("Wake up!") && peer->waitForReadyRead(5000)) {
                received += peer->readAll();
            }
            peer->write("A");
            peer->waitForBytesWritten(5000);
        }
        starting->waitForFinished(50);
    }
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

TEST(AppStart, RunLogMovesIntoThePerUserFolder) {
    ensureApp();
    AppSandbox sandbox;
    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    // The lines written before the move came along.
    EXPECT_TRUE(log.contains(QStringLiteral("ReadAppConfig begin..")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Global App RunLog File Path = ") + sandbox.perUserRunLog()));
    EXPECT_FALSE(QFile::exists(sandbox.tempRunLog()));
    EXPECT_TRUE(QFile::exists(sandbox.perUserFolder() + QStringLiteral("/baseInfo.xml")));
    stop(*app);
}

// SIGTERM ends the program as quitting does; a start removes the
// temporaries a killed run left behind (its run folder, and the unfinished
// output it made in the output folder), not a file or folder of the user's
// with the form of their names.
TEST(AppStart, TerminationEndsCleanlyAndTheNextStartSweepsKilledRuns) {
    ensureApp();
    AppSandbox sandbox;
    const RunInChild killedRun(sandbox, [](int fd) {
        QFile timeline(RunTemporaries::folder() + QStringLiteral("/x1y2z3.tmp.seix"));
        if (timeline.open(QIODevice::WriteOnly)) {
            RunInChild::tell(fd, QFile::encodeName(RunTemporaries::folder()).toStdString());
        }
    });
    ASSERT_TRUE(killedRun.killed());
    ASSERT_EQ(killedRun.told().size(), 1);
    const QString stale = killedRun.told().front();
    ASSERT_TRUE(QFile::exists(stale + QStringLiteral("/x1y2z3.tmp.seix")));
    // A folder of the user's with the name and the contents of a run's.
    const QString userFolder = sandbox.path(QStringLiteral("tmp/VideoConverter-run-a1b2c3"));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    for (const char* name : {"/.lock", "/x1y2z3.tmp.seix"}) {
        QFile file(userFolder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString foreign = sandbox.path(QStringLiteral("tmp/kept.seix"));
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // An unfinished output a killed conversion left in the output folder
    // (nobody holds it, written a minute ago), and a file of the user's
    // that only looks alike.
    const QString outputs = sandbox.path(QStringLiteral("home/out"));
    ASSERT_TRUE(QDir().mkpath(outputs));
    {
        QSettings store(sandbox.settingsFile(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Settings/OutputDir"), outputs);
    }
    const RunInChild killed(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, outputs + QStringLiteral("/clip.mp4"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 1);
    const QString unfinished = killed.told().front();
    ASSERT_TRUE(QFile::exists(unfinished));
    const QString lookAlike = outputs + QStringLiteral("/.notes.abc123.part");
    {
        QFile file(lookAlike);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
    }

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(userFolder + QStringLiteral("/x1y2z3.tmp.seix")));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(waitUntilGone({unfinished}));
    EXPECT_TRUE(QFile::exists(lookAlike));
    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, app->exitStatus());
    EXPECT_EQ(0, app->exitCode());
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("ending on signal 15"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("application exit code = 0 ")));
}

// A start removes what killed runs left in the folders the program writes
// to: in the output folder, the unfinished output of a conversion killed an
// instant before the start; in a folder that a killed run noted as one it
// wrote to, an unfinished output and a disc copy's partial folder. The
// unfinished output of a conversion still writing stays, and so do the
// user's own files and folders, also those with the very form of the names.
TEST(AppStart, TheStartSweepsWhatKilledRunsLeftWhereTheyWrote) {
    ensureApp();
    AppSandbox sandbox;
    const QString outputs = sandbox.path(QStringLiteral("home/out"));
    const QString elsewhere = sandbox.path(QStringLiteral("home/elsewhere"));
    for (const QString& folder : {outputs, elsewhere}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    {
        QSettings store(sandbox.settingsFile(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Settings/OutputDir"), outputs);
    }
    const QString users = elsewhere + QStringLiteral("/movie.mkv");
    const QString usersAlike = elsewhere + QStringLiteral("/.notes.abc123.part");
    const QString usersFolder = elsewhere + QStringLiteral("/.photos.partial-2023");
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    for (const QString& name : {users, usersAlike, usersFolder + QStringLiteral("/pic.jpg")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("written");
    }
    for (const QString& name : {users, usersAlike, usersFolder}) {
        ASSERT_TRUE(minuteOld(name)) << name.toStdString();
    }
    // A conversion still writing.
    const RunInChild writing(
        sandbox,
        [&](int fd) { makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/other.mp4")); },
        true);
    ASSERT_EQ(writing.told().size(), 1);
    const QString held = writing.told().front();
    // The run that wrote into the other folder, killed mid-way.
    const RunInChild killed(sandbox, [&](int fd) {
        RunTemporaries::noteOutputFolder(elsewhere);
        makeUnfinishedOutput(fd, elsewhere + QStringLiteral("/movie.mkv"));
        makeKilledCopy(fd, users, elsewhere + QStringLiteral("/DISC"));
    });
    ASSERT_TRUE(killed.killed());
    ASSERT_EQ(killed.told().size(), 2);
    const QString unfinished = killed.told().at(0);
    const QString partialCopy = killed.told().at(1);
    // And one killed an instant before the start.
    const RunInChild justKilled(sandbox, [&](int fd) {
        makeUnfinishedOutput(fd, outputs + QStringLiteral("/clip.mp4"));
    });
    ASSERT_TRUE(justKilled.killed());
    ASSERT_EQ(justKilled.told().size(), 1);
    for (const QString& path : {held, unfinished, partialCopy, justKilled.told().front()}) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }

    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    EXPECT_TRUE(waitUntilGone({justKilled.told().front(), unfinished, partialCopy}))
        << QDir(outputs).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString()
        << " / "
        << QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(held));
    for (const QString& name : {users, usersAlike, usersFolder + QStringLiteral("/pic.jpg")}) {
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    }
    stop(*app);
}

TEST(AppStart, TamperedConfigurationShowsTheReasonAndEndsWith200) {
    ensureApp();
    AppSandbox sandbox(true);
    QByteArray xml;
    {
        QFile original(sandbox.binDir() + QStringLiteral("/appconfig.xml"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        xml = original.readAll();
    }
    xml.replace("Tarvo Video Converter", "Tarvo Video Konverter");
    sandbox.replaceFile(QStringLiteral("appconfig.xml"), xml);

    auto app = sandbox.start();
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, app->exitStatus());
    EXPECT_EQ(200, app->exitCode());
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
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sandbox.path(QStringLiteral("runtime"))));
    CAppMutex installer;
    ASSERT_TRUE(installer.TryLock(AppSandbox::configValue(QStringLiteral("APP_GUID")), 0));

    auto app = sandbox.start();
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::NormalExit, app->exitStatus());
    EXPECT_EQ(202, app->exitCode());
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("AppMutex Init and Check")));
    EXPECT_TRUE(log.contains(QStringLiteral("application exit code = 202 ")));
    EXPECT_FALSE(log.contains(QStringLiteral("init MyMainwindow..")));

    // With the installer gone the program starts.
    installer.Close();
    auto again = sandbox.start();
    EXPECT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    stop(*again);
}

struct SkinCase {
    const char* name;
    const char* stored;
    const char* chosen;
};

void PrintTo(const SkinCase& skin, std::ostream* os) {
    *os << skin.name;
}

class AppSkin : public ::testing::TestWithParam<SkinCase> {};

TEST_P(AppSkin, IsChosenFromTheStoredNameAndTheInstalledSkins) {
    ensureApp();
    AppSandbox sandbox(true);
    for (const char* extra : {"Alpha", "Skin_Two"}) {
        sandbox.replaceFile(QStringLiteral("skin/%1/splash.css").arg(QLatin1String(extra)),
                            "QLabel { color: red; }");
    }
    if (*GetParam().stored) {
        QSettings store(sandbox.settingsFile(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Settings/skin"), QString::fromLatin1(GetParam().stored));
    }
    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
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
        QSettings setup(sandbox.path(QStringLiteral("config/VideoConverter/setup.ini")),
                        QSettings::IniFormat);
        setup.setValue(QStringLiteral("tester/LastUseLanguage"), QStringLiteral("zh_CN"));
    }
    auto app = sandbox.start();
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), kWindowBuilt));
    const QString log = AppSandbox::readText(sandbox.perUserRunLog());
    EXPECT_TRUE(log.contains(QStringLiteral("successfully loaded Language_zh_CN")));
    EXPECT_TRUE(log.contains(QStringLiteral("successfully loaded qt_zh_CN")));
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
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(app->processId()), SIGSEGV));
    ASSERT_TRUE(app->waitForFinished(kExitTimeoutMs));
    EXPECT_EQ(QProcess::CrashExit, app->exitStatus());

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
    const QString folder = sandbox.perUserFolder() + QLatin1Char('/');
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
