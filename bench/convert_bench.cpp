// The converter library (libkovrane.so) against the ffmpeg command line.
//
//   convert_bench --benchmark [--seconds N] [--rounds N] [--tasks N] [--task-threads N]
//                 [--nice N]
//
// (any of the options alone also asks for the benchmark; without arguments
// the program prints its usage and ends with status 2, as it does for an
// argument it does not know):
// 1. Speed: a generated 1080p H.264/AAC source is converted with the
//    installed "MP4 H.264 Video" profile through IAVConverter (a timeline
//    task) and with the ffmpeg command line at the profile's settings
//    (libx264 at its defaults, AAC 128 kbit/s, 44.1 kHz stereo), each in a
//    child process; paired rounds, median ratio.
// 2. Queue scaling: N tasks at once against one task, every task with the
//    same codec thread budget (SetCpuCoreCount); throughput ratio against
//    the number of tasks that fit the cores.
// 3. Peak memory (max RSS) of one conversion against the command line's.
// The last line is "ratio=<our fps / ffmpeg fps>". Figures only; nothing
// here fails on a time.
//
//   convert_bench --profile <ID> --out <folder> [--at-once N] [--range A-B]
//                 [--split-size BYTES] [--] <input>...
//
// converts each media file (from A to B seconds of it with --range, as a
// trim in the program's task list gives it; a re-encode cut into
// "_Part<n>" files of at most BYTES with --split-size, as the split
// window's "by size" cuts it) as the program's conversion job does
// (ProgramTasks.h: the program's task profile fitted to the source, the
// task's timeline started as the conversion window starts it), N tasks at
// once (1 unless told), and prints each one's final state, its output
// file(s) and, for every failure, the reason. Outputs are named as the
// program names them: "<input's name><extension>", or the first free
// "<input's name>(n)<extension>" when a file or folder of that name exists
// or an earlier input took it, so no file is ever replaced. With the full-disc copy
// profile (10001701) each input is a DVD or Blu-ray folder copied whole as
// the program's "Copy the entire disc" copies it, into a folder named after
// the disc (the next free name "<name>(n)" when taken). With --merge the
// media files are converted one after another into one file named after
// the first, as the conversion window's "Merge into one file" makes it;
// that one task is told under the first file's name.
//
//   convert_bench --profile <ID> --out <folder> --title N [--chapters A-B] <disc>...
//   convert_bench --list <disc>...
//
// take DVDs (a VIDEO_TS folder, an IFO file or an image) and Blu-ray discs
// (a BDMV folder, the folder holding it, or an image). The first converts
// title N (from 1, in the importer's or the loader's order) of each disc, or
// its chapters A to B, as the program does: a DVD title through the DVD
// importer's locator; a Blu-ray title's clips written as its timeline, made
// into a task as a media file is (the profile fitted to the title, the
// timeline the source of a stream copy and the item of the task's timeline
// otherwise). The time each conversion took is printed. The second prints,
// one line each, every title of each disc (number, [play list,] duration,
// chapter count and start times) and its streams (kind, id, codec, channels,
// language) as the importer or the loader sees them.
//
// After "--" every argument is an input, also one beginning with "-".
// SIGTERM, SIGINT and SIGHUP stop the run: the converter stops its tasks
// (their unfinished files go; the benchmark passes the signal on to the
// conversion under way in its child process and waits for it), the run's
// work folder under $TMPDIR (else /tmp) is removed, and the run ends by the
// signal, as it would had the signal not been caught; a listing, and a run
// that has made nothing yet, ends by it at once. A run that has not ended
// within twenty seconds of the signal waits on something that does not
// answer (a source on a file system gone): it ends by the signal as it
// stands, saying so and naming the work folder it leaves, whatever it waits
// on, from its first call on (the signals are caught before anything else
// is done). A signal ignored when the run starts (nohup) stays ignored, in
// the run and in its children.
// A run killed outright (SIGKILL) leaves its work folder behind; the next
// run removes the work folders whose run is gone before it makes its own,
// and what such runs left unfinished in its output folder before it names
// its outputs (each said on standard output). An input that is no file (a
// named pipe, a socket, a character device) is refused before anything
// opens it, its reason saying what it is.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AVBased/avimporter.h"
#include "AVBased/converter.h"
#include "AVBased/profile.h"
#include "AbandonedFolders.h"
#include "BenchKit.h"
#include "TarvoRuntime.h"
#include "ConvertTasks.h"
#include "DebugToLog.h"
#include "DiscTasks.h"
#include "DiscPath.h"
#include "DiscTitles.h"
#include "EngineError.h"
#include "HiddenNames.h"
#include "NotedKinds.h"
#include "ProgramTasks.h"
#include "pathnaming.h"

