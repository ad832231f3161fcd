// Opening the stream files of Blu-ray discs with libavformat. A file of a
// disc folder is a plain file; a file inside a disc image (named as
// DiscPath.h says) is read in place through libbluray, so that nothing is
// unpacked. Files of protected discs are refused.
#pragma once

#include <string>

#include "AvHandles.h"

namespace enginebluray {

// Throws enginecommon::EngineError ERR_BAD_PARAM when path leads to no kind
// of file a source may be (enginecommon::refuseSpecialFile), else
// ERR_BAD_STATE when it is a file below the BDMV folder of a protected disc
// (a folder disc carrying AACS key files or a BD+ program beside BDMV). Only
// stat calls; nothing for other paths.
void refuseProtectedDiscFile(const std::string& path);

// Opens the file inside a disc image that path names (imageMember) with
// libavformat, its stream information not yet read; null when path does not
// name a file inside an image (the caller opens it as usual). interrupt (may
// be null) is installed before anything is read. Throws EngineError:
// ERR_BAD_FORMAT when the image is no Blu-ray disc or the file holds no
// media that can be read, ERR_NOT_FOUND when the disc has no such file,
// ERR_BAD_STATE for a protected disc. Any thread; the input belongs to the
// caller and reads through its own disc object.
enginecommon::InputFormatPtr openImageMember(const std::string& path,
                                             const AVIOInterruptCB* interrupt = nullptr);

}  // namespace enginebluray
