// A conversion (convert_bench) killed as its finished output was taking
// its name leaves that output under its unfinished name, noted in its
// record of what it made. The record is then damaged: cut short inside the
// line that notes the output, emptied, its bytes replaced, replaced by a
// folder or a named pipe, or made unreadable. Neither the next convert_bench
// run into the folder nor the next start of the window hangs on it (a pipe
// among them), removes the output, or keeps quiet about it: each names it
// as left, and the user's file named as the program names its unfinished
// outputs stays, as every other file of the user's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include "AppSandbox.h"
#include "KilledRuns.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using KilledRuns::Ran;

enum class Damage { CutInsideALine, Emptied, OtherBytes, Folder, Pipe, Unreadable };

struct DamageCase {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

const char kUsersText[] = "the user's own";

// The files named in folder that hold text, by path.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() &&
            TestSupport::readFile(entry.path().string()).find(text) != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Does damage to the record at path, which notes partial; "" or what went
// wrong.
std::string damageRecord(Damage damage, const std::string& path, const std::string& partial) {
    const std::string text = TestSupport::readFile(path);
    std::error_code error;
    switch (damage) {
        case Damage::CutInsideALine: {
            // Inside the last line naming the output: the note of it as made.
            const std::size_t at = text.rfind(partial);
            if (at == std::string::npos || ::truncate(path.c_str(), at + 3) != 0) {
                return "cannot cut the record";
            }
            return "";
        }
        case Damage::Emptied:
            return ::truncate(path.c_str(), 0) == 0 ? "" : "cannot empty the record";
        case Damage::OtherBytes: {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                << std::string(text.size(), 'x');
            return "";
        }
        case Damage::Folder:
            return fs::remove(path, error) && fs::create_directory(path, error)
                       ? ""
                       : "cannot put a folder in the record's place";
        case Damage::Pipe:
            return fs::remove(path, error) && ::mkfifo(path.c_str(), 0600) == 0
                       ? ""
                       : "cannot put a pipe in the record's place";
        case Damage::Unreadable:
            return "";  // the shim refuses to open it
    }
    return "no such damage";
}

class DamagedRecord : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedRecord, LeavesTheKilledRunsOutputNamedAndNothingHangs) {
    AppSandbox::ensureApp();
    KilledRuns::Media media;
    ASSERT_TRUE(KilledRuns::makeMedia(&media));
    AppSandbox sandbox;
    const std::string out = sandbox.path(QStringLiteral("home/out")).toStdString();
    ASSERT_TRUE(fs::create_directories(out));
    const std::string users = out + "/.mine.mp4.Qw12Er.part";
    std::ofstream(users) << kUsersText;
    const std::vector<std::string> convert = {CONVERT_BENCH, "--profile", "10001001", "--out",
                                              out, media.clip};

    // Killed in place of the rename that gives the finished output its name.
    const Ran killed = KilledRuns::runIn(sandbox, convert,
                                         {{"LD_PRELOAD", FS_SHIM_PRELOAD},
                                          {"FS_SHIM_KILL_IN", out},
                                          {"FS_SHIM_KILL_AT", "renameat2 1"}});
    ASSERT_TRUE(killed.killed) << killed.output;
    std::string partial;
    for (const std::string& name : TestSupport::namesIn(out)) {
        if (name != fs::path(users).filename() && name.size() > 5 &&
            name.compare(name.size() - 5, 5, ".part") == 0) {
            partial = out + "/" + name;
        }
    }
    ASSERT_FALSE(partial.empty()) << "the killed run left no unfinished output";
    const std::string records =
        sandbox.path(QStringLiteral("data/Tarvo/VideoConverter/run-records")).toStdString();
    const std::vector<std::string> noting = filesHolding(records, partial);
    ASSERT_EQ(noting.size(), 1u) << "no one record notes " << partial;
    const std::string record = noting.front();
    ASSERT_EQ(damageRecord(GetParam().damage, record, partial), "");

    KilledRuns::Settings shim{{"LD_PRELOAD", FS_SHIM_PRELOAD}};
    if (GetParam().damage == Damage::Unreadable) {
        shim.emplace_back("FS_SHIM_UNREADABLE", record);
    }
    const Ran next = KilledRuns::runIn(sandbox, convert, shim);
    EXPECT_TRUE(next.exitedWell) << next.output;
    EXPECT_TRUE(fs::exists(partial)) << "the killed run's output was removed";
    const std::string named = "left " + partial + ", ";
    const std::size_t at = next.output.find(named);
    EXPECT_NE(at, std::string::npos) << "the killed run's output is not named:\n" << next.output;
    EXPECT_EQ(next.output.find(named, at + 1), std::string::npos)
        << "the killed run's output is named more than once:\n"
        << next.output;
    EXPECT_NE(next.output.find(record), std::string::npos)
        << "the record that cannot be read is not named:\n"
        << next.output;
    EXPECT_EQ(TestSupport::readFile(users), kUsersText);

    // The window's start sweeps its output folder too, and says the same.
    sandbox.setOutputFolder(QString::fromStdString(out));
    QProcessEnvironment added;
    for (const auto& setting : shim) {
        added.insert(QString::fromStdString(setting.first),
                     QString::fromStdString(setting.second));
    }
    auto app = sandbox.startWith(added);
    const QString told = QStringLiteral("StaleOutputSweep: left %1, ").arg(
        QString::fromStdString(partial));
    EXPECT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), told, 60000))
        << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
    AppSandbox::stop(*app);
    EXPECT_TRUE(fs::exists(partial)) << "the window's start removed the killed run's output";
    EXPECT_EQ(TestSupport::readFile(users), kUsersText);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedRecord,
    ::testing::Values(DamageCase{"CutInsideALine", Damage::CutInsideALine},
                      DamageCase{"Emptied", Damage::Emptied},
                      DamageCase{"OtherBytes", Damage::OtherBytes},
                      DamageCase{"Folder", Damage::Folder}, DamageCase{"Pipe", Damage::Pipe},
                      DamageCase{"Unreadable", Damage::Unreadable}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
