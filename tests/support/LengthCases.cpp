#include "LengthCases.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "LengthFixtures.h"
#include "TestPicture.h"
#include "TestSupport.h"

namespace LengthCases {
namespace {

using LengthFixtures::ffmpeg;
using LengthFixtures::quoted;
using LengthFixtures::text;

const char kH264[] = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p ";

// A source the ffmpeg command line writes from args, its output file last.
Make written(const std::string& args) {
    return [args](const std::string& path) { return ffmpeg(args + " " + quoted(path)); };
}

// A source the ffmpeg command line writes from the inputs that `inputs`
// makes in a folder of their own (as "-i" arguments) and args.
Make writtenFrom(std::function<std::string(const TestSupport::TempDir&)> inputs,
                 const std::string& args) {
    return [inputs, args](const std::string& path) {
        TestSupport::TempDir dir;
        const std::string given = inputs(dir);
        return !given.empty() && ffmpeg(given + args + " " + quoted(path));
    };
}

// "-i <file> " for a file made by ffmpeg from args in dir; "" when it
// cannot be made.
std::string input(const TestSupport::TempDir& dir, const std::string& name,
                  const std::string& args) {
    const std::string file = dir.file(name);
    return ffmpeg(args + " " + quoted(file)) ? "-i " + quoted(file) + " " : std::string();
}

// One red picture in Matroska and 10 s of a tone in M4A.
std::string stillAndTone(const TestSupport::TempDir& dir) {
    const std::string one = input(
        dir, "one.mkv", "-f lavfi -i color=c=red:size=160x120 -frames:v 1 " + std::string(kH264));
    const std::string tone = input(dir, "tone.m4a", "-f lavfi -i sine=duration=10 -c:a aac");
    return one.empty() || tone.empty() ? std::string() : one + tone;
}

// The times of path's packets (those with a time and a place in the file).
std::vector<double> packetTimes(const std::string& path) {
    std::istringstream lines(TestPicture::commandOutput(
        "ffprobe -v error -show_entries packet=pts_time,pos -of csv=p=0 " + quoted(path) +
        " 2>/dev/null"));
    std::vector<double> times;
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        if (comma != std::string::npos && line.compare(0, comma, "N/A") != 0 &&
            line.compare(comma + 1, std::string::npos, "N/A") != 0) {
            times.push_back(std::atof(line.c_str()));
        }
    }
    return times;
}

double lastPacketTime(const std::string& path) {
    const std::vector<double> times = packetTimes(path);
    return times.empty() ? -1 : *std::max_element(times.begin(), times.end());
}

}  // namespace

const std::vector<Clean>& cleanSources() {
    static const std::vector<Clean> all = [] {
        std::vector<Clean> rows;
        // Pictures that end (4 s) before the sound (6 s), in every container.
        for (const char* extension :
             {"mp4", "mov", "mkv", "webm", "avi", "wmv", "flv", "ts", "mpg"}) {
            rows.push_back(Clean{std::string("pictures-first-") + extension + "." + extension, 5.9,
                                 6.6, &LengthFixtures::picturesFirst});
        }
        // A slideshow: its picture track's own tag says 5.1 s, libavformat
        // gives the stream the file's 15 s.
        rows.push_back(Clean{"slideshow.mkv", 14.9, 15.6, &LengthFixtures::slideshow});
        // 8 s of pictures and sound, a subtitle cue to 10 s; with and
        // without the tracks' lengths.
        for (const bool tagged : {true, false}) {
            rows.push_back(
                Clean{tagged ? "subtitle-past-the-end.mkv" : "subtitle-past-the-end-untagged.mkv",
                      7.9, 10.6, [tagged](const std::string& path) {
                          return LengthFixtures::subtitlePastTheEnd(path, tagged);
                      }});
        }
        rows.push_back(Clean{"sound.mp3", 5.9, 6.6,
                             written("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 "
                                     "-c:a libmp3lame")});
        // One picture over 10 s of sound: a cover in an MP3's tag, a
        // picture stream of one frame in MP4 and Matroska.
        rows.push_back(Clean{
            "cover.mp3", 9.9, 10.6,
            writtenFrom(
                [](const TestSupport::TempDir& dir) {
                    const std::string cover =
                        input(dir, "cover.png", "-f lavfi -i color=c=red:size=64x64 -frames:v 1");
                    return cover.empty() ? cover : "-f lavfi -i sine=duration=10 " + cover;
                },
                "-map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic")});
        for (const char* name : {"still-mp4.mp4", "still-mkv.mkv"}) {
            rows.push_back(Clean{name, 9.9, 10.6, writtenFrom(&stillAndTone, "-c copy")});
        }
        // Sound that begins 2 s after the pictures.
        for (const char* name : {"late-sound-mp4.mp4", "late-sound-mkv.mkv"}) {
            rows.push_back(Clean{name, 5.9, 6.6,
                                 written("-f lavfi -i testsrc2=size=160x120:rate=10:duration=6 "
                                         "-f lavfi -i sine=duration=4 -af asetpts=PTS+2/TB " +
                                         std::string(kH264) + "-c:a aac")});
        }
        // AVIs the ffmpeg command line remuxed: H.264 with reordered
        // pictures (no presentation times) and AAC; MPEG-4 with MP3, the
        // pictures (8 s) ending before the sound (10 s); pictures with
        // their sound offset by 1.5 s, which the AVI holds with empty
        // chunks.
        rows.push_back(Clean{
            "remuxed-h264-aac.avi", 5.9, 6.6,
            writtenFrom(
                [](const TestSupport::TempDir& dir) {
                    return input(dir, "h264.mp4",
                                 "-f lavfi -i testsrc2=size=160x120:rate=10:duration=4 "
                                 "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 "
                                 "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac");
                },
                "-c copy")});
        rows.push_back(Clean{
            "remuxed-mpeg4-mp3.avi", 9.9, 10.6,
            writtenFrom(
                [](const TestSupport::TempDir& dir) {
                    return input(dir, "mpeg4.mkv",
                                 "-f lavfi -i testsrc2=size=160x120:rate=10:duration=8 "
                                 "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 "
                                 "-c:v mpeg4 -c:a libmp3lame");
                },
                "-c copy")});
        rows.push_back(Clean{
            "sound-offset.avi", 9.9, 11.6,
            writtenFrom(
                [](const TestSupport::TempDir& dir) {
                    const std::string pictures =
                        input(dir, "pictures10.avi",
                              "-f lavfi -i testsrc2=size=160x120:rate=10:duration=10 -c:v mpeg4");
                    const std::string sound =
                        input(dir, "sound10.mp3", "-f lavfi -i sine=duration=10 -c:a libmp3lame");
                    return pictures.empty() || sound.empty() ? std::string()
                                                             : pictures + "-itsoffset 1.5 " + sound;
                },
                "-map 0:v -map 1:a -c copy")});
        // A WAV whose header states its 20 s of data.
        rows.push_back(Clean{"tone.wav", 19.9, 20.6, [](const std::string& path) {
                                 return LengthFixtures::wav(path, 20, 20 * 16000);
                             }});
        return rows;
    }();
    return all;
}

