// The conversion window's time left on a real batch: seven generated clips
// of different lengths converted two at once by the converter, polled every
// 500 ms as the window polls it. For each poll it prints the seconds the
// batch really still took, the figure of the per-task speed formula (mean
// media seconds per running second of each task) and the figure of the
// batch's recent pace (TimeLeftEstimate), and at the end the mean error of
// both; also the poll trace (running seconds, media seconds done, media
// seconds left) that the window's tests replay.
//   timeleft_bench [width height]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "AVBased/avimporter.h"
#include "AVBased/converter.h"
#include "BenchKit.h"
#include "ConversionItem.h"
#include "ConversionProgress.h"
#include "ConvertTasks.h"

namespace {

struct Poll {
    double time;
    double done;
    double left;
    bool hasSpeedFigure;
    double speedFigure;
    double paceFigure;
};

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 360;
    const std::string folder = BenchKit::makeFolder("timeleft");
    const int lengths[] = {3, 6, 9, 4, 7, 12, 5};
    std::vector<std::string> sources;
    for (int i = 0; i < 7; ++i) {
        const std::string path = folder + "/clip" + std::to_string(i) + ".mp4";
        if (!BenchKit::makeSource(path, width, height, 25, lengths[i])) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            return 1;
        }
        sources.push_back(path);
    }
    ConvertTasks::ProfilePtr profile = ConvertTasks::installedProfile(10001001);
    ConvertTasks::ConverterPtr converter(CreateAVConverter(nullptr));
    if (!profile || !converter) {
        std::fprintf(stderr, "no profile or converter\n");
        return 1;
    }
    converter->SetCpuCoreCount(2);
    converter->SetMaxProcessCount(2);
    std::vector<std::unique_ptr<ConversionItem>> rows;
    QList<ConversionItem*> list;
    for (int i = 0; i < 7; ++i) {
        const std::string timeline = ConvertTasks::timelineFor(sources[i], folder, i);
        const std::string output = folder + "/out" + std::to_string(i) + ".mp4";
        const int id = converter->AddTask(timeline.c_str(), output.c_str(), profile.get(), 0,
                                          AVBased::IMPORTER_SIMPLE_EDIT);
        auto row = std::make_unique<ConversionItem>();
        row->taskInfo = converter->GetTaskInfo(id);
        row->duration = lengths[i];
        list.append(row.get());
        rows.push_back(std::move(row));
    }
    std::printf("load %s, %u cores, 7 clips %dx%d, two at once\n", BenchKit::loadAverage().c_str(),
                BenchKit::coreCount(), width, height);
    const auto start = std::chrono::steady_clock::now();
    converter->Start();
    TimeLeftEstimate pace;
    std::vector<Poll> polls;
    while (converter->HasPendingTasks()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const ConversionTotals totals = sumConversionProgress(list);
        pace.addSample(now, totals.doneMedia);
        polls.push_back({now, totals.doneMedia, totals.remainingMedia, totals.hasTimeLeft,
                         static_cast<double>(totals.timeLeftSeconds),
                         pace.secondsLeft(totals.remainingMedia)});
    }
    const double end =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("batch took %.1f s\n", end);
    std::printf("%7s %9s %9s %8s %8s %8s\n", "t", "done", "left", "real", "speed", "pace");
    double speedError = 0;
    double paceError = 0;
    int counted = 0;
    for (const Poll& p : polls) {
        const double real = end - p.time;
        std::printf(
            "%7.2f %9.2f %9.2f %8.1f %8s %8s\n", p.time, p.done, p.left, real,
            p.hasSpeedFigure ? std::to_string(static_cast<int>(p.speedFigure)).c_str() : "N/A",
            p.paceFigure >= 0 ? std::to_string(static_cast<int>(std::ceil(p.paceFigure))).c_str()
                              : "N/A");
        if (p.time >= 3.0 && p.hasSpeedFigure && p.paceFigure >= 0) {
            speedError += std::fabs(p.speedFigure - real);
            paceError += std::fabs(std::ceil(p.paceFigure) - real);
            ++counted;
        }
    }
    if (counted > 0) {
        std::printf("mean error after 3 s: speed formula %.1f s, recent pace %.1f s\n",
                    speedError / counted, paceError / counted);
    }
    std::printf("trace {running seconds, media done, media left}:\n");
    for (const Poll& p : polls) {
        std::printf("    {%.2f, %.2f, %.2f},\n", p.time, p.done, p.left);
    }
    converter.reset();
    BenchKit::removeFolder(folder);
    return 0;
}
