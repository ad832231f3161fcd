#include "TestClips.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "LengthFixtures.h"
#include "MediaProbe.h"
#include "TestSupport.h"

namespace TestClips {

namespace {

// Removed with the clips when the test program ends.
TestSupport::TempDir& folder() {
    static TestSupport::TempDir dir;
    return dir;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}

// A file cut at its end (LengthFixtures::cutAtTheEnd), named name.
std::string cutAtTheEnd(const std::string& name) {
    const std::string cut = folder().file(name);
    return LengthFixtures::cutAtTheEnd(cut) ? cut : "";
}

// Random bytes over data from `from` to `to` (seeded: the same every run).
void overwriteRandom(std::string& data, std::size_t from, std::size_t to, unsigned seed) {
    for (std::size_t i = from; i < to && i < data.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<char>(seed >> 16);
    }
}

// Bits written high bit first.
class BitWriter {
public:
    void put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) {
                bytes_.push_back('\0');
            }
            bytes_.back() =
                static_cast<char>(bytes_.back() | (((value >> i) & 1) << (7 - used_ % 8)));
            ++used_;
        }
    }
    void align() { used_ = bytes_.size() * 8; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t used_ = 0;
};

// AAC elements (raw data block): a program configuration element for LC
// sound at 48 kHz whose front channels are a pair, a single channel and
// five more pairs (13 channels no channel layout names), then the end.
std::string thirteenChannelConfiguration() {
    BitWriter w;
    w.put(5, 3);                  // program configuration element
    w.put(0, 4);                  // its tag
    w.put(1, 2);                  // LC
    w.put(3, 4);                  // 48 kHz
    w.put(7, 4);                  // front elements
    w.put(0, 4 + 4 + 2 + 3 + 4);  // no side, back, LFE, data or coupling elements
    w.put(0, 3);                  // no mixdowns
    w.put(1, 1);                  // a pair, tag 0
    w.put(0, 4);
    w.put(0, 1);  // a single channel, tag 0
    w.put(0, 4);
    for (unsigned tag = 1; tag <= 5; ++tag) {
        w.put(1, 1);  // a pair
        w.put(tag, 4);
    }
    w.align();
    w.put(0, 8);  // no comment
    w.put(7, 3);  // end
    return w.bytes();
}

// The first packet of the type at or after seconds; null when none is.
const MediaProbe::PacketPlace* packetAt(const std::vector<MediaProbe::PacketPlace>& packets,
                                        const std::string& type, double seconds) {
    for (const MediaProbe::PacketPlace& p : packets) {
        if (p.type == type && p.time >= seconds - 1e-6) {
            return &p;
        }
    }
    return nullptr;
}

// A 4 s clip (160x120) in MP4 with its index before its data, so that
// damage in the middle leaves it readable, and where its packets lie; false
// when it cannot be made.
bool indexFirstClip(const std::string& path, std::vector<MediaProbe::PacketPlace>* packets) {
    if (!MediaProbe::makeClip(path, 4, 160, 120, 25, "-movflags +faststart")) {
        return false;
    }
    *packets = MediaProbe::packets(path);
    return !packets->empty();
}

// A 4 s index-first clip at name whose sound packets number 0, every,
// 2 * every, ... (counted from 0; every 0: the first only) hold the
// 13-channel configuration element, then zeros.
std::string damagedSoundPackets(const std::string& name, int every) {
    const std::string p = folder().file(name);
    std::vector<MediaProbe::PacketPlace> packets;
    if (!indexFirstClip(p, &packets)) {
        return "";
    }
    const std::string element = thirteenChannelConfiguration();
    std::string data = readAll(p);
    int number = -1;
    for (const MediaProbe::PacketPlace& packet : packets) {
        if (packet.type != "audio") {
            continue;
        }
        ++number;
        if (every == 0 ? number > 0 : number % every != 0) {
            continue;
        }
        if (packet.size < static_cast<long>(element.size())) {
            return "";
        }
        data.replace(packet.offset, packet.size,
                     element + std::string(packet.size - element.size(), '\0'));
    }
    return number >= 0 && writeAll(p, data) ? p : "";
}

}  // namespace

const std::string& clip() {
    static const std::string path = [] {
        const std::string p = folder().file("clip.mp4");
        return MediaProbe::makeClip(p, 3, 320, 240, 25) ? p : std::string();
    }();
    return path;
}

