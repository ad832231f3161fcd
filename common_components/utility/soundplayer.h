// The program's sounds: "<name>.wav" files in the "sound" folder beside the
// executable, played without waiting. GUI thread.
#pragma once

#include <QString>
#include <functional>

// The file of the named sound (it need not exist).
QString soundFilePath(const QString& name);
// Plays the named sound. False, and nothing happens, when its file is
// missing or the machine has no audio output.
bool playSound(const QString& name);

// Where playSound sends a sound file: by default the machine's audio
// output. A sink takes its place (a test records what the program played);
// an empty one restores the default.
using SoundSink = std::function<void(const QString& path)>;
void setSoundSink(SoundSink sink);
