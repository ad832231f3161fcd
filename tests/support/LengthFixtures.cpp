#include "LengthFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "TestPicture.h"
#include "TestSupport.h"

namespace LengthFixtures {

namespace {

bool writeFile(const std::string& path, const std::string& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

const char kPictures8[] = "-f lavfi -i testsrc2=size=160x120:rate=10:duration=8 ";
const char kSound8[] = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 ";
const char kH264[] = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p ";

}  // namespace

std::string quoted(const std::string& path) {
    return TestPicture::shellQuoted(path);
}

std::string text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::vector<std::string> probe(const std::string& path, const std::string& args) {
    std::istringstream in(TestPicture::commandOutput("ffprobe -v error " + args + " -of csv=p=0 " +
                                                     quoted(path) + " 2>/dev/null"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool retag(const std::string& from, const std::string& stream, double seconds,
           const std::string& path) {
    const std::vector<std::string> tags =
        probe(from, "-select_streams " + stream + " -show_entries stream_tags=DURATION");
    const std::string tag = tags.empty() ? std::string() : tags.front();
    std::string data = TestSupport::readFile(from);
    const std::size_t at = data.find(tag);
    if (tag.empty() || at == std::string::npos || data.find(tag, at + 1) != std::string::npos) {
        return false;
    }
    char said[32];
    std::snprintf(said, sizeof said, "%02d:%02d:%012.9f", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60) % 60, std::fmod(seconds, 60.0));
    if (std::string(said).size() != tag.size()) {
        return false;
    }
    data.replace(at, tag.size(), said);
    return writeFile(path, data);
}

bool ffmpeg(const std::string& args) {
    return std::system(("(ffmpeg -nostdin -hide_banner -y -v error " + args + ") > /dev/null 2>&1")
                           .c_str()) == 0;
}

bool slideshow(const std::string& path) {
    TestSupport::TempDir dir;
    std::string list;
    const double shown[] = {2, 3, 0.06};
    for (int i = 0; i < 3; ++i) {
        const std::string picture = dir.file("slide" + std::to_string(i) + ".png");
        if (!ffmpeg("-f lavfi -i testsrc2=size=160x120 -frames:v 1 -vf hue=h=" +
                    std::to_string(100 * i) + " " + quoted(picture))) {
            return false;
        }
        list += "file '" + picture + "'\nduration " + std::to_string(shown[i]) + "\n";
    }
    // The last picture named again, or the concat demuxer drops its time.
    list += "file '" + dir.file("slide2.png") + "'\n";
    const std::string slides = dir.write("slides.txt", list);
    return ffmpeg("-f concat -safe 0 -i " + quoted(slides) +
                  " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=15 -vsync vfr " +
                  kH264 + "-c:a aac " + quoted(path));
}

bool subtitlePastTheEnd(const std::string& path, bool tagged) {
    TestSupport::TempDir dir;
    const std::string cues = dir.write("cues.srt",
                                       "1\n00:00:01,000 --> 00:00:03,000\nFirst\n\n"
                                       "2\n00:00:07,000 --> 00:00:10,000\nLast\n\n");
    const std::string made = tagged ? path : dir.file("tagged.mkv");
    if (!ffmpeg(std::string(kPictures8) + kSound8 + "-i " + quoted(cues) +
                " -map 0 -map 1 -map 2 " + kH264 + "-c:a aac -c:s srt " + quoted(made))) {
        return false;
    }
    return tagged ||
           ffmpeg("-i " + quoted(made) + " -map 0 -c copy -f matroska - > " + quoted(path));
}

bool picturesFirst(const std::string& path) {
    static const std::map<std::string, std::string> codecs = {
        {"mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        {"mov", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        {"mkv", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        {"webm", "-c:v libvpx -deadline realtime -c:a libvorbis"},
        {"avi", "-c:v mpeg4 -c:a libmp3lame"},
        {"wmv", "-c:v wmv2 -c:a wmav2"},
        {"flv", "-c:v flv1 -c:a libmp3lame"},
        {"ts", "-c:v mpeg2video -c:a mp2"},
        {"mpg", "-c:v mpeg2video -c:a mp2"},
    };
    const auto found = codecs.find(path.substr(path.rfind('.') + 1));
    return found != codecs.end() &&
           ffmpeg(
               "-f lavfi -i testsrc2=size=160x120:rate=10:duration=4 "
               "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 " +
               found->second + " " + quoted(path));
}

bool wav(const std::string& path, double seconds, uint32_t declaredBytes) {
    const auto le = [](std::string& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            to.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    constexpr int kRate = 8000;
    std::string data = "RIFF";
    le(data, declaredBytes + 36, 4);
    data += "WAVEfmt ";
    le(data, 16, 4);
    le(data, 1, 2);          // PCM
    le(data, 1, 2);          // one channel
    le(data, kRate, 4);      // samples a second
    le(data, kRate * 2, 4);  // bytes a second
    le(data, 2, 2);          // bytes a sample
    le(data, 16, 2);         // bits a sample
    data += "data";
    le(data, declaredBytes, 4);
    const long samples = std::lround(seconds * kRate);
    for (long n = 0; n < samples; ++n) {
        const double tone = 0.3 * std::sin(2 * M_PI * 440.0 * n / kRate);
        le(data, static_cast<uint32_t>(static_cast<int16_t>(tone * 32767)) & 0xffff, 2);
    }
    return writeFile(path, data);
}

bool picturesShortOfTheirTag(const std::string& path, int pictureSeconds, int soundSeconds,
                             int declaredSeconds) {
    TestSupport::TempDir dir;
    const std::string made = dir.file("made.mkv");
    if (!ffmpeg(
            "-f lavfi -i testsrc2=size=160x120:rate=5:duration=" + std::to_string(pictureSeconds) +
            " -f lavfi -i sine=frequency=440:sample_rate=22050:duration=" +
            std::to_string(soundSeconds) + " " + kH264 + "-c:a aac -b:a 32k " + quoted(made))) {
        return false;
    }
    return retag(made, "v:0", declaredSeconds, path);
}

bool cutAtTheEnd(const std::string& path) {
    const std::string sound = "-f lavfi -i sine=sample_rate=44100:duration=3 ";
    const std::string pictures = "-f lavfi -i testsrc=size=320x240:rate=25:duration=3 ";
    const std::string h264 =
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 2 -c:v libx264 "
        "-preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 96k ";
    // The command line's inputs and codecs, and the share of bytes kept.
    static const std::map<std::string, std::pair<std::string, double>> kinds = {
        {"mp4", {h264 + "-movflags +faststart", 0.5}},
        {"mkv", {h264, 0.5}},
        {"avi", {pictures + sound + "-c:v mpeg4 -c:a libmp3lame", 0.8}},
        {"wav", {sound + "-c:a pcm_s16le", 0.5}},
        {"wmv", {pictures + sound + "-c:v wmv2 -c:a wmav2", 0.5}},
    };
    const std::string extension = path.substr(path.rfind('.') + 1);
    const auto kind = kinds.find(extension);
    if (kind == kinds.end()) {
        return false;
    }
    TestSupport::TempDir dir;
    const std::string whole = dir.file("whole." + extension);
    if (!ffmpeg(kind->second.first + " " + quoted(whole))) {
        return false;
    }
    const std::string data = TestSupport::readFile(whole);
    const auto kept = static_cast<std::size_t>(data.size() * kind->second.second);
    return !data.empty() && writeFile(path, data.substr(0, kept));
}

bool wmvHeaderOverNoise(const std::string& path, int64_t* dataStart) {
    TestSupport::TempDir dir;
    const std::string whole = dir.file("whole.wmv");
    if (!ffmpeg("-f lavfi -i testsrc2=s=160x120:r=10:d=2 -c:v wmv2 " + quoted(whole))) {
        return false;
    }
    const std::string bytes = TestSupport::readFile(whole);
    if (bytes.size() < 24) {
        return false;
    }
    uint64_t headerSize = 0;
    for (int i = 7; i >= 0; --i) {
        headerSize = (headerSize << 8) | static_cast<unsigned char>(bytes[16 + i]);
    }
    *dataStart = static_cast<int64_t>(headerSize) + 50;
    std::mt19937 noise(63);
    std::string tail(20000, '\0');
    for (char& c : tail) {
        c = static_cast<char>(noise() & 0xFF);
    }
    return writeFile(path, bytes.substr(0, static_cast<std::size_t>(*dataStart)) + tail);
}

}  // namespace LengthFixtures
