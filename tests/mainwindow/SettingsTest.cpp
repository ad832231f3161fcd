// The main window's per-user settings: what an empty store, out-of-range
// values and values in range give, as written back by the program at its
// ordinary shut-down; and the user's GPU switches kept when this machine
// shows no GPU capability.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "ProgramRun.h"
#include "sysutils_env.h"

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Stores values (keys of group "Settings" unless they name a group), runs
// the program and returns the store it left.
std::unique_ptr<QSettings> runWithStore(AppSandbox& sandbox, const Values& values, ProgramRun* run,
                                        const EnvList& env = EnvList()) {
    {
        QSettings store(sandbox.settingsFile(), QSettings::IniFormat);
        for (const auto& value : values) {
            const QString key = value.first.contains(QLatin1Char('/'))
                                    ? value.first
                                    : QStringLiteral("Settings/") + value.first;
            store.setValue(key, value.second);
        }
    }
    *run = runProgram(sandbox, env);
    return std::make_unique<QSettings>(sandbox.settingsFile(), QSettings::IniFormat);
}

// The sandbox has no user-dirs.dirs: the standard folders are the ones
// below its home.
QString moviesFolder(const AppSandbox& sandbox) {
    return sandbox.path(QStringLiteral("home/Videos"));
}

QString picturesFolder(const AppSandbox& sandbox) {
    return sandbox.path(QStringLiteral("home/Pictures"));
}

QString cpuCount() {
    return QString::number(TarvoBased::get_cpu_count());
}

void expectWritten(QSettings& store, const QList<QPair<QString, QString>>& expected) {
    for (const auto& entry : expected) {
        EXPECT_EQ(entry.second.toStdString(),
                  store.value(QStringLiteral("Settings/") + entry.first).toString().toStdString())
            << "key " << entry.first.toStdString();
    }
}

}  // namespace

TEST(MainWindowSettings, EmptyStoreGivesTheDefaults) {
    AppSandbox sandbox;
    ProgramRun run;
    auto store = runWithStore(sandbox, {}, &run);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    const QString movies = moviesFolder(sandbox);
    const QString pictures = picturesFolder(sandbox);

    expectWritten(*store, {{"lastOpenFileDir", movies},
                           {"lastOpenFolderDir", movies},
                           {"BDDVDlastImportPath", movies},
                           {"BDDVDLastImportFilePath", movies},
                           {"OutputDir", movies},
                           {"snapSavePath", pictures},
                           {"snapFormat", "2"},
                           {"nameFileMode", "0"},
                           {"snapDeinterlace", "false"},
                           {"CPUUseMode", "0"},
                           {"CPUCount", cpuCount()},
                           {"ProcessCount", "4"},
                           {"language", ""}});
    // The default output folder exists after the start (a fresh home has
    // none), so its free space can be shown.
    EXPECT_TRUE(QFileInfo(movies).isDir());
    EXPECT_EQ(7, store->value(QStringLiteral("Update/updateDays")).toInt());
    EXPECT_EQ(2, store->value(QStringLiteral("Update/updateActMode")).toInt());
    EXPECT_EQ(QDate::currentDate().addDays(7),
              store->value(QStringLiteral("Update/nextUpdateDate")).toDate());
}

struct FallbackCase {
    const char* name;
    const char* key;
    QVariant stored;
    // "" for the default folder, "cpu" for the processor count.
    const char* expected;
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowSettingsFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(MainWindowSettingsFallback, ReadsAsTheDefault) {
    AppSandbox sandbox;
    ProgramRun run;
    auto store = runWithStore(sandbox, {{GetParam().key, GetParam().stored}}, &run);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    QString expected = QString::fromLatin1(GetParam().expected);
    if (expected == QLatin1String("cpu")) {
        expected = cpuCount();
    } else if (expected == QLatin1String("movies")) {
        expected = moviesFolder(sandbox);
    } else if (expected == QLatin1String("pictures")) {
        expected = picturesFolder(sandbox);
    }
    expectWritten(*store, {{GetParam().key, expected}});
}

INSTANTIATE_TEST_SUITE_P(
    Values, MainWindowSettingsFallback,
    ::testing::Values(FallbackCase{"SnapFormatTooHigh", "snapFormat", 7, "2"},
                      FallbackCase{"SnapFormatNegative", "snapFormat", -1, "2"},
                      FallbackCase{"NameFileModeTooHigh", "nameFileMode", 3, "0"},
                      FallbackCase{"CPUUseModeNegative", "CPUUseMode", -1, "0"},
                      FallbackCase{"ProcessCountZero", "ProcessCount", 0, "4"},
                      FallbackCase{"ProcessCountTooHigh", "ProcessCount", 5, "4"},
                      FallbackCase{"CPUCountZero", "CPUCount", 0, "cpu"},
                      FallbackCase{"CPUCountAboveTheProcessors", "CPUCount", 100000, "cpu"},
                      FallbackCase{"OutputDirDeleted", "OutputDir", "/nonexistent/gone", "movies"},
                      FallbackCase{"ImportFileGone", "BDDVDLastImportFilePath", "/gone.iso",
                                   "movies"},
                      FallbackCase{"SnapshotFolderBlank", "snapSavePath", "   ", "pictures"}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) {
        return std::string(info.param.name);
    });

TEST(MainWindowSettings, ValuesInRangeAreKept) {
    AppSandbox sandbox;
    const QString output = sandbox.path(QStringLiteral("home/out"));
    const QString snapshots = sandbox.path(QStringLiteral("home/shots"));
    QDir().mkpath(output);
    const QDate next = QDate::currentDate().addDays(30);
    ProgramRun run;
    auto store = runWithStore(sandbox,
                              {{"OutputDir", output},
                               {"snapSavePath", " " + snapshots + " "},
                               {"snapFormat", 3},
                               {"nameFileMode", 2},
                               {"snapDeinterlace", true},
                               {"CPUUseMode", 2},
                               {"CPUCount", 1},
                               {"ProcessCount", 1},
                               {"language", "zh_CN"},
                               {"Update/updateDays", 3},
                               {"Update/updateActMode", 1},
                               {"Update/nextUpdateDate", next}},
                              &run);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    expectWritten(*store, {{"OutputDir", output},
                           {"snapSavePath", snapshots},
                           {"snapFormat", "3"},
                           {"nameFileMode", "2"},
                           {"snapDeinterlace", "true"},
                           {"CPUUseMode", "2"},
                           {"CPUCount", "1"},
                           {"ProcessCount", "1"},
                           {"language", "zh_CN"}});
    EXPECT_EQ(3, store->value(QStringLiteral("Update/updateDays")).toInt());
    EXPECT_EQ(1, store->value(QStringLiteral("Update/updateActMode")).toInt());
    // Written at exit as today plus the days.
    EXPECT_EQ(QDate::currentDate().addDays(3),
              store->value(QStringLiteral("Update/nextUpdateDate")).toDate());
}

TEST(MainWindowSettings, GpuSwitchesSurviveAMachineWithoutGpu) {
    AppSandbox sandbox;
    ProgramRun run;
    auto store = runWithStore(sandbox, {{"DecoderEnable", true}, {"EncoderEnable", false}}, &run,
                              {{"LD_PRELOAD", NO_GPU_PRELOAD}});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0, run.exitCode) << run.log.toStdString();
    // The switches were off for the run ...
    EXPECT_GE(lineOf(run.log, QStringLiteral("gpusupported A = 0, B = 0")), 0)
        << run.log.toStdString();
    // ... and the stored choice is what the run wrote back.
    expectWritten(*store, {{"DecoderEnable", "true"}, {"EncoderEnable", "false"}});
}
