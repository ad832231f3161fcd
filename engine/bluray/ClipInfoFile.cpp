#include "ClipInfoFile.h"

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginebluray {
namespace {

uint32_t field32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

[[noreturn]] void damaged(const std::string& reason) {
    throw enginecommon::EngineError(ERR_BAD_FORMAT, "Damaged clip information: " + reason);
}

}  // namespace

std::vector<std::string> clipInfoMembers(const std::string& clipId) {
    return {"BDMV/CLIPINF/" + clipId + ".clpi", "BDMV/BACKUP/CLIPINF/" + clipId + ".clpi"};
}

uint32_t clipPresentationStart(const std::string& bytes) {
    if (bytes.size() < 40 || bytes.compare(0, 4, "HDMV") != 0) {
        damaged("no HDMV header");
    }
    const std::size_t sequence = field32(bytes, 8);
    // length (4), reserved (1), sequences (1); first sequence: packet (4),
    // time sequences (1), first id (1); first time sequence: PCR PID (2),
    // packet (4), presentation start (4), end (4).
    const std::size_t start = sequence + 4 + 1 + 1 + 4 + 1 + 1 + 2 + 4;
    if (start + 4 > bytes.size()) {
        damaged("the sequence information lies past the end of the file");
    }
    if (static_cast<unsigned char>(bytes[sequence + 5]) == 0 ||
        static_cast<unsigned char>(bytes[sequence + 10]) == 0) {
        damaged("no time sequence");
    }
    return field32(bytes, start);
}

}  // namespace enginebluray