const std::string& longClip() {
    static const std::string path = [] {
        const std::string p = folder().file("long.mp4");
        return MediaProbe::makeClip(p, 8, 640, 360, 25) ? p : std::string();
    }();
    return path;
}

const std::string& damagedClip() {
    static const std::string path = [] {
        const std::string p = folder().file("damaged.ts");
        if (!MediaProbe::makeClip(p, 3, 320, 240, 25)) {
            return std::string();
        }
        std::string data = readAll(p);
        const std::size_t packetSize = 188;
        const std::size_t packets = data.size() / packetSize;
        // Bit rot inside five video frames: garbage over the payload of
        // transport packets that neither start a frame nor carry an
        // adaptation field, so the demuxer passes them on and the decoder
        // meets the damage. ffmpeg's muxer gives the first stream PID 0x100.
        unsigned state = 12345;
        int eligible = 0;
        int damaged = 0;
        for (std::size_t i = packets * 4 / 10; i < packets && damaged < 5; ++i) {
            const unsigned char* h = reinterpret_cast<const unsigned char*>(&data[i * packetSize]);
            const int pid = ((h[1] & 0x1f) << 8) | h[2];
            const bool startsFrame = h[1] & 0x40;
            const bool payloadOnly = ((h[3] >> 4) & 3) == 1;
            if (pid != 0x100 || startsFrame || !payloadOnly || ++eligible % 15 != 0) {
                continue;
            }
            for (std::size_t b = 4; b < packetSize; ++b) {
                state = state * 1103515245u + 12345u;
                data[i * packetSize + b] = static_cast<char>(state >> 16);
            }
            ++damaged;
        }
        return writeAll(p, data) ? p : std::string();
    }();
    return path;
}

const std::string& soundFormatDamagedMp4() {
    static const std::string path = [] {
        const std::string p = folder().file("sound-format-damaged.mp4");
        std::vector<MediaProbe::PacketPlace> packets;
        if (!indexFirstClip(p, &packets)) {
            return std::string();
        }
        const MediaProbe::PacketPlace* last = packetAt(packets, "audio", 2.0);
        const std::string element = thirteenChannelConfiguration();
        if (!last || last->size < static_cast<long>(element.size())) {
            return std::string();
        }
        std::string data = readAll(p);
        unsigned seed = 4242;
        for (const MediaProbe::PacketPlace& packet : packets) {
            if (packet.type == "audio" && packet.time >= 1.4 - 1e-6 && packet.time < last->time) {
                overwriteRandom(data, packet.offset, packet.offset + packet.size, seed++);
            }
        }
        // The element, and zeros the decoder reads as the packet's end.
        data.replace(last->offset, last->size,
                     element + std::string(last->size - element.size(), '\0'));
        return writeAll(p, data) ? p : std::string();
    }();
    return path;
}

const std::string& damagedMiddleMp4() {
    static const std::string path = [] {
        const std::string p = folder().file("damaged-middle.mp4");
        std::vector<MediaProbe::PacketPlace> packets;
        if (!indexFirstClip(p, &packets)) {
            return std::string();
        }
        const MediaProbe::PacketPlace* first = packetAt(packets, "audio", 1.4);
        const MediaProbe::PacketPlace* last = packetAt(packets, "audio", 2.0);
        if (!first || !last || last->offset <= first->offset) {
            return std::string();
        }
        std::string data = readAll(p);
        overwriteRandom(data, first->offset, last->offset, 4242);
        return writeAll(p, data) ? p : std::string();
    }();
    return path;
}

const std::string& damagedMiddleTs() {
    static const std::string path = [] {
        const std::string p = folder().file("damaged-middle.ts");
        if (!MediaProbe::makeClip(p, 4, 160, 120, 25, "-f mpegts")) {
            return std::string();
        }
        std::string data = readAll(p);
        const std::size_t packet = 188;
        overwriteRandom(data, data.size() * 35 / 100 / packet * packet,
                        data.size() / 2 / packet * packet, 4242);
        return writeAll(p, data) ? p : std::string();
    }();
    return path;
}

const std::string& soundFormatDamagedAtTheStartMp4() {
    static const std::string path = damagedSoundPackets("sound-damaged-at-the-start.mp4", 0);
    return path;
}

const std::string& soundFormatDamagedThroughoutMp4() {
    static const std::string path = damagedSoundPackets("sound-damaged-throughout.mp4", 2);
    return path;
}

