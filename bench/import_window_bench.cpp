// Import benchmark of the main window.
//
//   import_window_bench   makes 500 small media files with the ffmpeg command
//                         line (import_bench's kinds), then times, three
//                         times each and alternating, their import through
//                         the main window's import routine (progress dialog,
//                         files read on the window's worker threads, a task
//                         per file in the list) and the AV manager's bare
//                         reading of the same files in list order. Prints the
//                         medians; the last line is "ratio=<window/engine>".
//
// The window reads and writes per-user files, so the benchmark first starts
// itself again with HOME, the XDG folders and TMPDIR in a fresh temporary
// folder (removed at the end). It runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise; an unexpected message box closes itself.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "AVBased.h"
#include "BenchKit.h"
#include "ImportProber.h"
#include "ImportSamples.h"
#include "WindowHarness.h"
#include "mymainwindow.h"

namespace {


constexpr int kFileCount = 500;
constexpr int kRounds = 3;
const char kSandboxVariable[] = "TARVO_IMPORT_BENCH_HOME";

}  // namespace

int main(int argc, char** argv) {
    const int sandboxed =
        WindowHarness::reenterInSandbox(argv, kSandboxVariable, "import_window_bench");
    if (sandboxed >= 0) {
        return sandboxed;
    }
    WindowHarness::prepareEnvironment();
    QApplication app(argc, argv);
    if (!WindowHarness::setUpProgram()) {
        return 1;
    }

    // A folder of this run's own: the end removes it and nothing else.
    const std::string folder = BenchKit::makeFolder("import_window_bench");
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", BenchKit::workFolderFailure().c_str());
        return 1;
    }
    const std::vector<std::string> files = ImportSamples::make(folder, kFileCount);
    if (files.empty()) {
        BenchKit::removeFolder(folder);
        return 1;
    }
    QStringList paths;
    for (const std::string& file : files) {
        paths.append(QString::fromStdString(file));
    }
    ImportSamples::warmCache(files);

    AVBased::IAVManager* manager =
        CreateAVManager(QCoreApplication::applicationDirPath().toUtf8().constData(), 0);
    if (manager == nullptr) {
        std::fprintf(stderr, "CreateAVManager failed: %s\n", GetTarvoException()->GetMessage());
        BenchKit::removeFolder(folder);
        return 1;
    }
    int status = 0;
    {
        MyMainWindow window(nullptr, nullptr);
        window.show();
        QCoreApplication::processEvents();

        std::vector<double> engineSeconds;
        std::vector<double> windowSeconds;
        int engineFailures = 0;
        int tasks = 0;
        for (int round = 0; round < kRounds; ++round) {
            const ImportSamples::EngineRead engine = ImportSamples::readWithEngine(manager, files);
            engineSeconds.push_back(engine.seconds);
            engineFailures += engine.failures;

            const auto start = std::chrono::steady_clock::now();
            window.importTaskList(paths);
            windowSeconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            tasks = window.taskItems().size();
            window.on_clearButton_clicked();
            if (tasks != kFileCount) {
                status = 1;
            }
        }
        const double engine = BenchKit::median(engineSeconds);
        const double windowed = BenchKit::median(windowSeconds);
        std::printf("files=%d tasks=%d engine_failures=%d window_reader_threads=%d\n", kFileCount,
                    tasks, engineFailures, Internal::ImportProber::threadsFor(kFileCount));
        std::printf("engine_seconds=%.3f\n", engine);
        std::printf("window_seconds=%.3f\n", windowed);
        std::printf("ratio=%.3f\n", engine > 0 ? windowed / engine : 0.0);
        if (engineFailures != 0) {
            status = 1;
        }
    }
    manager->ReleaseUselessImporters();
    manager->Free();
    BenchKit::removeFolder(folder);
    return status;
}
