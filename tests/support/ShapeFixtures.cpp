#include "ShapeFixtures.h"

#include <cstdio>
#include <cstdlib>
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
    const std::string plain = folder().file("quarters.mp4");
    const std::string path = folder().file("turned" + std::to_string(degrees) + ".mp4");
    // The encoding command line drops a "rotate" tag; a stream copy writes
    // it into the display matrix.
    const bool ok = (run(std::string("test -s ") + shellQuoted(plain)) ||
                     run(std::string(kFfmpeg) +
                         "-f lavfi -i \"color=red:s=160x90:r=25[a];color=green:s=160x90:r=25[b];"
                         "color=blue:s=160x90:r=25[c];color=white:s=160x90:r=25[d];"
                         "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack\" " +
                         kTone + "-t 2 " + kCodecs + shellQuoted(plain))) &&
                    run(std::string(kFfmpeg) + "-i " + shellQuoted(plain) +
                        " -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees) + " " +
                        shellQuoted(path)) &&
                    videoFacts(path).turned;
    return made[degrees] = ok ? path : std::string();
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
