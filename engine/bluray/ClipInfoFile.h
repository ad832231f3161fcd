// What the program reads of a clip information file (BDMV/CLIPINF/*.clpi)
// beyond libbluray's title information: where the clip's pictures start on
// its clock, which play items' in and out times count from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enginebluray {

// Where the information of a clip lies on its disc, the copy to read first
// first: BDMV/CLIPINF/<id>.clpi, then the disc's backup copy
// BDMV/BACKUP/CLIPINF/<id>.clpi, read when the first cannot be.
std::vector<std::string> clipInfoMembers(const std::string& clipId);

// The presentation start (45 kHz ticks) of the first time sequence of the
// clip information held in bytes. Throws enginecommon::EngineError
// ERR_BAD_FORMAT when bytes are no clip information or end too early.
uint32_t clipPresentationStart(const std::string& bytes);

}  // namespace enginebluray
