// Opening a media file for reading, with a reason the user can act on when
// the file cannot be read.
#pragma once

#include <string>

#include "AvHandles.h"

namespace stelvor {

// Opens the file at path (UTF-8) with libavformat and reads its stream
// information; a file inside a Blu-ray image is read in place (engine/
// bluray's DiscFileInput.h). Throws CBaseException on failure:
// - ERR_SYSTEM_CALL: the file is missing or unreadable (the errno text);
// - ERR_BAD_PARAM: the path names a folder;
// - ERR_BAD_FORMAT: the file is empty, no demuxer recognises it, or its data
//   is damaged or incomplete (an MP4 without its index, say).
// Any thread; the returned input belongs to the caller.
enginecommon::InputFormatPtr openMediaInput(const std::string& path);

}  // namespace stelvor
