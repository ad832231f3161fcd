// The program's sounds: "<name>.wav" files in the "sound" folder beside the
// executable (PCM wave files), played on the default audio output without
// waiting. Each is deleted once it has played; those left when the
// application quits are stopped and deleted (finishSounds). GUI thread.
#pragma once

#include <QString>
#include <functional>

// The file of the named sound (it need not exist).
QString soundFilePath(const QString& name);
// Plays the named sound. False, and nothing happens, when its file is
// missing or no PCM wave file, or no audio output takes it.
bool playSound(const QString& name);
// Plays the sound file at path, as playSound plays a named one.
bool playSoundFile(const QString& path);
// Stops and deletes every sound in play. Runs when the application quits,
// so that no sound outlives the event loop it plays on.
void finishSounds();

// Where playSound sends a sound file: by default the machine's audio
// output. A sink takes its place (a test records what the program played);
// an empty one restores the default.
using SoundSink = std::function<void(const QString& path)>;
void setSoundSink(SoundSink sink);
