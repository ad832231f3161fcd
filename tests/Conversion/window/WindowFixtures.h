// Media and engine objects for the conversion window's tests: small clips
// made with the ffmpeg command line, installed profiles, the AV manager and
// durations read back with ffprobe.
#pragma once

#include <QString>
#include <memory>

#include "AVBased/avmanager.h"
#include "AVBased/profile.h"
#include "EngineHandles.h"

namespace WindowFixtures {

using ProfilePtr = EngineHandles::ProfilePtr;
using ManagerPtr = EngineHandles::ManagerPtr;

// The folder of the built program (TARVO_BIN_DIR).
QString binFolder();
// The installed "MP4 H.264 Video" profile read through CreateProfile; null
// when it cannot be read.
ProfilePtr mp4Profile();
ManagerPtr avManager();

// Clips made once per run in a temporary folder; "" when ffmpeg fails.
// seconds long, 320x240, 25 fps, H.264 (a key frame every second) + AAC in
// MP4.
QString smallClip(double seconds);
// 8 s, 1280x720: long enough to be caught running.
QString slowClip();
// 1 s of a tone, AAC in M4A: a source without video.
QString toneOnly();

// The source locator the main window's job writes for a media file
// (AVBased::ChosenStreamsLocator): its first movie with its first audio and
// video stream and its greyed subtitle box; "" when the file cannot be read.
QString sourceLocator(AVBased::IAVManager* manager, const QString& path);

// The container duration that ffprobe reads; -1 when it cannot.
double mediaDuration(const QString& path);
// Whether ffprobe finds a video stream in the file.
bool hasVideoStream(const QString& path);

}  // namespace WindowFixtures
