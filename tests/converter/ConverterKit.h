// Driving the converter library through its interface in tests: installed
// profiles, a converter that is freed at the end, running a queue to its end,
// and the media libraries' log ("App.log") of one test.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "AVBased/converter.h"
#include "AVBased/profile.h"
#include "EngineHandles.h"
#include "LogCapture.h"

namespace ConverterKit {

using ProfilePtr = EngineHandles::ProfilePtr;
using ConverterPtr = EngineHandles::ConverterPtr;

// The folder of the built program (TARVO_BIN_DIR); "" when unset.
std::string binFolder();

// The installed profile with the id, read from the program's profile folder
// through CreateProfile; null when it cannot be read.
ProfilePtr installedProfile(int id);

// A converter running tasks with threads codec threads, max at once.
ConverterPtr makeConverter(int threads = 2, int maxAtOnce = 1);

// Starts the queue and waits until no task is pending; false on time-out
// (generous: a machine busy with other work converts slowly).
bool runToEnd(AVBased::IAVConverter& converter,
              std::chrono::seconds timeout = std::chrono::seconds(480));

// How a task ended: its state, and for a failed one the kind and reason.
struct TaskEnd {
    int state = -1;
    int failure = AVBased::CONVERT_FAILURE_NONE;
    std::string reason;
};
// The end of the task with the record (state -1 for none).
TaskEnd taskEnd(const AVBased::ConvertTaskInfo* info);

// Waits (two minutes at most) until the task has written some output while
// running; false when it ended first or the time ran out.
bool waitForOutput(const AVBased::ConvertTaskInfo& info);

// What the subtitle box of a media-file task names (fileTaskLocator): a
// product without one names no subtitle; a box showing none names none, as
// this product's box does, greyed for media files; else the box names the
// stream it shows (a subtitle stream number from 0).
constexpr int kNoSubtitleBox = -2;
constexpr int kSubtitleBoxNone = -1;

// The locator of a media-file task as the main window's job writes it
// (AVBased::ChosenStreamsLocator): the source's first movie, its sound
// stream number sound (from 0) as the chosen one, its first picture stream
// and what its subtitle box names. "" when the source cannot be opened.
std::string fileTaskLocator(const std::string& path, int sound = 0,
                            int subtitle = kSubtitleBoxNone);

// Gives a multi-track profile the streams of MediaSamples::twoTrackClip() as
// the multi-stream dialog adds them: video 0 (h264, width x height as the
// source record says), sound 1 copied, sound 2 described as mp3 at 44.1 kHz
// with channels and bitRate. False when the profile has no track list or a
// stream is refused.
bool addTwoTrackStreams(AVBased::IProfile& profile, int width, int height, int channels,
                        int bitRate);

// The media libraries' log of one test.
using AppLog = LogCapture;

}  // namespace ConverterKit
