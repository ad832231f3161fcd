// Copying a whole DVD as it is: the VIDEO_TS folder of a disc folder (or of
// an IFO file's folder), or an image file, into a destination folder, byte
// for byte. Scrambled discs are refused. Every file is checked against its
// source after it was written, and the finished copy is judged as a disc;
// the copy appears under its final name only once all of it is written and
// checked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VerifiedCopy.h"

namespace enginedvd {

// The copy's progress, stop and pause questions, as for every verified copy.
using DiscCopyControl = enginecommon::CopyControl;

// Copies the disc at source (as locateDisc takes it) into destination, a
// folder that must not exist yet: a folder source gives destination/VIDEO_TS
// with every file of the source's VIDEO_TS folder (and destination/AUDIO_TS
// with what it holds when the source has that folder beside it, also an
// empty one); an image gives
// destination/<the image's file name>. Returns the files written. Throws
// enginecommon::EngineError: what locateDisc and DiscReader throw;
// ERR_BAD_STATE for a scrambled disc or a stopped copy; ERR_END_OF_DATA,
// before anything is written, for a disc that is not whole (an image shorter
// than its volume, a title set whose information cannot be read or whose
// VOB files end before the sectors its titles play), and when the finished
// copy, judged alike before it takes its name, is no whole disc (the disc
// changed while it was read): the copy is removed; ERR_BAD_PARAM when
// destination lies in the folders copied (VIDEO_TS, AUDIO_TS) or is the
// folder holding them, and, before anything is written, when its name is
// longer than its folder's file system takes; ERR_DUPLICATED as
// copyVerified (destination exists or appears meanwhile, another copy into
// it under way); ERR_SYSTEM_CALL when a file cannot be read or written (the
// system's reason, a full disk named as such); ERR_BAD_FORMAT when a
// written file differs from its source. Runs on the caller's thread.
std::vector<std::string> copyDisc(const std::string& source, const std::string& destination,
                                  const DiscCopyControl& control);

// The bytes copyDisc(source, ...) writes. Throws as copyDisc.
int64_t discCopySize(const std::string& source);

}  // namespace enginedvd