using namespace BenchKit;
using namespace ConvertTasks;

namespace {

constexpr int kMp4H264Profile = 10001001;
const char* const kStateNames[] = {"waiting",   "running", "paused",
                                   "cancelled", "error",   "finished"};

// The converter in a child process, like the command line.
Measure runConverter(const std::vector<TaskSpec>& tasks, int threads, int atOnce) {
    return inChild([&] { return convertAll(tasks, kMp4H264Profile, threads, atOnce); });
}

// The command line at the installed MP4 H.264 profile's settings: H.264 at
// libx264's defaults (the profile's automatic bit rate), the source's size
// and rate, AAC at 128 kbit/s, 44.1 kHz, stereo, index at the front.
Measure runFfmpeg(const std::string& input, const std::string& output) {
    return runCommand(ffmpegCommand(input,
                                    "-map 0:v:0 -map 0:a:0 -c:v libx264 -c:a aac -b:a 128k "
                                    "-ar 44100 -ac 2 -movflags +faststart",
                                    output));
}

struct Options {
    int seconds = 20;
    int fps = 25;
    int rounds = 3;
    int tasks = 4;
    int taskThreads = 2;
    int nice = 0;
};

// The work folders of this program's runs (makeWorkFolder's prefixes): the
// benchmark's and a conversion run's.
constexpr const char* kBenchmarkFolder = TarvoBased::noted::kBenchmark;
constexpr const char* kRunFolder = TarvoBased::noted::kBenchmarkRun;

// Removes the work folders of runs that were killed before they could.
void sweepKilledRuns() {
    for (const char* prefix : {kBenchmarkFolder, kRunFolder}) {
        sweepAbandonedFolders(prefix);
    }
}

// When an interrupting signal came: folder is removed and the run ends by
// the signal.
void leaveOnInterrupt(const std::string& folder) {
    if (const int signal = interrupted()) {
        removeWorkFolder(folder);
        std::printf("interrupted by signal %d (%s)\n", signal, strsignal(signal));
        endBySignal(signal);
    }
}

// The benchmark's timeline n of source, written over a file reserved in
// folder (makeWorkFile).
std::string benchmarkTimeline(const std::string& source, const std::string& folder, int n) {
    makeWorkFile(folder, "task" + std::to_string(n) + ".seix", kBenchmarkFolder);
    return timelineFor(source, folder, n);
}

int benchmark(const Options& o) {
    setNice(o.nice);
    endAtOnceOnInterrupt(false);
    sweepKilledRuns();
    const std::string folder = makeWorkFolder(kBenchmarkFolder);
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", workFolderFailure().c_str());
        return 1;
    }
    const unsigned cores = coreCount();
    const int frames = o.seconds * o.fps;
    const std::string source = makeWorkFile(folder, "source_1080p.mp4", kBenchmarkFolder);
    const std::string ffmpegOutput = makeWorkFile(folder, "ffmpeg.mp4", kBenchmarkFolder);
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::printf("cores=%u nice=%d source=1920x1080 %d fps %d s (%d frames), profile %d\n", cores,
                o.nice, o.fps, o.seconds, frames, kMp4H264Profile);
    std::fflush(stdout);
    if (!makeSource(source, 1920, 1080, o.fps, o.seconds)) {
        leaveOnInterrupt(folder);
        std::fprintf(stderr, "cannot make the source\n");
        removeWorkFolder(folder);
        return 1;
    }

    // 1 and 3: one conversion, every core, against the command line.
    const std::vector<TaskSpec> one = {
        {benchmarkTimeline(source, folder, 0), folder + "/converter.mp4", true}};
    const Comparison speed = compareRounds(
        o.rounds, frames, "converter", [&] { return runFfmpeg(source, ffmpegOutput); },
        [&] { return runConverter(one, static_cast<int>(cores), 1); });
    leaveOnInterrupt(folder);

