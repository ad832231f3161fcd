// The one fact of a clip information file (BDMV/CLIPINF/*.clpi) that
// libbluray's title information does not give: where the clip's pictures
// start on its clock, which play items' in and out times count from.
#pragma once

#include <cstdint>
#include <string>

namespace enginebluray {

// The presentation start (45 kHz ticks) of the first time sequence of the
// clip information held in bytes. Throws enginecommon::EngineError
// ERR_BAD_FORMAT when bytes are no clip information or end too early.
uint32_t clipPresentationStart(const std::string& bytes);

}  // namespace enginebluray
