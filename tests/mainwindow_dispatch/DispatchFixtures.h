// Media of known length made with the ffmpeg command line at test time
// (each kind once per run, then copied under the names a case needs), and
// what the cases read back from the outputs.
#pragma once

#include <QString>
#include <QStringList>

namespace DispatchFixtures {

// A small H.264/AAC MP4 of seconds (160x120, 10 frames per second) copied
// to path; false when ffmpeg could not make it.
bool copyClip(double seconds, const QString& path);
// A 1280x720 clip of 8 seconds, slow enough to pause or cancel while it
// converts.
bool copySlowClip(const QString& path);
// The container's duration in seconds as ffprobe reads it; -1 when it
// cannot.
double mediaSeconds(const QString& path);
// Every file below folder (hidden ones too), as paths relative to it,
// sorted.
QStringList filesBelow(const QString& folder);

}  // namespace DispatchFixtures
