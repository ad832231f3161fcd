// The pipeline job of a task whose source is a media file (a path or a source
// locator): which streams go out, copied or re-encoded with which settings,
// over which range, into which file. Timeline tasks are planned by
// TimelinePlan.h, which uses the pieces here for each item.
#pragma once

#include <string>

#include "ConvertJob.h"
#include "ProfileSnapshot.h"
#include "SourceLocator.h"

namespace kovrane {

// The range of a task's source, seconds; length < 0: to the end.
struct TaskRange {
    double start = 0;
    double length = -1;
};

// Whether the profile copies streams instead of re-encoding them.
bool isRemuxProfile(const ProfileSnapshot& profile);

// Throws StageError(BadJob) when this engine cannot make what the profile
// asks for (Video-for-Windows codecs, subtitle-only output).
void checkProfileSupported(const ProfileSnapshot& profile);

// The job converting source to destination by profile. threads: the codec
// thread budget (0: every core). A source whose locator asks to merge its
// tracks gets one sound track made of all the sound tracks named
// (ConvertJob::audioJoined). A subtitle the locator names is drawn into the
// re-encoded pictures when the profile writes no subtitle stream
// (ConvertJob::burnSubtitleStream). A profile that copies carries every
// stream of the kinds its stream kind names, those the locator names first
// (ConvertJob::everyVideo and the others); subtitles are the ones the
// locator names, or all where it names none. A DVD title's locator without
// a subtitle gives none. Throws StageError: BadJob for what cannot be
// done (see checkProfileSupported; sound tracks to be merged by a profile
// that only copies), EncoderMissing for a codec without an encoder.
ConvertJob planSourceJob(const LocatedSource& source, const std::string& destination,
                         const ProfileSnapshot& profile, const TaskRange& range, int threads);

// The main video and audio settings of a re-encoding profile (only the
// sides the profile has; encoders checked; the video held to the limits of
// a device profile's device). A 3D profile's rendering is the video's last
// filter (VideoSettings::extraFilters).
VideoSettings profileVideo(const ProfileSnapshot& profile);
AudioSettings profileAudio(const ProfileSnapshot& profile);

}  // namespace kovrane
