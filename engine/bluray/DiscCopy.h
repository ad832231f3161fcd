// Copying a whole Blu-ray disc as it is: the BDMV folder (and the
// CERTIFICATE folder beside it) of a disc folder, or an image file, into a
// destination folder, byte for byte, every file checked against its source
// (enginecommon::copyVerified). Protected discs are refused.
#pragma once

#include <string>
#include <vector>

#include "VerifiedCopy.h"

namespace enginebluray {

// Copies the disc at source (as locateDisc takes it) into destination, a
// folder that must not exist yet: a folder disc gives destination/BDMV and
// destination/CERTIFICATE with every folder and file of the source's; an image gives
// destination/<the image's file name>. Returns the files written. Throws
// enginecommon::EngineError: what locateDisc, Disc and copyVerified throw;
// ERR_BAD_PARAM when destination is a folder disc's BDMV or CERTIFICATE
// folder, lies inside one, or is the folder holding them;
// ERR_BAD_STATE for a protected disc; ERR_END_OF_DATA, before anything is
// written, for a disc that is not whole (an image shorter than its volume, a
// play list that cannot be read or names a missing clip: scanDisc's problems
// over every play list; a clip file holding fewer source packets than its
// clip information says), and when the finished copy, judged alike before it
// takes its name, is no whole disc (the disc changed while it was read): the
// copy is removed.
std::vector<std::string> copyDisc(const std::string& source, const std::string& destination,
                                  const enginecommon::CopyControl& control);

}  // namespace enginebluray
