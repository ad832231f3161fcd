// Media of known length made with the ffmpeg command line at test time
// (each kind once per run, then copied under the names a case needs), and
// what the cases read back from the outputs.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class MyMainWindow;

namespace DispatchFixtures {

// Makes the installed profile id window's current profile, as a pick in the
// profile chooser does; false when the chooser has no such profile.
bool useProfile(MyMainWindow& window, int id);

// A small H.264/AAC MP4 of seconds (160x120, 10 frames per second) copied
// to path; false when ffmpeg could not make it.
bool copyClip(double seconds, const QString& path);
// A grey (128) H.264/AAC MP4 of seconds (320x240, 10 frames per second)
// copied to path; false when ffmpeg could not make it.
bool copyGreyClip(double seconds, const QString& path);
// The picture of path at seconds, decoded by the ffmpeg command line; null
// when it cannot be read.
QImage pictureAt(const QString& path, double seconds);
// A 1280x720 clip of 8 seconds, slow enough to pause or cancel while it
// converts.
bool copySlowClip(const QString& path);
// A 3 s Matroska clip (160x120) with two AAC tracks, "eng" at 440 Hz and
// "ger" at 880 Hz, and one SubRip subtitle track "fre", copied to path.
bool copyTracksClip(const QString& path);
// A 3 s Matroska clip (160x120) with one AAC track "eng" and two SubRip
// subtitle tracks, "fre" then "spa", copied to path.
bool copySubtitlesClip(const QString& path);
// An H.264/AAC MP4 of seconds whose picture is noise (320x240, 25 frames
// per second): it takes megabytes however it is encoded.
bool copyNoisyClip(double seconds, const QString& path);

// One stream as ffprobe reports it.
struct StreamFacts {
    QString type;  // "video", "audio", "subtitle"
    QString codec;
    QString language;  // "" without a tag
    int width = 0;
    int height = 0;
    QString frameRate;   // r_frame_rate, e.g. "10/1"
    qint64 bitRate = 0;  // 0 when not reported
    int sampleRate = 0;
    int channels = 0;
};
// The streams of path in file order; empty when ffprobe cannot read it.
QList<StreamFacts> probeStreams(const QString& path);

// The container's duration in seconds as ffprobe reads it; -1 when it
// cannot.
double mediaSeconds(const QString& path);
// Every file below folder (hidden ones too), as paths relative to it,
// sorted.
QStringList filesBelow(const QString& folder);
// Makes each of paths as a killed conversion leaves its unfinished output:
// noted as its own work by a child process killed (SIGKILL) right after;
// with asItMadeThem, killed the instant it made them, before it completed
// their notes (noted only as about to be made).
bool leftByAKilledRun(const QStringList& paths, bool asItMadeThem = false);
// A 2-second MP4 with two sound streams: a 440 Hz tone first, a 1000 Hz
// tone second.
bool copyTwoToneClip(const QString& path);
// The pitch in Hz of the first sound stream of path from from seconds for
// seconds (zero crossings of the decoded sound); -1 when it cannot be read.
double toneFrequency(const QString& path, double from = 0.2, double seconds = 1.0);
// The root mean square level (0 to 1) of the first sound stream of path
// from from seconds for seconds; -1 when it cannot be read.
double soundLevel(const QString& path, double from, double seconds);

}  // namespace DispatchFixtures