namespace {

// 4 s of the clip's kind in a transport stream joined from two halves of 2 s
// whose AAC sound differs: a tone of firstHz, then one of secondHz, each at
// its own sample rate and channel count; name: the file's name.
std::string soundChangeTs(const std::string& name, int firstHz, int firstRate, int firstChannels,
                          int secondHz, int secondRate, int secondChannels) {
    const std::string first = folder().file(name + "-first.ts");
    const std::string second = folder().file(name + "-second.ts");
    const std::string list =
        folder().write(name + "-halves.txt", "file '" + first + "'\nfile '" + second + "'\n");
    const std::string p = folder().file(name + ".ts");
    const auto half = [](const std::string& out, int hz, int rate, int channels) {
        return MediaProbe::ffmpeg(
            "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i sine=frequency=" +
            std::to_string(hz) + ":sample_rate=" + std::to_string(rate) + ":duration=2 -ac " +
            std::to_string(channels) + " -c:v libx264 -preset ultrafast -g 25 -c:a aac -f mpegts " +
            out);
    };
    const bool made = half(first, firstHz, firstRate, firstChannels) &&
                      half(second, secondHz, secondRate, secondChannels) &&
                      MediaProbe::ffmpeg("-f concat -safe 0 -i " + list + " -c copy " + p);
    return made ? p : std::string();
}

}  // namespace

const std::string& soundFormatChangeTs() {
    static const std::string path =
        soundChangeTs("sound-format-change", 440, 48000, 2, 880, 48000, 6);
    return path;
}

const std::string& sampleRateChangeTs() {
    static const std::string path =
        soundChangeTs("sample-rate-change", 440, 44100, 2, 880, 48000, 2);
    return path;
}

namespace {

// The ADTS sampling frequency index of rate; -1 for a rate ADTS names not.
int adtsRateIndex(int rate) {
    const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                         22050, 16000, 12000, 11025, 8000,  7350};
    const auto found = std::find(std::begin(rates), std::end(rates), rate);
    return found == std::end(rates) ? -1 : static_cast<int>(found - std::begin(rates));
}

std::string scatteredHeaders(int otherChannels, int otherRate) {
    const std::string name =
        "scattered-" + std::to_string(otherChannels) + "-" + std::to_string(otherRate);
    const std::string sound = folder().file(name + ".aac");
    const std::string p = folder().file(name + ".ts");
    const int rateIndex = adtsRateIndex(otherRate);
    const std::string tone =
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -ac 2 -c:a aac -f adts ";
    if (rateIndex < 0 || otherChannels < 1 || otherChannels > 7 ||
        !MediaProbe::ffmpeg(tone + sound)) {
        return std::string();
    }
    std::string data = readAll(sound);
    // The packets whose headers are changed: single ones, far apart, none
    // among the first ones a demuxer reads the stream's format from.
    const int changed[] = {24, 55, 83, 110, 139, 166};
    int frame = 0;
    int done = 0;
    for (std::size_t at = 0; at + 7 <= data.size(); ++frame) {
        auto* b = reinterpret_cast<unsigned char*>(&data[at]);
        if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) {
            return std::string();
        }
        const std::size_t length = ((b[3] & 0x03u) << 11) | (b[4] << 3) | (b[5] >> 5);
        if (length < 7) {
            return std::string();
        }
        if (std::find(std::begin(changed), std::end(changed), frame) != std::end(changed)) {
            // Sampling frequency index: bits 5-2 of byte 2; channel
            // configuration: bit 0 of byte 2 and bits 7-6 of byte 3.
            b[2] = static_cast<unsigned char>((b[2] & ~0x3Du) | (rateIndex << 2) |
                                              ((otherChannels >> 2) & 1));
            b[3] = static_cast<unsigned char>((b[3] & 0x3Fu) | ((otherChannels & 3) << 6));
            ++done;
        }
        at += length;
    }
    const int wanted = static_cast<int>(std::size(changed));
    if (done != wanted || !writeAll(sound, data)) {
        return std::string();
    }
    const bool made =
        MediaProbe::ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25:duration=4 -i " + sound +
                           " -c:v libx264 -preset ultrafast -g 25 -c:a copy -f mpegts " + p);
    return made ? p : std::string();
}

}  // namespace