std::string outputProblem(const Clean& c, const std::string& output) {
    std::string problems;
    const double last = lastPacketTime(output);
    if (last < c.least - 0.3 || last > c.most) {
        problems += "its last packet begins at " + text(last) + " s; ";
    }
    std::istringstream facts(TestPicture::commandOutput(
        "ffprobe -v error -show_entries format=format_name,duration -of default=nw=1 " +
        quoted(output) + " 2>/dev/null"));
    std::string line;
    std::string format;
    double duration = -1;
    while (std::getline(facts, line)) {
        if (line.rfind("format_name=", 0) == 0) {
            format = line.substr(12);
        } else if (line.rfind("duration=", 0) == 0) {
            duration = std::atof(line.c_str() + 9);
        }
    }
    if (format != "asf" && (duration < c.least || duration > c.most)) {
        problems += "it states " + text(duration) + " s (" + format + "); ";
    }
    return problems.empty() ? problems
                            : output + ": " + problems + "wanted " + text(c.least) + " to " +
                                  text(c.most) + " s";
}

const std::vector<Cut>& cutSources() {
    static const std::vector<Cut> all = [] {
        std::vector<Cut> rows;
        // 300 s of sound, 298 s of pictures whose track declares 300 s:
        // the pictures of its last 2 s are gone.
        rows.push_back(Cut{"pictures-2s-short.mkv",
                           "is damaged at 00:04:58: its pictures stop at 00:04:58.0 while the "
                           "converted range goes on to 00:05:00.",
                           false, [](const std::string& path) {
                               return LengthFixtures::picturesShortOfTheirTag(path, 298, 300, 300);
                           }});
        // A long recording's data chunk declares 2.4 GB (150000 s); 20 s
        // are there.
        rows.push_back(Cut{
            "recording-cut.wav", "ends at 20.00 s, before its declared duration of 150000.00 s",
            false,
            [](const std::string& path) { return LengthFixtures::wav(path, 20, 2400000000u); }});
        // The files cut at their ends that the checks were first written
        // for: each stops where its data stop.
        for (const char* extension : {"mp4", "mkv", "avi", "wav", "wmv"}) {
            rows.push_back(Cut{std::string("truncated-") + extension + "." + extension, "ends at ",
                               true, &LengthFixtures::cutAtTheEnd});
        }
        return rows;
    }();
    return all;
}

std::string reasonProblem(const Cut& c, const std::string& path, const std::string& reason) {
    const std::string told = "The source \"" + path + "\" " + c.told;
    if (reason.rfind(told, 0) != 0) {
        return "the reason \"" + reason + "\" does not begin \"" + told + "\"";
    }
    if (!c.endsAtItsLastPacket) {
        return std::string();
    }
    // The time its last packet ends, a frame or so after it begins.
    const double said = std::atof(reason.c_str() + told.size());
    const double last = lastPacketTime(path);
    if (std::fabs(said - (last + 0.05)) > 0.15) {
        return "the reason \"" + reason + "\" says the data end at " + text(said) +
               " s; its last packet begins at " + text(last) + " s";
    }
    if (reason.find(" s, before its declared duration of ") == std::string::npos) {
        return "the reason \"" + reason + "\" does not name the declared duration";
    }
    return std::string();
}

}  // namespace LengthCases
