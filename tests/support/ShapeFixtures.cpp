#include "ShapeFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "TestSupport.h"

namespace ShapeFixtures {

namespace {

std::string quote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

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
    const bool ok = run(std::string(kFfmpeg) + "-f lavfi -i color=c=" + hex(kPlainColour) +
                        ":s=320x240:r=25:d=2 " + kTone + "-vf setsar=4/3 " + kCodecs + quote(path));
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
    const bool ok =
        (run(std::string("test -s ") + quote(plain)) ||
         run(std::string(kFfmpeg) +
             "-f lavfi -i \"color=red:s=160x90:r=25[a];color=green:s=160x90:r=25[b];"
             "color=blue:s=160x90:r=25[c];color=white:s=160x90:r=25[d];"
             "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack\" " +
             kTone + "-t 2 " + kCodecs + quote(plain))) &&
        run(std::string(kFfmpeg) + "-i " + quote(plain) + " -c copy -metadata:s:v:0 rotate=" +
            std::to_string(degrees) + " " + quote(path)) &&
        videoFacts(path).turned;
    return made[degrees] = ok ? path : std::string();
}

Rgb Picture::mean(int x, int y, int w, int h) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = y; j < y + h && j < height; ++j) {
        for (int i = x; i < x + w && i < width; ++i) {
            const std::size_t at = (static_cast<std::size_t>(j) * width + i) * 3;
            r += rgb[at];
            g += rgb[at + 1];
            b += rgb[at + 2];
            ++n;
        }
    }
    if (n == 0) {
        return {-1, -1, -1};
    }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

Rgb Picture::quarter(int index) const {
    const int w = width / 2;
    const int h = height / 2;
    const int x = (index % 2) * w;
    const int y = (index / 2) * h;
    return mean(x + w / 4, y + h / 4, w / 2, h / 2);
}

Picture shownPicture(const std::string& path, double seconds) {
    Picture picture;
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", seconds);
    const std::string data = capture(std::string("ffmpeg -nostdin -v error -i ") + quote(path) +
                                     " -ss " + at +
                                     " -frames:v 1 -f image2pipe -vcodec ppm -pix_fmt rgb24 -");
    // "P6\n<width> <height>\n255\n" and the rows.
    std::istringstream header(data);
    std::string magic;
    int width = 0, height = 0, top = 0;
    if (!(header >> magic >> width >> height >> top) || magic != "P6" || width <= 0 ||
        height <= 0) {
        return picture;
    }
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (data.size() < start + size) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(data.begin() + static_cast<long>(start),
                       data.begin() + static_cast<long>(start + size));
    return picture;
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

VideoFacts videoFacts(const std::string& path) {
    VideoFacts facts;
    const std::string out =
        capture("ffprobe -v error -select_streams v:0 -show_entries "
                "stream=width,height,sample_aspect_ratio:stream_side_data=side_data_type "
                "-of flat " +
                quote(path) + " 2>/dev/null");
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
        } else if (key.find("side_data_type") != std::string::npos &&
                   value == "Display Matrix") {
            facts.turned = true;
        }
    }
    return facts;
}

}  // namespace ShapeFixtures