const std::string& scatteredSoundHeadersTs(int otherChannels, int otherRate) {
    static std::map<std::pair<int, int>, std::string> made;
    const auto key = std::make_pair(otherChannels, otherRate);
    auto found = made.find(key);
    if (found == made.end()) {
        found = made.emplace(key, scatteredHeaders(otherChannels, otherRate)).first;
    }
    return found->second;
}

const std::string& shortSoundMkv() {
    static const std::string path = [] {
        const std::string p = folder().file("short-sound.mkv");
        const bool made = MediaProbe::ffmpeg(
            "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -f lavfi -i "
            "sine=frequency=440:sample_rate=48000:duration=1 -c:v libx264 -preset ultrafast "
            "-g 25 -pix_fmt yuv420p -c:a aac " +
            p);
        return made ? p : std::string();
    }();
    return path;
}

const std::string& damagedToTheEndMp4(double* damageStart) {
    static double start = 0;
    static const std::string path = [] {
        const std::string p = folder().file("damaged-to-the-end.mp4");
        std::vector<MediaProbe::PacketPlace> packets;
        if (!indexFirstClip(p, &packets)) {
            return std::string();
        }
        const MediaProbe::PacketPlace* first = packetAt(packets, "audio", 2.5);
        if (!first) {
            return std::string();
        }
        start = first->time;
        for (const MediaProbe::PacketPlace& packet : packets) {
            if (packet.offset + packet.size > first->offset) {
                start = std::min(start, packet.time);
            }
        }
        std::string data = readAll(p);
        overwriteRandom(data, first->offset, data.size(), 777);
        return writeAll(p, data) ? p : std::string();
    }();
    if (damageStart) {
        *damageStart = start;
    }
    return path;
}

const std::string& subtitledClip() {
    static const std::string path = [] {
        const std::string srt = folder().write("lines.srt",
                                               "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n"
                                               "2\n00:00:01,800 --> 00:00:02,600\nWorld\n\n");
        const std::string p = folder().file("subtitled.mkv");
        if (clip().empty() || !MediaProbe::ffmpeg("-i " + clip() + " -i " + srt +
                                                  " -map 0 -map 1 -c copy -c:s srt " + p)) {
            return std::string();
        }
        return p;
    }();
    return path;
}

const std::string& stillWebm() {
    static const std::string path = [] {
        const std::string made = folder().file("one-frame.webm");
        const std::string p = folder().file("still.webm");
        if (!MediaProbe::ffmpeg("-f lavfi -i color=c=red:s=8x8:r=25 -frames:v 1 -c:v libvpx " +
                                made)) {
            return std::string();
        }
        std::string data = readAll(made);
        // The track's DefaultDuration (id 23 E3 83) becomes a Void element
        // (EC) of the same size.
        const std::size_t frameDuration = data.find("\x23\xE3\x83");
        if (frameDuration == std::string::npos ||
            (static_cast<unsigned char>(data[frameDuration + 3]) & 0x80) == 0) {
            return std::string();
        }
        const std::size_t total = 4 + (static_cast<unsigned char>(data[frameDuration + 3]) & 0x7f);
        data[frameDuration] = static_cast<char>(0xEC);
        data[frameDuration + 1] = static_cast<char>(0x80 | (total - 2));
        std::fill(data.begin() + frameDuration + 2, data.begin() + frameDuration + total, '\0');
        // The segment's Duration (id 44 89, an 8-byte float in ms): 1000.
        const std::size_t duration = data.find("\x44\x89\x88");
        if (duration == std::string::npos) {
            return std::string();
        }
        const double ms = 1000.0;
        uint64_t bits = 0;
        std::memcpy(&bits, &ms, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            data[duration + 3 + i] = static_cast<char>(bits >> (56 - 8 * i));
        }
        return writeAll(p, data) ? p : std::string();
    }();
    return path;
}

const std::string& truncatedMp4() {
    static const std::string path = cutAtTheEnd("truncated.mp4");
    return path;
}

const std::string& truncatedMkv() {
    static const std::string path = cutAtTheEnd("truncated.mkv");
    return path;
}

const std::string& truncatedAvi() {
    static const std::string path = cutAtTheEnd("truncated.avi");
    return path;
}

const std::string& truncatedWav() {
    static const std::string path = cutAtTheEnd("truncated.wav");
    return path;
}

const std::string& truncatedWmv() {
    static const std::string path = cutAtTheEnd("truncated.wmv");
    return path;
}

}  // namespace TestClips
