// Media files for the AV manager's tests, made with the ffmpeg command line,
// and ffprobe's description of them.
//
// A fixture is made on first use and kept in the run's media folder
// (TestSupport::sharedMediaFolder), named after a hash of the ffmpeg
// arguments, so the test processes that CTest starts one per case share it
// and a changed recipe makes a new file.
#pragma once

#include <QJsonObject>

#include "AVBased/rawframe.h"
#include <string>

namespace TestMedia {

// The fixtures the tests use.
enum class Fixture {
    Mp4,              // H.264 320x240 25 fps + AAC 44.1 kHz stereo, 2 s
    Mkv,              // H.264 + AAC 440 Hz 48 kHz "eng" + AAC 1000 Hz 44.1 kHz "fre",
                      // SubRip "ger", three chapters
    TransportStream,  // MPEG-2 video PID 0x1011 + MP2 audio PID 0x1100
    Avi,              // MPEG-4 part 2 + MP3
    AudioOnly,        // MP3, 44.1 kHz stereo
    VariableRate,     // H.264 in MP4, frame spacing changing half-way
    Mxf,              // MPEG-2 video + PCM 48 kHz
    Interlaced,       // MPEG-2 video (top field first) + MP2 in an MPEG program stream
    Counter,          // H.264 320x240 25 fps, 3 s, each picture showing its number (see
                      // counterOf), keyframes 37 pictures apart, B-frames; AAC 440 Hz
                      // 44.1 kHz stereo
};

// The picture number shown by a picture of the Counter fixture: eight
// blocks 40 pixels wide across the picture, block k white when bit k of
// the number is set. frame must be in pixel format YUV420P; -1 otherwise.
int counterOf(AVBased::IRawVideoFrame* frame);

// The path of a fixture, made when it does not exist yet. Fails the calling
// test (ADD_FAILURE) and answers "" when ffmpeg cannot make it.
std::string path(Fixture fixture);

// Runs ffmpeg with args (plus -y -v error); true on success.
bool ffmpeg(const std::string& args);

// ffprobe -of json -show_streams -show_format -show_chapters of path; an
// empty object when ffprobe fails.
QJsonObject probe(const std::string& path);

}  // namespace TestMedia
