// The main window's start-up and shut-down seen from outside: the steps
// named on the splash in their fixed order, the shut-down order, and the
// media libraries' log file emptied at its size limit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ProgramRun.h"

namespace {

constexpr qint64 kAppLogLimit = 20971520;

}  // namespace

TEST(MainWindowStartup, NamesEveryStepInOrderAndShutsDownInOrder) {
    AppSandbox sandbox;
    const ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(QProcess::NormalExit, run.exitStatus);
    EXPECT_EQ(0, run.exitCode) << run.log.toStdString();

    const QStringList expected = {"Init File System Watcher", "Init FileInfo Watcher",
                                  "Init Application Log",     "start reading application settings",
                                  "Init AV Base Process",     "Init Profile Frame",
                                  "Init Task List View",      "Init Player Frame",
                                  "Init Converter Dialog",    "Init Editor Dialog",
                                  "Init Options Dialog",      "Init Signals and Slots",
                                  "Init About Dialog",        "Init Split Dialog",
                                  "Init WebView Windows",     "Init User Custom Config",
                                  "Update Status Bar",        "Update Application Skin",
                                  "Starting the main program"};
    // The start-up's steps up to the last one; a step named again at once
    // (the status line refreshed when the output folder entry is chosen)
    // counts once.
    QStringList steps;
    for (const QString& step : loggedSteps(run.log)) {
        if (steps.isEmpty() || steps.last() != step) {
            steps.append(step);
        }
        if (step == expected.last()) {
            break;
        }
    }
    EXPECT_EQ(expected, steps) << run.log.toStdString();

    // The splash is finished on the window after the last step.
    const int finish = lineOf(run.log, QStringLiteral("MyMainWindow::GetSplashFinishWindow()"));
    EXPECT_GT(finish, lineOf(run.log, QStringLiteral("'Starting the main program'")));
    EXPECT_LT(finish, lineOf(run.log, QStringLiteral("MyMainwindow shown")));

    // Shut-down: settings, then the worker threads ended, then the profiles,
    // then the AV manager, which made the importers everything else used.
    const int release = lineOf(run.log, QStringLiteral("Release application resource"));
    const int settings = lineOf(run.log, QStringLiteral("MyMainWindow::writeSettings()"));
    const int threads =
        lineOf(run.log, QStringLiteral("call UselessImporterCollector deconstruct!"));
    const int manager = lineOf(run.log, QStringLiteral("m_pAVManager->Free()"));
    ASSERT_GE(release, 0);
    EXPECT_LT(release, settings);
    EXPECT_LT(settings, threads);
    EXPECT_LT(threads, manager);
    EXPECT_LT(manager, lineOf(run.log, QStringLiteral("application exit code = 0 ")));
}

struct AppLogCase {
    const char* name;
    qint64 size;
    bool emptied;
};

void PrintTo(const AppLogCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowAppLog : public ::testing::TestWithParam<AppLogCase> {};

TEST_P(MainWindowAppLog, IsEmptiedOnlyOnceItReachesTheLimit) {
    AppSandbox sandbox;
    QDir().mkpath(sandbox.perUserFolder());
    const QString path = sandbox.perUserFolder() + QStringLiteral("/App.log");
    {
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        ASSERT_TRUE(log.resize(GetParam().size));
    }
    const ProgramRun run = runProgram(sandbox);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0, run.exitCode) << run.log.toStdString();

    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray head = log.read(16);
    if (GetParam().emptied) {
        EXPECT_LT(log.size(), GetParam().size);
        EXPECT_NE(QByteArray(16, '\0'), head);
    } else {
        EXPECT_GE(log.size(), GetParam().size);
        EXPECT_EQ(QByteArray(16, '\0'), head);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowAppLog,
                         ::testing::Values(AppLogCase{"AtTheLimit", kAppLogLimit, true},
                                           AppLogCase{"OneByteBelow", kAppLogLimit - 1, false},
                                           AppLogCase{"Larger", kAppLogLimit + 4096, true}),
                         [](const ::testing::TestParamInfo<AppLogCase>& info) {
                             return std::string(info.param.name);
                         });
