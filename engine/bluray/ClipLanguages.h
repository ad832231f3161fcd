// What a Blu-ray clip's information tells of its stream file beyond what the
// file itself says: the languages of its streams, which the clip file
// seldom names, so that converted outputs keep them, and where its pictures
// start, which play items' in and out times count from.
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

// Where the pictures of the clip file at path start on its clock, in
// seconds (the presentation start its information gives); -1 when the
// information cannot be read or path is no clip of a disc. Any thread.
double clipStartSeconds(const std::string& path);

}  // namespace enginebluray
