// Conversion benchmark of the main window.
//
//   dispatch_bench [--seconds N] [--tasks N] [--rounds N] [--width W --height H]
//
// Makes N generated H.264/AAC sources (1920x1080, 25 fps, N seconds each by
// default), imports them into the main window and times, alternating and
// several rounds each:
// - the window: from pressing Convert (the dispatch through the relay
//   thread, the timelines, the conversion window set up, shown and started)
//   to the first progress a row of the conversion window reads, and to the
//   window's announcement of the completed batch;
// - the converter alone on the same tasks, driven as convert_bench drives
//   it: the timelines the window wrote in its first round (with the tasks'
//   default edits), each task's profile adjusted as the window adjusts it,
//   the window's core and process counts; from Start to the first progress
//   and to no pending task.
// Prints the medians; the last line is "ratio=<window batch / converter
// batch>". Figures only; nothing here fails on a time.
//
// The window reads and writes per-user files, so the benchmark first starts
// itself again in a private home (removed at the end). It runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include "AVBased/converter.h"
#include "AVBased/deviceprofile.h"
#include "BenchKit.h"
#include "ConversionDialog.h"
#include "ConvertTasks.h"
#include "TaskOutputProfile.h"
#include "WindowHarness.h"
#include "mymainwindow.h"

namespace {

namespace fs = std::filesystem;

// The profile library's default, the one the window starts with.
constexpr int kDefaultProfile = 10001001;
// The window's default number of tasks at once (options).
constexpr int kWindowProcessCount = 4;
const char kSandboxVariable[] = "TARVO_DISPATCH_BENCH_HOME";

struct Options {
    int seconds = 10;
    int tasks = 3;
    int rounds = 3;
    int width = 1920;
    int height = 1080;
};

struct Timing {
    bool ok = false;
    double firstProgress = -1;
    double batch = -1;
    // The window only: the conversion window shown and started, and every
    // task's record finished (the window tells it at its next poll).
    double shown = -1;
    double allFinished = -1;
    double cpu = 0;  // processor seconds of this process during the batch
};

// Empties folder, a folder of this run's outputs inside its own work
// folder (BenchKit::makeFolder: new, and only this user may enter it):
// nothing of anyone else's is in it.
void clearFolder(const std::string& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
}

struct DeviceRelease {
    void operator()(AVBased::IDeviceProfile* device) const {
        if (device) {
            device->Release();
        }
    }
};

// One batch through the window, from the Convert press to the completion
// the conversion window announces; the batch is confirmed afterwards. When
// keepTimelines names a folder, the rows' timelines are copied into it
// first ("window<row>.seix").
Timing runWindowBatch(MyMainWindow& window, ConversionDialog& dialog, int tasks,
                      const std::string& keepTimelines) {
    Timing timing;
    auto* rows = dialog.findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
    QElapsedTimer clock;
    bool complete = false;
    const QMetaObject::Connection done =
        QObject::connect(&dialog, &ConversionDialog::MakeNoise, [&](const QString& name) {
            if (name == QLatin1String("Complete") && !complete) {
                complete = true;
                timing.batch = clock.nsecsElapsed() / 1e9;
            }
        });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!dialog.isVisible()) {
            return;
        }
        const double now = clock.nsecsElapsed() / 1e9;
        if (timing.shown < 0) {
            timing.shown = now;
        }
        QAbstractItemModel* model = rows->model();
        bool finished = model->rowCount() > 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (timing.firstProgress < 0 && model->data(model->index(row, 2)).toDouble() > 0.0) {
                timing.firstProgress = now;
            }
            finished = finished &&
                       model->data(model->index(row, 3)).toString() == QLatin1String("Finished");
        }
        if (finished && timing.allFinished < 0) {
            timing.allFinished = now;
        }
    });
    watch.start(20);
    const double cpuBefore = BenchKit::processCpuSeconds();
    clock.start();
    window.on_converterButton_clicked();
    // The window's own event loop runs the batch; the benchmark only waits.
    QEventLoop loop;
    QObject::connect(&dialog, &ConversionDialog::MakeNoise, &loop, &QEventLoop::quit);
    QTimer::singleShot(30 * 60 * 1000, &loop, &QEventLoop::quit);
    if (!complete) {
        loop.exec();
    }
    watch.stop();
    timing.cpu = BenchKit::processCpuSeconds() - cpuBefore;
    QObject::disconnect(done);
    timing.ok = complete && dialog.taskCount() == tasks;
    QAbstractItemModel* model = rows->model();
    for (int row = 0; timing.ok && row < model->rowCount(); ++row) {
        timing.ok = model->data(model->index(row, 3)).toString() == QLatin1String("Finished");
    }
    for (int row = 0; timing.ok && !keepTimelines.empty() && row < dialog.taskCount(); ++row) {
        const std::string copy = keepTimelines + "/window" + std::to_string(row) + ".seix";
        std::error_code failed;
        fs::copy_file(dialog.timelineFilePath(row).toStdString(), copy,
                      fs::copy_options::overwrite_existing, failed);
        timing.ok = !failed;
    }
    if (dialog.isVisible()) {
        dialog.on_startButton_clicked();  // confirms
    }
    QCoreApplication::processEvents();
    return timing;
}

