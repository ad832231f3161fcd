// What the program reads of a clip information file (BDMV/CLIPINF/*.clpi)
// beyond libbluray's title information: where the clip's pictures start on
// its clock, which play items' in and out times count from, the languages
// of the clip's streams, which the clip file itself seldom names, and how
// many source packets its stream file holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace enginebluray {

// The clock clip information and play lists' in and out times count in:
// 45000 ticks a second; one tick of it in seconds.
constexpr double kClipTicksPerSecond = 45000.0;
constexpr double kPlayListTick = 1.0 / kClipTicksPerSecond;

// Where the information of a clip lies on its disc, the copy to read first
// first: BDMV/CLIPINF/<id>.clpi, then the disc's backup copy
// BDMV/BACKUP/CLIPINF/<id>.clpi, read when the first cannot be.
std::vector<std::string> clipInfoMembers(const std::string& clipId);

// The presentation start (45 kHz ticks) of the first time sequence of the
// clip information held in bytes. Throws enginecommon::EngineError
// ERR_BAD_FORMAT when bytes are no clip information or end too early.
uint32_t clipPresentationStart(const std::string& bytes);

// The languages the program information of the clip information held in
// bytes gives its sound and subtitle streams: PID to the ISO 639-2 code as
// the disc writes it; streams without one are not in it. Throws as
// clipPresentationStart.
std::map<int, std::string> clipStreamLanguages(const std::string& bytes);

// The number of 192-byte source packets the clip information held in bytes
// says its stream file holds; 0 when it does not say. Throws as
// clipPresentationStart.
uint32_t clipSourcePackets(const std::string& bytes);

// The size of one source packet of a stream file: a 4-byte arrival time
// before each 188-byte transport packet.
constexpr int64_t kSourcePacketBytes = 192;

}  // namespace enginebluray
