#include "TestClips.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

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

std::string truncated(const std::string& ext, const std::string& extraArgs) {
    const std::string whole = folder().file("whole." + ext);
    const std::string cut = folder().file("truncated." + ext);
    if (!MediaProbe::makeClip(whole, 3, 320, 240, 25, extraArgs)) {
        return "";
    }
    const std::string data = readAll(whole);
    return writeAll(cut, data.substr(0, data.size() / 2)) ? cut : "";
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
    static const std::string path = truncated("mp4", "-movflags +faststart");
    return path;
}

const std::string& truncatedMkv() {
    static const std::string path = truncated("mkv", "");
    return path;
}

}  // namespace TestClips
