#include "ShapeFixtures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "TestSupport.h"

namespace ShapeFixtures {

namespace {

using TestPicture::shellQuoted;

bool run(const std::string& command) {
    return std::system(("(" + command + ") > /dev/null 2>&1").c_str()) == 0;
}

TestSupport::TempDir& folder() {
    static TestSupport::TempDir dir;
    return dir;
}

const char kFfmpeg[] = "ffmpeg -nostdin -v error -y ";
const char kTone[] = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";
const char kCodecs[] =
    "-c:v libx264 -preset ultrafast -crf 10 -g 25 -pix_fmt yuv420p -c:a aac -shortest ";

std::string hex(int colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", colour);
    return text;
}

// The four quarters, stored as they are meant to be seen; "" when it
// cannot be made.
std::string quartersClip() {
    const std::string plain = folder().file("quarters.mp4");
    const bool ok = run(std::string("test -s ") + shellQuoted(plain)) ||
                    run(std::string(kFfmpeg) +
                        "-f lavfi -i \"color=red:s=160x90:r=25[a];color=green:s=160x90:r=25[b];"
                        "color=blue:s=160x90:r=25[c];color=white:s=160x90:r=25[d];"
                        "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack\" " +
                        kTone + "-t 2 " + kCodecs + shellQuoted(plain));
    return ok ? plain : std::string();
}

uint32_t readBig32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void writeBig32(std::string& bytes, std::size_t at, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
    }
}

// Writes the matrix [a b; c d] (each -1, 0 or 1) into the header of the
// track of mp4 that has a picture size, with the shift that keeps the
// shown picture at positive coordinates. False when there is no such
// track.
bool setPictureMatrix(std::string& mp4, int a, int b, int c, int d) {
    // Boxes: a 32-bit big-endian size (1: a 64-bit one follows the type)
    // and a four-letter type. tkhd sits in moov/trak.
    const std::function<bool(std::size_t, std::size_t)> walk = [&](std::size_t from,
                                                                    std::size_t end) {
        bool written = false;
        while (from + 8 <= end) {
            uint64_t size = readBig32(mp4, from);
            const std::string type = mp4.substr(from + 4, 4);
            std::size_t header = 8;
            if (size == 1 && from + 16 <= end) {
                size = (uint64_t(readBig32(mp4, from + 8)) << 32) | readBig32(mp4, from + 12);
                header = 16;
            } else if (size == 0) {
                size = end - from;
            }
            if (size < header || from + size > end) {
                return written;
            }
            if (type == "moov" || type == "trak") {
                written = walk(from + header, from + size) || written;
            } else if (type == "tkhd") {
                // Version 1 has 64-bit times and duration.
                const std::size_t body = from + header;
                const std::size_t matrix = body + (mp4[body] == 1 ? 52 : 40);
                if (matrix + 44 > from + size) {
                    return written;
                }
                const int width = static_cast<int>(readBig32(mp4, matrix + 36) >> 16);
                const int height = static_cast<int>(readBig32(mp4, matrix + 40) >> 16);
                if (width > 0 && height > 0) {
                    int shiftX = 0, shiftY = 0;
                    for (int corner = 0; corner < 4; ++corner) {
                        const int p = corner % 2 ? width : 0;
                        const int q = corner / 2 ? height : 0;
                        shiftX = std::max(shiftX, -(a * p + c * q));
                        shiftY = std::max(shiftY, -(b * p + d * q));
                    }
                    const int32_t values[9] = {a * 65536, b * 65536,      0,
                                               c * 65536, d * 65536,      0,
                                               shiftX * 65536, shiftY * 65536, 1 << 30};
                    for (int i = 0; i < 9; ++i) {
                        writeBig32(mp4, matrix + 4 * i, values[i]);
                    }
                    written = true;
                }
            }
            from += size;
        }
        return written;
    };
    return walk(0, mp4.size());
}

}  // namespace

