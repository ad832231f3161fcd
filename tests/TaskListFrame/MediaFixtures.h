// Tiny media files made with the ffmpeg command line at test time, and the
// real AV manager when the engine library is part of the build.
#pragma once

#include <QString>
#include <QStringList>

namespace AVBased {
class IAVManager;
}

namespace MediaFixtures {

// The folder holding the fixtures, made once per run (removed at exit).
QString folder();
// The five fixture files, made on first use; empty when ffmpeg failed.
// Their names, in order: "harbour.mp4" (2 s video and audio), "meadow.mkv"
// (3 s), "city_night.avi" (1 s video only), "interview.mov" (61 s) and
// "theme.wav" (4 s audio only).
QStringList files();

// The process's AV manager (made on first use, never freed); null when the
// engine library is not built or cannot be made.
AVBased::IAVManager* avManager();

}  // namespace MediaFixtures
