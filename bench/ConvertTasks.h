// The converter library driven the way the program drives it, without any
// window: an installed profile, a one-item timeline per source, a batch of
// tasks run on one converter to their end. Shared by the benchmarks that
// time the converter alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace AVBased {
class IAVConverter;
class IProfile;
}  // namespace AVBased

namespace ConvertTasks {

struct ProfileRelease {
    void operator()(AVBased::IProfile* profile) const;
};
using ProfilePtr = std::unique_ptr<AVBased::IProfile, ProfileRelease>;
struct ConverterFree {
    void operator()(AVBased::IAVConverter* converter) const;
};
using ConverterPtr = std::unique_ptr<AVBased::IAVConverter, ConverterFree>;

// The folder of the running executable (the program's resources lie there).
std::string programFolder();

// The installed profile id from the "profile" folder beside the executable;
// null when it cannot be read.
ProfilePtr installedProfile(int id);

// A timeline of one item playing the whole source, as the program writes it
// for a task without edits: "<folder>/task<n>.seix".
std::string timelineFor(const std::string& source, const std::string& folder, int n);

struct TaskSpec {
    std::string source;  // a media file, or a ".seix" timeline
    std::string output;
    bool timeline = false;
};

struct BatchRun {
    std::vector<int> states;    // each task's final state, -1 when not added
    double firstProgress = -1;  // seconds from Start to a task's first progress
    double seconds = -1;        // seconds from Start to no pending task
};

// Runs the tasks on one converter to their end, task i with profiles[i],
// threads codec threads each, atOnce tasks at once, polling every pollMs
// milliseconds.
BatchRun runBatch(const std::vector<TaskSpec>& tasks,
                  const std::vector<AVBased::IProfile*>& profiles, int threads, int atOnce,
                  int pollMs);
// The same with one profile for every task.
BatchRun runBatch(const std::vector<TaskSpec>& tasks, AVBased::IProfile& profile, int threads,
                  int atOnce, int pollMs);

// The final states of the same run.
std::vector<int> runTasks(const std::vector<TaskSpec>& tasks, AVBased::IProfile& profile,
                          int threads, int atOnce);

// The tasks run with the installed profile profileId; true when every one
// finished (what went wrong is said on stderr).
bool convertAll(const std::vector<TaskSpec>& tasks, int profileId, int threads, int atOnce);

}  // namespace ConvertTasks