const std::string& anamorphicClip(const std::string& extension) {
    static std::map<std::string, std::string> made;
    auto found = made.find(extension);
    if (found != made.end()) {
        return found->second;
    }
    const std::string path = folder().file("anamorphic." + extension);
    const bool ok =
        run(std::string(kFfmpeg) + "-f lavfi -i color=c=" + hex(kPlainColour) +
            ":s=320x240:r=25:d=2 " + kTone + "-vf setsar=4/3 " + kCodecs + shellQuoted(path));
    return made[extension] = ok ? path : std::string();
}

const std::string& turnedClip(int degrees) {
    static std::map<int, std::string> made;
    auto found = made.find(degrees);
    if (found != made.end()) {
        return found->second;
    }
    const std::string plain = quartersClip();
    const std::string path = folder().file("turned" + std::to_string(degrees) + ".mp4");
    // The encoding command line drops a "rotate" tag; a stream copy writes
    // it into the display matrix.
    const bool ok = !plain.empty() &&
                    run(std::string(kFfmpeg) + "-i " + shellQuoted(plain) +
                        " -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees) + " " +
                        shellQuoted(path)) &&
                    videoFacts(path).turned;
    return made[degrees] = ok ? path : std::string();
}

const std::string& mirroredClip(int degrees) {
    static std::map<int, std::string> made;
    auto found = made.find(degrees);
    if (found != made.end()) {
        return found->second;
    }
    // The upper left corners (a, b, c, d) of the matrices by degrees.
    static const std::map<int, std::array<int, 4>> kMatrices = {
        {0, {-1, 0, 0, 1}}, {90, {0, -1, -1, 0}}, {180, {1, 0, 0, -1}}, {270, {0, 1, 1, 0}}};
    const auto matrix = kMatrices.find(degrees);
    const std::string plain = quartersClip();
    const std::string path = folder().file("mirrored" + std::to_string(degrees) + ".mp4");
    std::string bytes = plain.empty() ? std::string() : TestSupport::readFile(plain);
    bool ok = false;
    if (matrix != kMatrices.end() && !bytes.empty()) {
        const std::array<int, 4>& m = matrix->second;
        if (setPictureMatrix(bytes, m[0], m[1], m[2], m[3])) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            ok = out.good() && videoFacts(path).turned;
        }
    }
    return made[degrees] = ok ? path : std::string();
}

bool showsQuarters(const Picture& picture, const std::string& layout) {
    if (picture.empty() || layout.size() != 4) {
        return false;
    }
    // The colours the clips are made of (lavfi's).
    static const std::map<char, Rgb> kColours = {
        {'R', {255, 0, 0}}, {'G', {0, 128, 0}}, {'B', {0, 0, 255}}, {'W', {255, 255, 255}}};
    for (int q = 0; q < 4; ++q) {
        const auto colour = kColours.find(layout[q]);
        if (colour == kColours.end() || !alike(picture.quarter(q), colour->second)) {
            return false;
        }
    }
    return true;
}

VideoFacts videoFacts(const std::string& path) {
    VideoFacts facts;
    const std::string out = TestPicture::commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries "
        "stream=width,height,sample_aspect_ratio:stream_side_data=side_data_type -of flat " +
        shellQuoted(path) + " 2>/dev/null");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        facts.readable = true;
        if (key == "streams.stream.0.width") {
            facts.width = std::atoi(value.c_str());
        } else if (key == "streams.stream.0.height") {
            facts.height = std::atoi(value.c_str());
        } else if (key == "streams.stream.0.sample_aspect_ratio") {
            int num = 0, den = 0;
            if (std::sscanf(value.c_str(), "%d:%d", &num, &den) == 2 && num > 0 && den > 0) {
                facts.pixelAspect = double(num) / den;
            }
        } else if (key.find("side_data_type") != std::string::npos && value == "Display Matrix") {
            facts.turned = true;
        }
    }
    return facts;
}

}  // namespace ShapeFixtures
