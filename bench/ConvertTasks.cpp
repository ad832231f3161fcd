/*
 * Turns task lists into one timed run of the converter library. Both runBatch forms end in the one
 * taking a profile per task, which adds the tasks, starts the converter and polls it from the
 * calling thread until nothing is pending. runTasks keeps only the states of such a run, and
 * convertAll loads a profile by number first and reduces the states to one answer. The profile
 * objects are borrowed, so a caller keeps them alive until the run returns.
 */
#include "ConvertTasks.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "AVBased/avimporter.h"
#include "AVBased/converter.h"
#include "AVBased/profile.h"
#include "TimelineFile.h"

namespace ConvertTasks {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void ConverterFree::operator()(AVBased::IAVConverter* converter) const {
    if (converter) {
        converter->Free();
    }
}

void ProfileRelease::operator()(AVBased::IProfile* profile) const {
    if (profile) {
        profile->Release();
    }
}

std::string programFolder() {
    // readlink writes no terminating zero, so the string below is built from the returned count.
    // "/opt/app/bench" gives "/opt/app".
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    std::string text(path, static_cast<size_t>(n));
    return text.substr(0, text.rfind('/'));
}

ProfilePtr installedProfile(int id) {
    ProfilePtr profile(CreateProfile());
    const std::string path = programFolder() + "/profile/" + std::to_string(id) + ".xml";
    // Id 7 loads "profile/7.xml" under the program folder. On failure the ProfilePtr releases the
    // half-made profile as it goes out of scope.
    if (!profile || !profile->Load(path.c_str())) {
        return nullptr;
    }
    return profile;
}

std::string timelineFor(const std::string& source, const std::string& folder, int n) {
    enginetimeline::Timeline timeline;
    enginetimeline::Item item;
    item.url = source;
    timeline.items.push_back(item);
    // The number keeps timelines in one folder apart; the same n again names the same file.
    const std::string path = folder + "/task" + std::to_string(n) + ".seix";
    enginetimeline::saveTimelineFile(path, timeline);
    return path;
}

BatchRun runBatch(const std::vector<TaskSpec>& tasks, AVBased::IProfile& profile, int threads,
                  int atOnce, int pollMs) {
    return runBatch(tasks, std::vector<AVBased::IProfile*>(tasks.size(), &profile), threads, atOnce,
                    pollMs);
}

BatchRun runBatch(const std::vector<TaskSpec>& tasks,
                  const std::vector<AVBased::IProfile*>& profiles, int threads, int atOnce,
                  int pollMs) {
    BatchRun run;
    // Every state starts at -1, so a run that ends early, without a converter or a start, still
    // has one entry per task.
    run.states.assign(tasks.size(), -1);
    ConverterPtr converter(CreateAVConverter(nullptr));
    if (!converter) {
        return run;
    }
    converter->SetCpuCoreCount(threads);
    converter->SetMaxProcessCount(atOnce);
    std::vector<int> ids;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TaskSpec& t = tasks[i];
        AVBased::IProfile* profile = i < profiles.size() ? profiles[i] : nullptr;
        // ids stays parallel to tasks: a refused task keeps its negative id in place, and the
        // lookups below skip it.
        ids.push_back(converter->AddTask(t.source.c_str(), t.output.c_str(), profile, 0,
                                         t.timeline ? AVBased::IMPORTER_SIMPLE_EDIT : nullptr));
    }
    const auto start = std::chrono::steady_clock::now();
    if (!converter->Start()) {
        return run;
    }
    while (converter->HasPendingTasks()) {
        // Looked at once per poll, so the time can be late by about pollMs, and it stays -1 when
        // the batch ends before a look sees progress.
        if (run.firstProgress < 0) {
            for (int id : ids) {
                AVBased::ConvertTaskInfo* info = id >= 0 ? converter->GetTaskInfo(id) : nullptr;
                if (info != nullptr && info->progress.load() > 0.0) {
                    run.firstProgress = secondsSince(start);
                    break;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    run.seconds = secondsSince(start);
    // The states are copied out here because the converter is freed on return.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        AVBased::ConvertTaskInfo* info = ids[i] >= 0 ? converter->GetTaskInfo(ids[i]) : nullptr;
        run.states[i] = info ? info->state.load() : -1;
    }
    return run;
}

std::vector<int> runTasks(const std::vector<TaskSpec>& tasks, AVBased::IProfile& profile,
                          int threads, int atOnce) {
    return runBatch(tasks, profile, threads, atOnce, 20).states;
}

bool convertAll(const std::vector<TaskSpec>& tasks, int profileId, int threads, int atOnce) {
    ProfilePtr profile = installedProfile(profileId);
    if (!profile) {
        std::fprintf(stderr, "cannot read the installed profile %d\n", profileId);
        return false;
    }
    for (int state : runTasks(tasks, *profile, threads, atOnce)) {
        if (state != AVBased::CONVERT_TASK_FINISHED) {
            std::fprintf(stderr, "a task ended in state %d\n", state);
            return false;
        }
    }
    return true;
}

}  // namespace ConvertTasks