    // 2: the queue, several tasks at once against one, the same budget each.
    std::vector<TaskSpec> many;
    for (int i = 0; i < o.tasks; ++i) {
        many.push_back({benchmarkTimeline(source, folder, i + 1),
                        folder + "/queue" + std::to_string(i) + ".mp4", true});
    }
    const Measure single = runConverter({many.front()}, o.taskThreads, 1);
    const Measure together = runConverter(many, o.taskThreads, o.tasks);
    leaveOnInterrupt(folder);
    const int fit =
        std::max(1, std::min(o.tasks, static_cast<int>(cores) / std::max(1, o.taskThreads)));
    std::printf(
        "queue: 1 task %.2f s cpu %.1f s%s, %d tasks at once %.2f s cpu %.1f s%s, %d codec "
        "threads each\n",
        single.seconds, single.cpuSeconds, single.ok ? "" : " FAILED", o.tasks, together.seconds,
        together.cpuSeconds, together.ok ? "" : " FAILED", o.taskThreads);
    if (single.ok && together.ok) {
        const double scaling = o.tasks * single.seconds / together.seconds;
        std::printf("queue_scaling=%.2f cores=%u tasks_that_fit=%d goal=%.2f\n", scaling, cores,
                    fit, 0.85 * fit);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    removeWorkFolder(folder);
    if (speed.ratios.empty()) {
        std::printf("ratio=n/a (a conversion failed)\n");
        return 1;
    }
    std::printf("speed: ffmpeg_fps=%.2f converter_fps=%.2f (best rounds) goal ratio>=0.97\n",
                frames / speed.bestFfmpeg.seconds, frames / speed.bestOurs.seconds);
    std::printf(
        "peak memory: ffmpeg_max_rss_kib=%ld converter_max_rss_kib=%ld rss_ratio=%.3f "
        "goal<=1.2\n",
        speed.bestFfmpeg.maxRssKb, speed.bestOurs.maxRssKb, median(speed.rssRatios));
    std::printf("ratio=%.3f\n", median(speed.ratios));
    return 0;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string fileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reason the log gives for the task's failure.
std::string failureReason(const std::string& logPath, int id) {
    GetTarvoLogger()->Flush();
    std::ifstream in(logPath);
    const std::string mark = "Task " + std::to_string(id) + " failed: ";
    std::string line, reason;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(mark);
        if (at != std::string::npos) {
            reason = line.substr(at + mark.size());
        }
    }
    return reason;
}

// Which part of each input is converted: a title of a disc (0: the inputs
// are files), a stretch of a file.
struct DiscChoice {
    int title = 0;
    int firstChapter = 0;  // 0: the whole title
    int lastChapter = 0;
    ProgramTasks::Trim trim;
    double bytesPerFile = 0;  // > 0: each re-encoded file's output cut to this size
};

// The title timeline of the chosen part of a disc, written into work;
// "" with the reason on stderr when the disc or the part cannot be read.
std::string discTimeline(const std::string& disc, const DiscChoice& choice, const std::string& work,
                         int n, std::string* error) {
    std::vector<DiscTitles::Title> titles;
    if (!DiscTitles::readTitles(disc, &titles, error)) {
        return "";
    }
    if (choice.title > static_cast<int>(titles.size())) {
        *error = "the disc has " + std::to_string(titles.size()) + " titles, not " +
                 std::to_string(choice.title);
        return "";
    }
    const DiscTitles::Title& title = titles[choice.title - 1];
    if (!title.problem.empty()) {
        *error = "title " + std::to_string(choice.title) + " (" + title.playlist +
                 ") cannot be played: " + title.problem;
        return "";
    }
    const std::vector<DiscTitles::Clip> clips =
        DiscTitles::titleClips(title, choice.firstChapter, choice.lastChapter);
    if (clips.empty()) {
        *error = "title " + std::to_string(choice.title) + " has " +
                 DiscTitles::chaptersText(title) + ", not " + std::to_string(choice.firstChapter) +
                 " to " + std::to_string(choice.lastChapter);
        return "";
    }
    const std::string name = "title" + std::to_string(n) + ".seix";
    makeWorkFile(work, name, kRunFolder);
    return DiscTitles::writeTitleTimeline(clips, title, work, name);
}

int listDiscs(const std::vector<std::string>& discs) {
    int failures = 0;
    for (const std::string& disc : discs) {
        std::vector<DiscTitles::Title> titles;
        std::string error;
        if (!DiscTitles::readTitles(disc, &titles, &error)) {
            std::printf("%s: %s\n", disc.c_str(), error.c_str());
            ++failures;
            continue;
        }
        failures += DiscTitles::printTitles(disc, titles) > 0 ? 1 : 0;
    }
    return failures == 0 ? 0 : 1;
}

// Whether a disc input is a Blu-ray disc: a folder of a Blu-ray disc's (a
// BDMV folder, or one holding it), which the loader says what it lacks of,
// or an image or device the loader reads; else it is taken for a DVD.
bool isBluray(const std::string& disc) {
    struct stat info {};
    if (::stat(disc.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        try {
            (void)enginebluray::locateDisc(disc);
            return true;
        } catch (const enginecommon::EngineError&) {
            return false;
        }
    }
    std::vector<DiscTitles::Title> titles;
    std::string error;
    return DiscTitles::readTitles(disc, &titles, &error);
}

// What one input became: the task's id (-1 when it was not added, with the
// reason) and the output it writes.
struct Job {
    int id = -1;
    std::string output;
    std::string error;
};

// Whether an earlier job writes the path.
std::function<bool(const std::string&)> takenBy(const std::vector<Job>& earlier) {
    return [&earlier](const std::string& path) {
        return std::any_of(earlier.begin(), earlier.end(),
                           [&path](const Job& job) { return job.output == path; });
    };
}

// The output wanted at wanted, named as the program names its outputs
// (its "Rename" rule): wanted itself when nothing (file, folder or link)
// is there and no earlier job took it, else the first free
// "<stem>(n)<extension>" beside it. A user's file is never replaced.
std::string freeOutput(const std::string& stem, const std::string& wanted,
                       const std::vector<Job>& earlier) {
    return makePath(stem.c_str(), wanted.c_str(), takenBy(earlier));
}

// The output named name + suffix + extension in out, made free by the
// program's naming rule. A whole name beyond the folder's limit is cut in
// name, on whole UTF-8 characters, so that the suffix (a title's number)
// stays whole, also with a count "(n)" up to 99 after it.
std::string namedOutput(const std::string& name, const std::string& suffix,
                        const std::string& extension, const std::string& out,
                        const std::vector<Job>& earlier) {
    const std::size_t limit = enginecommon::nameLimit(out);
    const std::size_t fixed = suffix.size() + std::strlen("(99)") + extension.size();
    const std::string stem =
        (name.size() + suffix.size() + extension.size() <= limit
             ? name
             : enginecommon::fitName(name, limit > fixed ? limit - fixed : 1)) +
        suffix;
    return freeOutput(stem, out + "/" + stem + extension, earlier);
}

// The output of input in out: the input's name without its extension, the
// suffix, then extension ("" keeps the input's own), as namedOutput names
// it.
std::string outputFor(const std::string& input, const std::string& out, const std::string& suffix,
                      const std::string& extension, const std::vector<Job>& earlier) {
    const std::string name = fileName(input);
    const std::size_t dot = name.rfind('.');
    const std::string ext =
        !extension.empty() ? extension : dot == std::string::npos ? "" : name.substr(dot);
    return namedOutput(dot == std::string::npos ? name : name.substr(0, dot), suffix, ext, out,
                       earlier);
}

// The timeline of the run's task n, reserved in work (makeWorkFile).
std::string taskTimeline(const std::string& work, int n) {
    return makeWorkFile(work, "task" + std::to_string(n) + ".seix", kRunFolder);
}

// The job of one input, added to converter as the program adds it.
Job addJob(AVBased::IAVConverter& converter, ProgramTasks::TaskMaker& maker,
           AVBased::IProfile& profile, int profileId, const std::string& input, int n,
           const std::string& out, const DiscChoice& disc, const std::string& work,
           const std::vector<Job>& earlier) {
    Job job;
    const bool remux = profile.GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_REMUX ||
                       profile.GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_NO_EDIT;
    const std::string extension = profile.GetFormat()->GetExtension();
    if (profileId == ProgramTasks::kFullDiscCopyProfile) {
        job.id = ProgramTasks::addDiscCopy(converter, input, isBluray(input), out, profile,
                                           takenBy(earlier), &job.output, &job.error);
        return job;
    }
    if (disc.title > 0 && !isBluray(input)) {
        DiscTasks::DiscTask task;
        if (!DiscTasks::discTask(input, disc.title, disc.firstChapter, disc.lastChapter, profile,
                                 maker.device(), taskTimeline(work, n), &task, &job.error)) {
            return job;
        }
        // A DVD title keeps its program stream for ".*".
        job.output = namedOutput(task.name, task.suffix, extension == ".*" ? ".VOB" : extension,
                                 out, earlier);
        GetTarvoException()->Clear();
        job.id = converter.AddTask(task.source.c_str(), job.output.c_str(),
                                   task.profile->profile(), 0, task.importer.c_str());
        if (job.id < 0) {
            job.error = GetTarvoException()->GetMessage();
        } else if (remux && (task.startMs > 0 || task.lengthMs > 0)) {
            converter.SetTaskTimeRange(job.id, task.startMs, task.lengthMs);
        }
        return job;
    }
    if (disc.title > 0) {
        const std::string suffix =
            "_title" + std::to_string(disc.title) +
            (disc.firstChapter > 0 ? "_chapters" + std::to_string(disc.firstChapter) + "-" +
                                         std::to_string(disc.lastChapter)
                                   : "");
        job.output =
            outputFor(input, out, suffix, extension == ".*" ? ".m2ts" : extension, earlier);
        const std::string title = discTimeline(input, disc, work, n, &job.error);
        if (title.empty()) {
            return job;
        }
        job.id = maker.addTitleTask(converter, title, job.output, profile, taskTimeline(work, n),
                                    &job.error);
        return job;
    }
    job.output = outputFor(input, out, "", extension == ".*" ? "" : extension, earlier);
    job.id = maker.addFileTask(converter, input, job.output, profile, taskTimeline(work, n),
                               &job.error, disc.trim, disc.bytesPerFile);
    return job;
}

// Why the task failed: its record's reason, else the log's, else its state.
std::string failureOf(const Job& job, const AVBased::ConvertTaskInfo* info,
                      const std::string& log) {
    std::string reason = job.id < 0 ? job.error : "";
    if (reason.empty() && info != nullptr && info->state.load() == AVBased::CONVERT_TASK_ERROR) {
        reason = info->failureReason;
    }
    if (reason.empty() && job.id >= 0) {
        reason = failureReason(log, job.id);
    }
    if (reason.empty()) {
        const int state = info != nullptr ? info->state.load() : -1;
        reason = job.id < 0 ? "the task was not added"
                            : std::string("the task ended ") +
                                  (state >= 0 && state <= 5 ? kStateNames[state] : "unknown");
    }
    return reason;
}

// The job of inputs merged into one output, named after the first input,
// as the window's "Merge into one file" names it.
Job addMergedJob(AVBased::IAVConverter& converter, ProgramTasks::TaskMaker& maker,
                 AVBased::IProfile& profile, const std::vector<std::string>& inputs,
                 const std::string& out, const std::string& work) {
    Job job;
    const std::string extension = profile.GetFormat()->GetExtension();
    job.output = outputFor(inputs.front(), out, "", extension == ".*" ? "" : extension, {});
    job.id = maker.addMergedTask(converter, inputs, job.output, profile, taskTimeline(work, 0),
                                 &job.error);
    return job;
}

int convertInputs(int profileId, const std::string& out, const std::vector<std::string>& inputs,
                  const DiscChoice& disc, int atOnce, bool merge) {
    ProfilePtr profile = installedProfile(profileId);
    if (!profile) {
        if (GetTarvoException()->GetCode() == ERR_NOT_FOUND) {
            std::fprintf(stderr, "no installed profile %d in %s/profile\n", profileId,
                         programFolder().c_str());
        } else {
            // Damaged, or asking for what no profile may hold: the reason.
            std::fprintf(stderr, "installed profile %d cannot be used: %s\n", profileId,
                         GetTarvoException()->GetMessage());
        }
        return 2;
    }
    endAtOnceOnInterrupt(false);
    sweepKilledRuns();
    sweepOutputFolder(out);
    const std::string work = makeWorkFolder(kRunFolder);
    if (work.empty()) {
        std::fprintf(stderr, "%s\n", workFolderFailure().c_str());
        return 1;
    }
    const std::string log = makeWorkFile(work, "App.log", kRunFolder);
    GetTarvoLogger()->OpenLog(log.c_str(), 0);
    GetTarvoLogger()->Configure(0, 1);
    writeHeldDebugLines();
    ConverterPtr converter(CreateAVConverter(nullptr));
    converter->SetMaxProcessCount(atOnce);
    std::vector<Job> jobs;
    {
        ProgramTasks::TaskMaker maker;
        if (merge) {
            jobs.push_back(addMergedJob(*converter, maker, *profile, inputs, out, work));
        } else {
            for (std::size_t i = 0; i < inputs.size() && interrupted() == 0; ++i) {
                jobs.push_back(addJob(*converter, maker, *profile, profileId, inputs[i],
                                      static_cast<int>(i), out, disc, work, jobs));
            }
        }
    }
    const auto started = std::chrono::steady_clock::now();
    if (interrupted() == 0) {
        converter->Start();
    }
    while (interrupted() == 0 && converter->HasPendingTasks()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (interrupted() != 0) {
        // The converter stops its tasks and removes their unfinished files.
        converter.reset();
        GetTarvoLogger()->CloseLog();
        leaveOnInterrupt(work);
    }
    std::printf("seconds=%.2f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    int failures = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        AVBased::ConvertTaskInfo* info = job.id >= 0 ? converter->GetTaskInfo(job.id) : nullptr;
        const int state = info ? info->state.load() : -1;
        std::printf("%s\n  state=%d (%s)\n", inputs[i].c_str(), state,
                    state >= 0 && state <= 5 ? kStateNames[state] : "not added");
        if (state == AVBased::CONVERT_TASK_FINISHED) {
            // The name written: another file may have been at job.output.
            const std::string o = info->outputPath[0] != '\0' ? info->outputPath : job.output;
            if (exists(o)) {
                std::printf("  output=%s\n", o.c_str());
            }
            const std::size_t dot = o.rfind('.');
            for (int part = 1;; ++part) {
                const std::string p = o.substr(0, dot) + "_Part" + std::to_string(part) +
                                      (dot == std::string::npos ? "" : o.substr(dot));
                if (!exists(p)) {
                    break;
                }
                std::printf("  output=%s\n", p.c_str());
            }
        } else {
            ++failures;
            std::printf("  reason=%s\n", failureOf(job, info, log).c_str());
        }
    }
    converter.reset();
    GetTarvoLogger()->CloseLog();
    removeWorkFolder(work);
    return failures == 0 ? 0 : 1;
}

// Every way to run the program, for --help and for a call it cannot take.
void printUsage(FILE* to) {
    std::fprintf(to,
                 "usage: convert_bench --benchmark [--seconds N] [--rounds N] [--tasks N]\n"
                 "                     [--task-threads N] [--nice N]\n"
                 "       convert_bench --profile <ID> --out <folder> [--at-once N]\n"
                 "                     [--title N [--chapters A-B] | --range A-B | --merge]\n"
                 "                     [--split-size BYTES] [--] <input>...\n"
                 "       convert_bench --list <disc>...\n"
                 "       convert_bench --help\n"
                 "--benchmark: the converter against the ffmpeg command line (speed, tasks at\n"
                 "  once, peak memory) on a generated 1080p source; several minutes\n"
                 "--profile: converts each input with the installed profile ID into folder\n"
                 "--range: converts A to B seconds of each media file\n"
                 "--merge: converts the media files one after another into one file\n"
                 "--split-size: cuts each media file's re-encoded output into files of at most\n"
                 "  BYTES, as the split window's \"by size\" does\n"
                 "--list: the titles and streams of each DVD or Blu-ray disc\n");
}

int run(int argc, char** argv) {
    routeDebugToLog();
    Options o;
    int profileId = 0;
    bool list = false;
    bool merge = false;  // the inputs into one output
    DiscChoice disc;
    int atOnce = 1;
    std::string out;
    std::vector<std::string> inputs;
    bool onlyInputs = false;  // after "--" every argument is an input
    bool benchmarkAsked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const bool hasValue = i + 1 < argc;
        if (onlyInputs) {
            inputs.push_back(key);
        } else if (key == "--") {
            onlyInputs = true;
        } else if (key == "--help" || key == "-h") {
            printUsage(stdout);
            return 0;
        } else if (key == "--benchmark") {
            benchmarkAsked = true;
        } else if (key == "--list") {
            list = true;
        } else if (key == "--merge") {
            merge = true;
        } else if (key == "--title" && hasValue) {
            disc.title = std::atoi(argv[++i]);
        } else if (key == "--chapters" && hasValue) {
            if (std::sscanf(argv[++i], "%d-%d", &disc.firstChapter, &disc.lastChapter) != 2 ||
                disc.firstChapter < 1 || disc.lastChapter < disc.firstChapter) {
                std::fprintf(stderr, "--chapters takes A-B, 1 <= A <= B\n");
                return 2;
            }
        } else if (key == "--range" && hasValue) {
            double from = 0, to = 0;
            if (std::sscanf(argv[++i], "%lf-%lf", &from, &to) != 2 || from < 0 || to <= from) {
                std::fprintf(stderr, "--range takes A-B seconds, 0 <= A < B\n");
                return 2;
            }
            disc.trim.startMs = static_cast<int>(std::lround(from * 1000));
            disc.trim.endMs = static_cast<int>(std::lround(to * 1000));
        } else if (key == "--split-size" && hasValue) {
            disc.bytesPerFile = std::atof(argv[++i]);
            if (disc.bytesPerFile <= 0) {
                std::fprintf(stderr, "--split-size takes a number of bytes\n");
                return 2;
            }
        } else if (key == "--profile" && hasValue) {
            profileId = std::atoi(argv[++i]);
        } else if (key == "--at-once" && hasValue) {
            atOnce = std::max(1, std::atoi(argv[++i]));
        } else if (key == "--out" && hasValue) {
            out = argv[++i];
        } else if (key == "--seconds" && hasValue) {
            o.seconds = std::atoi(argv[++i]);
            benchmarkAsked = true;
        } else if (key == "--rounds" && hasValue) {
            o.rounds = std::atoi(argv[++i]);
            benchmarkAsked = true;
        } else if (key == "--tasks" && hasValue) {
            o.tasks = std::max(1, std::atoi(argv[++i]));
            benchmarkAsked = true;
        } else if (key == "--task-threads" && hasValue) {
            o.taskThreads = std::max(1, std::atoi(argv[++i]));
            benchmarkAsked = true;
        } else if (key == "--nice" && hasValue) {
            o.nice = std::atoi(argv[++i]);
            benchmarkAsked = true;
        } else if (!key.empty() && key[0] != '-') {
            inputs.push_back(key);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", key.c_str());
            printUsage(stderr);
            return 2;
        }
    }
    if (list) {
        if (inputs.empty()) {
            std::fprintf(stderr, "usage: convert_bench --list <disc>...\n");
            return 2;
        }
        int failures = 0;
        for (std::size_t i = 0; i < inputs.size() && interrupted() == 0; ++i) {
            failures +=
                isBluray(inputs[i]) ? listDiscs({inputs[i]}) : DiscTasks::listDisc(inputs[i]);
        }
        return failures == 0 ? 0 : 1;
    }
    if (profileId != 0 || !out.empty() || disc.title != 0) {
        const bool trimmed = disc.trim.endMs >= 0;
        if (profileId == 0 || out.empty() || inputs.empty() ||
            (disc.firstChapter > 0 && disc.title <= 0) || (trimmed && disc.title != 0) ||
            (merge && (disc.title != 0 || trimmed)) ||
            (disc.bytesPerFile > 0 && (disc.title != 0 || merge))) {
            std::fprintf(stderr,
                         "usage: convert_bench --profile <ID> --out <folder> [--at-once N]\n"
                         "       [--title N [--chapters A-B] | --range A-B | --merge] "
                         "<input>...\n");
            return 2;
        }
        if (profileId == ProgramTasks::kFullDiscCopyProfile && disc.title != 0) {
            std::fprintf(stderr, "a whole-disc copy (profile %d) copies every title: no --title\n",
                         profileId);
            return 2;
        }
        return convertInputs(profileId, out, inputs, disc, atOnce, merge);
    }
    // Nothing asked (no arguments at all), or inputs without a profile.
    if (!benchmarkAsked || !inputs.empty()) {
        printUsage(stderr);
        return 2;
    }
    return benchmark(o);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: a signal ends the run whatever it waits on, at
    // once until the run makes anything of its own.
    catchInterrupts();
    endAtOnceOnInterrupt(true);
    const int status = run(argc, argv);
    if (const int signal = interrupted()) {
        endBySignal(signal);
    }
    return status;
}
