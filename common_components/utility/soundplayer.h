// The program's sounds: "<name>.wav" files in the "sound" folder beside the
// executable, played without waiting. GUI thread.
#pragma once

#include <QString>

// The file of the named sound (it need not exist).
QString soundFilePath(const QString& name);
// Plays the named sound. False, and nothing happens, when its file is
// missing or the machine has no audio output.
bool playSound(const QString& name);
