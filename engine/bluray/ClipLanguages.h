// The languages of a Blu-ray clip's streams on its libavformat input. The
// clip file itself seldom names them; the disc's clip information does, so
// that converted outputs keep them.
#pragma once

#include <string>

#include "AvHandles.h"

namespace enginebluray {

// Tags each stream of input (read from the clip file at path, a file below
// a disc's BDMV/STREAM folder, plain or inside an image) that has no
// language with the one the clip's information gives its PID (its backup
// copy when the first cannot be read). Nothing for other paths, and
// nothing when the information cannot be read: the languages are what the
// disc tells when it can. Any thread; only reads.
void tagClipLanguages(const std::string& path, AVFormatContext* input);

}  // namespace enginebluray
