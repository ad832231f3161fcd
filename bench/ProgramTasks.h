// Tasks made as the program's conversion jobs make them, for the
// command-line converter: a media file (or a Blu-ray title's timeline file)
// opened through the AV manager, its
// first movie's first picture and sound streams chosen (and no subtitle, as
// the window's greyed subtitle box leaves a media file), the installed
// profile fitted to that source by the program's own task profile
// (TaskOutputProfile with the device profile), and the task's timeline
// started as the conversion window starts it (StartTaskTimeline) with the
// item's source facts. A whole-disc copy is added as the program's "Copy the
// entire disc" adds it: the disc's own name, cleaned of characters a file
// name cannot hold, made free in the output folder by the program's naming
// rule.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace AVBased {
class IAVConverter;
class IAVManager;
class IDeviceProfile;
class IProfile;
}  // namespace AVBased

namespace ProgramTasks {

// The profile of the program's "Copy the entire disc".
constexpr int kFullDiscCopyProfile = 10001701;

// The stretch of a media file a task converts, as a trim in the program's
// task list gives it: milliseconds of the source, end -1 for its end.
struct Trim {
    int startMs = 0;
    int endMs = -1;
};

class TaskMaker {
public:
    TaskMaker();
    ~TaskMaker();
    TaskMaker(const TaskMaker&) = delete;
    TaskMaker& operator=(const TaskMaker&) = delete;

    // Adds the task converting the media file input (trim of it) into
    // output with profile; a timeline task writes its timeline at
    // timelinePath, and with bytesPerFile > 0 cuts its output into files
    // of at most that many bytes, as the split window's "by size" does (a
    // copy is not cut). The task's id; -1 with *error set when the source
    // cannot be opened or the converter refuses the task.
    int addFileTask(AVBased::IAVConverter& converter, const std::string& input,
                    const std::string& output, AVBased::IProfile& profile,
                    const std::string& timelinePath, std::string* error, const Trim& trim = Trim(),
                    double bytesPerFile = 0);

    // The same for the title of a Blu-ray disc whose timeline file title
    // holds the title's clips and chosen streams, as the program converts a
    // title it loaded.
    int addTitleTask(AVBased::IAVConverter& converter, const std::string& title,
                     const std::string& output, AVBased::IProfile& profile,
                     const std::string& timelinePath, std::string* error);

    // Adds the task converting the media files inputs merged into one
    // output, as the window's "Merge into one file" makes it: one timeline
    // of the sources one after another, the profile fitted to the first.
    // -1 with *error set as addFileTask, and for a copy's profile.
    int addMergedTask(AVBased::IAVConverter& converter, const std::vector<std::string>& inputs,
                      const std::string& output, AVBased::IProfile& profile,
                      const std::string& timelinePath, std::string* error);

    // The device profile tasks are fitted through (null when it cannot be
    // made).
    AVBased::IDeviceProfile* device() const { return device_; }

private:
    struct Opened;
    // Opens input (with title a Blu-ray title's timeline file) as a new
    // task opens it; false with *error set when it cannot.
    bool open(const std::string& input, bool title, Opened* opened, std::string* error);
    // The task of inputs, one after another in one output: media files, or
    // with title a Blu-ray title's timeline file alone.
    int addTimelineTask(AVBased::IAVConverter& converter, const std::vector<std::string>& inputs,
                        bool title, const std::string& output, AVBased::IProfile& profile,
                        const std::string& timelinePath, std::string* error, const Trim& trim,
                        double bytesPerFile = 0);

    AVBased::IAVManager* manager_ = nullptr;
    AVBased::IDeviceProfile* device_ = nullptr;
};

// Adds the whole-disc copy of disc (a DVD or Blu-ray folder) into folder,
// bluray telling the kind; *destination gets the copy's folder, a name
// neither on the disk nor taken (the paths earlier tasks were given). The
// task's id; -1 with *error set when the converter refuses it.
int addDiscCopy(AVBased::IAVConverter& converter, const std::string& disc, bool bluray,
                const std::string& folder, AVBased::IProfile& profile,
                const std::function<bool(const std::string&)>& taken, std::string* destination,
                std::string* error);

}  // namespace ProgramTasks
