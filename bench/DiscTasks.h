// DVD titles for the converter benchmark, through the same engine calls the
// program makes: the AV manager's "DVDImporter" opens the disc, its title
// and chapters give the DVD importer's locator and trim, and a timeline of
// the "SimpleEditImporter" (or, for a remux profile, a "DVDImporter" task
// with a time range) carries them to the converter.
#pragma once

#include <memory>
#include <string>

#include "TaskOutputProfile.h"

namespace AVBased {
class IDeviceProfile;
class IProfile;
}  // namespace AVBased

namespace DiscTasks {

struct DiscTask {
    std::string source;    // a ".seix" timeline, or the locator of a remux task
    std::string importer;  // the importer name AddTask takes
    int startMs = 0;       // a remux task's time range
    int lengthMs = -1;
    // The output's name is name + suffix: the disc's name, then "_Title<n>"
    // or "_Title<n>_Chapters<a>-<b>".
    std::string name;
    std::string suffix;
    // The profile the task is added with: the given one fitted to the title
    // as the program's DVD job fits it.
    std::unique_ptr<TaskOutputProfile> profile;
};

// Prints every title of the disc at path, one line each: number, duration
// in seconds, chapter count and chapter start times; then one line per
// stream: kind, id, codec, channels, language; a title whose title set
// cannot be read gets one line saying why. 0 on success, 1 when the disc
// (with the reason on stderr) or a title cannot be read.
int listDisc(const std::string& path);

// The disc name the DVD importer's loader reads into *name; false when the
// disc cannot be opened or has no name.
bool discName(const std::string& path, std::string* name);

// The task converting title (chapters first to last, 0 and 0: the whole
// title) of the disc at path with profile, fitted through device as the
// program's DVD job fits it; a timeline task's timeline (deinterlaced, as a
// DVD title is by default) is written to the file timeline. False with
// *error set when the disc, the title or the chapters cannot be had.
bool discTask(const std::string& path, int title, int firstChapter, int lastChapter,
              AVBased::IProfile& profile, AVBased::IDeviceProfile* device,
              const std::string& timeline, DiscTask* task, std::string* error);

}  // namespace DiscTasks
