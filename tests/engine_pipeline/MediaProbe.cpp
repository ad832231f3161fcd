/*
 * Builds shell command lines for ffmpeg and ffprobe, runs them and turns what they print into
 * plain structures. Making media goes through run(), where only the exit status counts; reading
 * goes through capture(), whose text is cut into keys and values or into comma-separated fields.
 * No state is kept between calls, so each probe reads the file anew. Folder listings and file
 * sizes come straight from the file system.
 */
#include "MediaProbe.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>

#include "TestPicture.h"

namespace MediaProbe {

namespace {

std::string capture(const std::string& command) {
    return TestPicture::commandOutput(command);
}

std::string quote(const std::string& text) {
    return TestPicture::shellQuoted(text);
}

// "streams.stream.0.codec_name=\"h264\"" lines into key → value.
std::map<std::string, std::string> parseFlat(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first '=' divides the line, so a value may hold more of them.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string value = line.substr(eq + 1);
        // The size test keeps a lone quote from counting as both ends. "h264" in its quotes is 6
        // characters, and the 4 from index 1 are kept; escapes inside stay as ffprobe wrote them.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        values[line.substr(0, eq)] = value;
    }
    return values;
}

// A missing key and a text that is no number, such as N/A, both give 0, so a caller can't tell an
// unknown value from a real zero.
double number(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? 0.0 : std::atof(it->second.c_str());
}

}  // namespace

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The arguments reach the shell as they stand: a caller may redirect or pipe in them, but must
// quote its own paths. Without -nostdin ffmpeg could read the terminal's input.
bool ffmpeg(const std::string& args) {
    return run("ffmpeg -nostdin -hide_banner -y -v error " + args);
}

// extraArgs stand after the default options and before the path, so they act as output options and
// can override a default given earlier.
bool makeClip(const std::string& path, double seconds, int width, int height, int fps,
              const std::string& extraArgs) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return ffmpeg(
        "-f lavfi -i testsrc2=size=" + size + ":rate=" + std::to_string(fps) +
        ":duration=" + std::to_string(seconds) +
        " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds) +
        " -ac 2 -c:v libx264 -preset ultrafast -g " + std::to_string(fps) +
        " -pix_fmt yuv420p -c:a aac -b:a 96k " + extraArgs + " " + quote(path));
}

// The pointer leads into streams: it holds only while this object lives and its list is unchanged.
const StreamFacts* FileFacts::first(const std::string& type) const {
    for (const StreamFacts& s : streams) {
        if (s.type == type) {
            return &s;
        }
    }
    return nullptr;
}

FileFacts probe(const std::string& path, bool countFrames) {
    FileFacts facts;
    const std::string out = capture(
        std::string("ffprobe -v error ") + (countFrames ? "-count_frames " : "") +
        "-show_entries "
        "format=format_name,duration:stream=codec_type,codec_name,width,height,r_frame_rate,"
        "duration,nb_read_frames,sample_rate,channels,start_time,profile,level,pix_fmt,bit_rate:"
        "stream_tags=language "
        "-of flat " +
        quote(path) + " 2>/dev/null");
    const auto values = parseFlat(out);
    // No key at all means ffprobe could not read the file; readable stays false and the other
    // facts keep their defaults.
    if (values.empty()) {
        return facts;
    }
    facts.readable = true;
    facts.duration = number(values, "format.duration");
    facts.formatName = values.count("format.format_name") ? values.at("format.format_name") : "";
    // ffprobe numbers the streams from 0 without a gap, so the first index lacking a codec_type
    // ends the list: with two streams, the loop stops at 2.
    for (int i = 0;; ++i) {
        const std::string prefix = "streams.stream." + std::to_string(i) + ".";
        const auto type = values.find(prefix + "codec_type");
        if (type == values.end()) {
            break;
        }
        StreamFacts s;
        s.type = type->second;
        s.codec = values.count(prefix + "codec_name") ? values.at(prefix + "codec_name") : "";
        s.width = static_cast<int>(number(values, prefix + "width"));
        s.height = static_cast<int>(number(values, prefix + "height"));
        s.frameRate =
            values.count(prefix + "r_frame_rate") ? values.at(prefix + "r_frame_rate") : "";
        s.duration = number(values, prefix + "duration");
        // Stays 0 unless countFrames was set, as ffprobe counts no frames otherwise.
        s.frames = static_cast<long>(number(values, prefix + "nb_read_frames"));
        s.sampleRate = static_cast<int>(number(values, prefix + "sample_rate"));
        s.channels = static_cast<int>(number(values, prefix + "channels"));
        s.startTime = number(values, prefix + "start_time");
        s.profile = values.count(prefix + "profile") ? values.at(prefix + "profile") : "";
        s.level = static_cast<int>(number(values, prefix + "level"));
        s.pixelFormat = values.count(prefix + "pix_fmt") ? values.at(prefix + "pix_fmt") : "";
        s.bitRate = static_cast<long>(number(values, prefix + "bit_rate"));
        s.language = values.count(prefix + "tags.language") ? values.at(prefix + "tags.language") : "";
        facts.streams.push_back(s);
    }
    return facts;
}

std::vector<PacketPlace> packets(const std::string& path) {
    std::vector<PacketPlace> found;
    std::istringstream in(
        capture("ffprobe -v error -show_entries packet=codec_type,pts_time,pos,size "
                "-of csv=p=0 " +
                quote(path)));
    std::string line;
    while (std::getline(in, line)) {
        // The fields come in ffprobe's own order: type, time, size, place.
        std::istringstream fields(line);
        std::string type, time, size, offset;
        // A line with fewer than four fields is dropped, and anything after the fourth is ignored.
        if (std::getline(fields, type, ',') && std::getline(fields, time, ',') &&
            std::getline(fields, size, ',') && std::getline(fields, offset, ',') && time != "N/A" &&
            offset != "N/A") {
            // Size and place change order here: "video,0.040000,1234,5678" becomes time 0.04,
            // offset 5678, size 1234.
            found.push_back({type, std::atof(time.c_str()), std::atol(offset.c_str()),
                             std::atol(size.c_str())});
        }
    }
    return found;
}

// Names come in the order readdir gives, which is not sorted; a folder that can't be opened looks
// like an empty one.
std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        // Copied at once, since the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

// Gives -1 when stat fails, which keeps a missing file apart from an empty one.
long fileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

}  // namespace MediaProbe