// The window's timelines of its first round, each with the profile the
// window gave its task, on one converter.
Timing runEngineBatch(const std::string& timelines, const std::string& out,
                      const std::vector<std::unique_ptr<TaskOutputProfile>>& profiles, int cores) {
    std::vector<ConvertTasks::TaskSpec> specs;
    std::vector<AVBased::IProfile*> taskProfiles;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        specs.push_back({timelines + "/window" + std::to_string(i) + ".seix",
                         out + "/task" + std::to_string(i) + ".mp4", true});
        taskProfiles.push_back(profiles[i]->profile());
    }
    const double cpuBefore = BenchKit::processCpuSeconds();
    const ConvertTasks::BatchRun run =
        ConvertTasks::runBatch(specs, taskProfiles, cores, kWindowProcessCount, 20);
    Timing timing;
    timing.ok = run.seconds >= 0 && !specs.empty();
    for (int state : run.states) {
        timing.ok = timing.ok && state == AVBased::CONVERT_TASK_FINISHED;
    }
    timing.firstProgress = run.firstProgress;
    timing.batch = run.seconds;
    timing.cpu = BenchKit::processCpuSeconds() - cpuBefore;
    return timing;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const int value = std::atoi(argv[++i]);
        if (key == "--seconds") {
            o.seconds = std::max(1, value);
        } else if (key == "--tasks") {
            o.tasks = std::max(1, value);
        } else if (key == "--rounds") {
            o.rounds = std::max(1, value);
        } else if (key == "--width") {
            o.width = std::max(16, value);
        } else if (key == "--height") {
            o.height = std::max(16, value);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int sandboxed = WindowHarness::reenterInSandbox(argv, kSandboxVariable, "dispatch_bench");
    if (sandboxed >= 0) {
        return sandboxed;
    }
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: dispatch_bench [--seconds N] [--tasks N] [--rounds N] "
                     "[--width W --height H]\n");
        return 2;
    }
    WindowHarness::prepareEnvironment();
    QApplication app(argc, argv);
    if (!WindowHarness::setUpProgram()) {
        return 1;
    }
    std::unique_ptr<AVBased::IDeviceProfile, DeviceRelease> device(CreateDeviceProfile());
    const std::string folder = BenchKit::makeFolder("dispatch-bench");
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", BenchKit::workFolderFailure().c_str());
        return 1;
    }
    const unsigned cores = BenchKit::coreCount();
    std::printf("load average before: %s\n", BenchKit::loadAverage().c_str());
    std::printf("cores=%u tasks=%d source=%dx%d 25 fps %d s each, profile %d, %d at once\n", cores,
                o.tasks, o.width, o.height, o.seconds, kDefaultProfile,
                std::min(o.tasks, kWindowProcessCount));
    std::fflush(stdout);
    const std::string first = folder + "/source0.mp4";
    if (!BenchKit::makeSource(first, o.width, o.height, 25, o.seconds)) {
        std::fprintf(stderr, "cannot make the source\n");
        BenchKit::removeFolder(folder);
        return 1;
    }
    std::vector<std::string> sources = {first};
    QStringList paths = {QString::fromStdString(first)};
    for (int i = 1; i < o.tasks; ++i) {
        sources.push_back(folder + "/source" + std::to_string(i) + ".mp4");
        fs::copy_file(first, sources.back(), fs::copy_options::overwrite_existing);
        paths.append(QString::fromStdString(sources.back()));
    }
    const std::string work = folder + "/work";
    const std::string engineOut = folder + "/engine_out";
    const std::string windowOut = folder + "/window_out";
    fs::create_directories(work);

    int status = 0;
    {
        MyMainWindow window(nullptr, nullptr);
        window.show();
        QCoreApplication::processEvents();
        auto* dialog = window.findChild<ConversionDialog*>();
        auto* output = window.findChild<QComboBox*>(QStringLiteral("outputComboBox"));
        window.importTaskList(paths);
        if (dialog == nullptr || output == nullptr || window.taskItems().size() != o.tasks) {
            std::fprintf(stderr, "the window did not take the sources\n");
            BenchKit::removeFolder(folder);
            return 1;
        }
        output->insertItem(0, QString::fromStdString(windowOut));
        output->setCurrentIndex(0);

        std::vector<std::unique_ptr<TaskOutputProfile>> profiles;
        std::vector<double> engineFirst, engineBatch, windowFirst, windowBatch, ratios;
        for (int round = 1; round <= o.rounds; ++round) {
            clearFolder(engineOut);
            clearFolder(windowOut);
            Timing engine, windowed;
            // Alternate who goes first so drifts in machine load hit both;
            // the window goes first in the first round, whose timelines
            // the converter then runs alone.
            if (round % 2) {
                windowed = runWindowBatch(window, *dialog, o.tasks, round == 1 ? work : "");
                if (round == 1) {
                    // The current profile as the window's dispatch left it
                    // (its writer chosen), adjusted per task.
                    for (TaskItem* task : window.taskItems()) {
                        profiles.push_back(std::make_unique<TaskOutputProfile>());
                        profiles.back()->Build(window.currentProfile(),
                                               TaskProfileSource::FromTask(task), nullptr,
                                               device.get());
                    }
                }
                engine = runEngineBatch(work, engineOut, profiles, static_cast<int>(cores));
            } else {
                engine = runEngineBatch(work, engineOut, profiles, static_cast<int>(cores));
                windowed = runWindowBatch(window, *dialog, o.tasks, "");
            }
            std::printf(
                "round %d: converter first progress %.3f s batch %.2f s cpu %.1f s%s | window shown "
                "%.3f s first progress %.3f s tasks finished %.2f s batch %.2f s cpu %.1f s%s\n",
                round, engine.firstProgress, engine.batch, engine.cpu, engine.ok ? "" : " FAILED",
                windowed.shown, windowed.firstProgress, windowed.allFinished, windowed.batch,
                windowed.cpu, windowed.ok ? "" : " FAILED");
            std::fflush(stdout);
            if (!engine.ok || !windowed.ok) {
                status = 1;
                continue;
            }
            engineFirst.push_back(engine.firstProgress);
            engineBatch.push_back(engine.batch);
            windowFirst.push_back(windowed.firstProgress);
            windowBatch.push_back(windowed.batch);
            ratios.push_back(windowed.batch / engine.batch);
        }
        std::printf("load average after: %s\n", BenchKit::loadAverage().c_str());
        if (ratios.empty()) {
            std::printf("ratio=n/a (a batch failed)\n");
        } else {
            std::printf(
                "convert_to_first_progress: window=%.3f s converter_start_to_first=%.3f s\n",
                BenchKit::median(windowFirst), BenchKit::median(engineFirst));
            std::printf("batch: window=%.2f s converter=%.2f s goal ratio<=1.05\n",
                        BenchKit::median(windowBatch), BenchKit::median(engineBatch));
            std::printf("ratio=%.3f\n", BenchKit::median(ratios));
        }
    }
    BenchKit::removeFolder(folder);
    return status;
}
