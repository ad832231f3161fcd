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

void requireHeader(const std::string& bytes) {
    if (bytes.size() < 40 || bytes.compare(0, 4, "HDMV") != 0) {
        damaged("no HDMV header");
    }
}

unsigned byteAt(const std::string& bytes, std::size_t at) {
    if (at >= bytes.size()) {
        damaged("the program information lies past the end of the file");
    }
    return static_cast<unsigned char>(bytes[at]);
}

// Where the language code lies in a stream's attributes (which begin with
// its coding type), by coding type; 0 for streams without one (video).
std::size_t languageOffset(unsigned coding) {
    switch (coding) {
        case 0x03:  // MPEG-1 and MPEG-2 sound
        case 0x04:
        case 0x80:  // LPCM, AC-3, DTS, TrueHD, E-AC-3, DTS-HD
        case 0x81:
        case 0x82:
        case 0x83:
        case 0x84:
        case 0x85:
        case 0x86:
        case 0xa1:  // secondary sound
        case 0xa2:
            return 2;  // after the coding type and the format and rate
        case 0x90:  // presentation and interactive graphics
        case 0x91:
            return 1;
        case 0x92:  // text subtitles: after the character code
            return 2;
        default:
            return 0;
    }
}

}  // namespace

std::vector<std::string> clipInfoMembers(const std::string& clipId) {
    return {"BDMV/CLIPINF/" + clipId + ".clpi", "BDMV/BACKUP/CLIPINF/" + clipId + ".clpi"};
}

uint32_t clipPresentationStart(const std::string& bytes) {
    requireHeader(bytes);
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

uint32_t clipSourcePackets(const std::string& bytes) {
    requireHeader(bytes);
    // The clip's own information follows the 40-byte header: length (4),
    // reserved (2), stream type (1), application type (1), flags (4),
    // recording rate (4), then the number of source packets (4).
    constexpr std::size_t kPackets = 40 + 4 + 2 + 1 + 1 + 4 + 4;
    if (kPackets + 4 > bytes.size()) {
        damaged("the clip information lies past the end of the file");
    }
    return field32(bytes, kPackets);
}

std::map<int, std::string> clipStreamLanguages(const std::string& bytes) {
    requireHeader(bytes);
    // Program information: length (4), reserved (1), programs (1); each
    // program: first packet (4), map PID (2), streams (1), groups (1); each
    // stream: PID (2), attributes' length (1), attributes.
    std::size_t at = field32(bytes, 12);
    const unsigned programs = byteAt(bytes, at + 5);
    at += 6;
    std::map<int, std::string> languages;
    for (unsigned p = 0; p < programs; ++p) {
        const unsigned streams = byteAt(bytes, at + 6);
        at += 8;
        for (unsigned s = 0; s < streams; ++s) {
            const int pid = static_cast<int>(byteAt(bytes, at) << 8 | byteAt(bytes, at + 1));
            const std::size_t length = byteAt(bytes, at + 2);
            const std::size_t attributes = at + 3;
            const std::size_t offset = languageOffset(byteAt(bytes, attributes));
            if (offset != 0 && offset + 3 <= length && attributes + length <= bytes.size()) {
                const std::string code = bytes.substr(attributes + offset, 3);
                bool letters = true;
                for (char c : code) {
                    letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
                }
                if (letters) {
                    languages[pid] = code;
                }
            }
            at = attributes + length;
        }
    }
    return languages;
}

}  // namespace enginebluray
