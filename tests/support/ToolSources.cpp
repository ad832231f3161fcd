#include "ToolSources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BlurayFixtures.h"
#include "CountedPictures.h"
#include "DiscFixtures.h"
#include "LengthFixtures.h"
#include "TestPicture.h"
#include "TestSupport.h"

namespace ToolSources {
namespace {

using LengthFixtures::ffmpeg;
using LengthFixtures::quoted;
using LengthFixtures::text;

// Pictures shown after a copy's last that it is decoded from, and how far
// lengths read back may stray (a sound frame, the containers' rounding).
constexpr int kTrailing = 3;
constexpr double kLengthSlack = 0.1;
// How far a copy's raw samples may end before the source's: the
// containers' rounding of a packet's time, far less than any sound frame.
constexpr double kSoundSlack = 0.002;
// A merged output's tone, read back: the sample rate it is read at; a step
// between samples this many times the steepest a sine takes is a jump, and
// steps closer than kJumpGap seconds are one; a stretch between jumps of
// more than kLeastCycles cycles must be heard at the tone's frequency to
// within kFrequencySlack Hz (a jump every 23 ms makes 440 Hz heard at 490
// to 514).
constexpr int kToneRate = 44100;
constexpr double kJumpShare = 1.5;
constexpr double kJumpGap = 0.01;
constexpr std::size_t kLeastCycles = 40;
constexpr double kFrequencySlack = 2.0;

const char kH264[] = "-c:v libx264 -preset ultrafast -g 20 -pix_fmt yuv420p ";
const char kAac[] = "-c:a aac ";

// "-f lavfi -i ..." of counted 160x120 pictures at 10 a second for
// seconds, the first telling first.
std::string counted(double seconds, int first) {
    return "-f lavfi -i \"nullsrc=s=160x120:r=10:d=" + text(seconds) + "," +
           CountedPictures::counterFilter(first) + "\" ";
}

// "-f lavfi -i ..." of a 440 Hz tone for seconds.
std::string tone(double seconds) {
    return "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + text(seconds) + " ";
}

// Runs mkvmerge with args (quiet; its warnings allowed).
bool mkvmerge(const std::string& args) {
    const int status = std::system(("mkvmerge -q " + args + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

// Matroska of counted pictures (seconds, from first) and a tone as long,
// as the ffmpeg command line writes it, at path.
bool pictureAndTone(const std::string& path, double seconds, int first) {
    return ffmpeg(counted(seconds, first) + tone(seconds) + kH264 + kAac + quoted(path));
}

// A Matroska file written by ffmpeg and remuxed by mkvmerge with options.
Make remuxed(double seconds, const std::string& options) {
    return [seconds, options](const std::string& path) {
        TestSupport::TempDir dir;
        const std::string in = dir.file("in.mkv");
        return pictureAndTone(in, seconds, 0) &&
               mkvmerge("-o " + quoted(path) + " " + options + " " + quoted(in));
    };
}

// 6 s of pictures whose sound begins 2 s after them and lasts `seconds`
// (ffmpeg's -itsoffset), remuxed by mkvmerge: its DURATION tags count each
// track from its own first timestamp.
Make lateSound(double seconds) {
    return [seconds](const std::string& path) {
        TestSupport::TempDir dir;
        const std::string sound = dir.file("sound.m4a");
        const std::string in = dir.file("in.mkv");
        return ffmpeg(tone(seconds) + kAac + quoted(sound)) &&
               ffmpeg(counted(6, 0) + "-itsoffset 2 -i " + quoted(sound) + " -map 0:v -map 1:a " +
                      kH264 + "-c:a copy " + quoted(in)) &&
               mkvmerge("-o " + quoted(path) + " " + quoted(in));
    };
}

// The second part of mkvmerge's --split of 8 s into parts of 3 s or more:
// it splits at the next key picture (every 2 s), pictures 40 to 79.
bool splitPart(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mkv");
    const std::string parts = dir.file("part.mkv");
    return pictureAndTone(in, 8, 0) &&
           mkvmerge("-o " + quoted(parts) + " --split 3s " + quoted(in)) &&
           std::rename(dir.file("part-002.mkv").c_str(), path.c_str()) == 0;
}

// 4 s and then 3 s of pictures counted on from the first's, appended.
bool appended(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string first = dir.file("first.mkv");
    const std::string second = dir.file("second.mkv");
    return pictureAndTone(first, 4, 0) && pictureAndTone(second, 3, 40) &&
           mkvmerge("-o " + quoted(path) + " " + quoted(first) + " + " + quoted(second));
}

// 3 s cut with the ffmpeg command line's stream copy from 5.5 s of 10 s
// (key pictures every 2 s): its edit list begins at picture 55, inside the
// group of pictures of key picture 40.
bool cut(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mp4");
    return ffmpeg(counted(10, 0) + tone(10) + kH264 + kAac + quoted(in)) &&
           ffmpeg("-ss 5.5 -i " + quoted(in) + " -t 3 -c copy " + quoted(path));
}

// 3 s of counted pictures in H.264 with B pictures, and a tone, remuxed
// into AVI by the ffmpeg command line's stream copy: the pictures keep only
// their decoding times, and the AVI's header counts twice as many chunks
// as pictures (every other one empty), at twice their rate.
bool aviRemux(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mp4");
    return ffmpeg(counted(3, 0) + tone(3) + kH264 + "-bf 2 " + kAac + quoted(in)) &&
           ffmpeg("-i " + quoted(in) + " -c copy " + quoted(path));
}

// 3 s of a tone by LAME, with or without the Xing header that counts its
// frames.
Make lame(bool xing) {
    return [xing](const std::string& path) {
        return ffmpeg(tone(3) + "-c:a libmp3lame " + (xing ? "" : "-write_xing 0 ") + quoted(path));
    };
}

// 2 s of mono 16-bit sound at 8 kHz whose data chunk's size is one a
// writer leaves when it streams.
Make streamedWav(uint32_t size) {
    return [size](const std::string& path) { return LengthFixtures::wav(path, 2, size); };
}

// What ffprobe tells of path: the entries asked for, one value a line.
std::vector<double> probed(const std::string& path, const std::string& args) {
    std::vector<double> values;
    for (const std::string& line : LengthFixtures::probe(path, args)) {
        if (line.compare(0, 3, "N/A") != 0) {
            values.push_back(std::atof(line.c_str()));
        }
    }
    return values;
}

// A stream's packets as read back: how many, and where they begin and end.
struct Packets {
    long count = 0;
    double first = 0;
    double end = 0;
};

// The packets of path's stream `stream` (ffprobe's "v:0", "a:0").
Packets packets(const std::string& path, const std::string& stream) {
    Packets packets;
    for (const std::string& line : LengthFixtures::probe(
             path, "-select_streams " + stream + " -show_entries packet=pts_time,duration_time")) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos || line.compare(0, 3, "N/A") == 0) {
            continue;
        }
        const double at = std::atof(line.c_str());
        const double length = std::atof(line.c_str() + comma + 1);
        packets.first = packets.count == 0 ? at : std::min(packets.first, at);
        packets.end = packets.count == 0 ? at + length : std::max(packets.end, at + length);
        ++packets.count;
    }
    return packets;
}

// The first line ffprobe tells of path for args; "" when none.
std::string probedText(const std::string& path, const std::string& args) {
    const std::vector<std::string> lines = LengthFixtures::probe(path, args);
    return lines.empty() ? std::string() : lines.front();
}

// The first `bytes` of the file at from, written at path.
bool cutAt(const std::string& from, std::size_t bytes, const std::string& path) {
    const std::string data = TestSupport::readFile(from);
    if (bytes == 0 || bytes >= data.size()) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out.flush());
}

uint32_t le32(const std::string& data, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    }
    return value;
}

// 3 s of MPEG-4 pictures, 10 a second, in AVI, cut where its 29th picture's
// chunk begins: its index at the end is gone with the two last pictures,
// and its stream header counts 30.
bool aviTwoPicturesShort(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string whole = dir.file("whole.avi");
    if (!ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=10:duration=3 -c:v mpeg4 " +
                quoted(whole))) {
        return false;
    }
    const std::string data = TestSupport::readFile(whole);
    const std::size_t movi = data.find("movi");
    int pictures = 0;
    for (std::size_t at = movi + 4; movi != std::string::npos && at + 8 <= data.size();) {
        if (data.compare(at, 3, "00d") == 0 && pictures++ == 28) {
            return cutAt(whole, at, path);
        }
        const uint32_t size = le32(data, at + 4);
        at += 8 + size + (size & 1);
    }
    return false;
}

// Where each MPEG-1 layer III frame of an MP3 (after its ID3v2 tag) begins.
std::vector<std::size_t> mp3Frames(const std::string& data) {
    static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates[] = {44100, 48000, 32000};
    std::size_t at = 0;
    if (data.compare(0, 3, "ID3") == 0 && data.size() > 10) {
        at = 10 + ((data[6] & 0x7f) << 21 | (data[7] & 0x7f) << 14 | (data[8] & 0x7f) << 7 |
                   (data[9] & 0x7f));
    }
    std::vector<std::size_t> frames;
    while (at + 4 <= data.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[at + i]); };
        const int kbps = (byte(2) >> 4) < 15 ? kKbps[byte(2) >> 4] : 0;
        const int rate = ((byte(2) >> 2) & 3) < 3 ? kRates[(byte(2) >> 2) & 3] : 0;
        if (byte(0) != 0xff || (byte(1) & 0xfe) != 0xfa || kbps == 0 || rate == 0) {
            break;
        }
        frames.push_back(at);
        at += 144000 * kbps / rate + ((byte(2) >> 1) & 1);
    }
    return frames;
}

// 3 s of a tone by LAME, its last three frames cut off; its Xing header
// counts them.
bool mp3ThreeFramesShort(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string whole = dir.file("whole.mp3");
    if (!ffmpeg(tone(3) + "-c:a libmp3lame -b:a 128k " + quoted(whole))) {
        return false;
    }
    const std::vector<std::size_t> frames = mp3Frames(TestSupport::readFile(whole));
    return frames.size() > 10 && cutAt(whole, frames[frames.size() - 3], path);
}

// 3 s of H.264 pictures, 10 a second, in MP4 with its index at the front,
// cut where its 29th picture's data begin.
bool mp4TwoPicturesShort(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string whole = dir.file("whole.mp4");
    if (!ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=10:duration=3 -c:v libx264 -preset "
                "ultrafast -pix_fmt yuv420p -movflags +faststart " +
                quoted(whole))) {
        return false;
    }
    const std::vector<double> places =
        probed(whole, "-select_streams v:0 -show_entries packet=pos");
    return places.size() == 30 && cutAt(whole, static_cast<std::size_t>(places[28]), path);
}

// 3 s of H.264 pictures, 10 a second, remuxed by mkvmerge without its
// statistics tags (the DURATION tag it carries is the source's, which
// tells nothing of this file: its segment's length is what it states), cut
// where its 29th picture's block begins.
bool mkvmergeTwoPicturesShort(const std::string& path) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mkv");
    const std::string whole = dir.file("whole.mkv");
    if (!ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=10:duration=3 " + std::string(kH264) +
                quoted(in)) ||
        !mkvmerge("-o " + quoted(whole) + " --disable-track-statistics-tags " + quoted(in))) {
        return false;
    }
    const std::vector<double> places =
        probed(whole, "-select_streams v:0 -show_entries packet=pos");
    return places.size() == 30 && cutAt(whole, static_cast<std::size_t>(places[28]), path);
}

// A file the ffmpeg command line writes from args.
Make written(const std::string& args) {
    return [args](const std::string& path) { return ffmpeg(args + quoted(path)); };
}

// Matroska that base makes, the DURATION tag of its stream `stream` ("v:0",
// "a:0") then made to say its packets end `more` seconds later than they
// do, as a file that lost that much of the track still says: where the
// tag says the track ends (libavformat's), or how long it lasts from its
// first packet (mkvmerge's, fromItsStart).
Make retagged(Make base, const std::string& stream, double more, bool fromItsStart = false) {
    return [base, stream, more, fromItsStart](const std::string& path) {
        TestSupport::TempDir dir;
        const std::string made = dir.file("made.mkv");
        if (!base(made)) {
            return false;
        }
        const Packets read = packets(made, stream);
        return read.count > 0 &&
               LengthFixtures::retag(made, stream,
                                     read.end + more - (fromItsStart ? read.first : 0.0), path);
    };
}

// The counted DVD (DiscFixtures.h) at path, its title two pictures longer
// by its information files than its VOB holds.
bool dvdTwoPicturesShort(const std::string& path) {
    const std::string disc = DiscFixtures::countedDvdFolder();
    std::error_code error;
    std::filesystem::copy(disc, path, std::filesystem::copy_options::recursive, error);
    return !disc.empty() && !error && DiscFixtures::lengthenTitle(path, 2);
}

// The counted Blu-ray disc (BlurayFixtures.h) at path with one of its
// titles alone, playing the play list kept, the out time of its play item
// item a picture (1800 ticks of 45 kHz), a tick and 90 ticks (2 ms) later
// than its clip's pictures end.
Make blurayAPictureAndATickShort(const std::string& kept, const std::string& gone, unsigned item) {
    return [kept, gone, item](const std::string& path) {
        const std::string disc = BlurayFixtures::countedDisc();
        if (disc.empty() || !BlurayFixtures::copyDisc(disc, path)) {
            return false;
        }
        std::error_code error;
        std::filesystem::remove(path + "/BDMV/PLAYLIST/" + gone, error);
        return !error && BlurayFixtures::lengthenPlayItem(path, kept, item, 1800 + 1 + 90);
    };
}

double formatLength(const std::string& path) {
    const std::vector<double> values = probed(path, "-show_entries format=duration");
    return values.empty() ? -1 : values.front();
}

bool isPcm(const std::string& path) {
    return probedText(path, "-select_streams a:0 -show_entries stream=codec_name")
               .rfind("pcm_", 0) == 0;
}

// "" when value lies in least..most; else what differs, as what.
std::string within(const std::string& what, double value, double least, double most) {
    if (value >= least - kLengthSlack && value <= most + kLengthSlack) {
        return "";
    }
    return what + " " + text(value) + " s, not " + text(least) +
           (most > least ? " to " + text(most) : std::string()) + " s; ";
}

}  // namespace

const std::vector<Source>& sources() {
    static const std::vector<Source> all = [] {
        const unsigned every = kCopy | kReEncode | kMerge;
        const unsigned sound = kCopy | kReEncode;
        const Pictures six{10, 0, 59, 0};
        std::vector<Source> rows;
        rows.push_back(Source{"mkvmerge-late-sound.mkv", every, 6, six, Sound{2, 6}, lateSound(4)});
        rows.push_back(Source{"mkvmerge-sync-forward.mkv", every, 7.5, six, Sound{1.5, 7.5},
                              remuxed(6, "--sync 1:1500")});
        rows.push_back(Source{"mkvmerge-sync-back.mkv", every, 6, six, Sound{0, 4.5},
                              remuxed(6, "--sync 1:-1500")});
        // Without mkvmerge's own tags it carries the source's, which say the
        // sound ends at 6 s: they tell nothing of this file.
        rows.push_back(Source{"mkvmerge-sync-back-untagged.mkv", every, 6, six, Sound{0, 4.5},
                              remuxed(6, "--sync 1:-1500 --disable-track-statistics-tags")});
        rows.push_back(Source{"mkvmerge-split-part.mkv", every, 4, Pictures{10, 40, 79, 40},
                              Sound{0, 4}, &splitPart});
        // The second file follows the first's longest track, its sound 4.04 s
        // (an encoder's last frame), and its sound as long.
        rows.push_back(Source{"mkvmerge-appended.mkv", every, 7.08, Pictures{10, 0, 69, 0},
                              Sound{0, 7.08}, &appended});
        // Matroska as the ffmpeg command line writes it: its sound frames
        // of 1024 samples at 44.1 kHz are timed in whole milliseconds.
        rows.push_back(Source{"ffmpeg-44100.mkv", every, 3, Pictures{10, 0, 29, 0}, Sound{0, 3},
                              [](const std::string& path) { return pictureAndTone(path, 3, 0); }});
        rows.push_back(Source{"ffmpeg-remux-bframes.avi", every, 3, Pictures{10, 0, 29, 0},
                              Sound{0, 3}, &aviRemux});
        for (const char* name : {"ffmpeg-cut.mp4", "ffmpeg-cut.mov"}) {
            rows.push_back(Source{name, every, 3, Pictures{10, 55, 84, 40}, Sound{0, 3}, &cut});
        }
        rows.push_back(Source{"lame-xing.mp3", sound, 3, Pictures{}, Sound{0, 3}, lame(true)});
        rows.push_back(Source{"lame-no-xing.mp3", sound, 3, Pictures{}, Sound{0, 3}, lame(false)});
        rows.push_back(Source{"streamed-7fffffff.wav", sound, 2, Pictures{}, Sound{0, 2},
                              streamedWav(0x7fffffffu)});
        rows.push_back(Source{"streamed-ffffffff.wav", sound, 2, Pictures{}, Sound{0, 2},
                              streamedWav(0xffffffffu)});
        return rows;
    }();
    return all;
}

std::vector<Source> rowsOf(Route route) {
    std::vector<Source> rows;
    for (const Source& s : sources()) {
        if (s.routes & route) {
            rows.push_back(s);
        }
    }
    return rows;
}

std::string copyProblem(const Source& s, const std::string& source, const std::string& output) {
    std::string problems;
    // A copy may begin with the key picture before the first one shown, and
    // so last that much longer.
    const double before =
        s.pictures.rate > 0 ? (s.pictures.first - s.pictures.key) / s.pictures.rate : 0.0;
    if (s.pictures.rate > 0) {
        const std::string wrong =
            CountedPictures::seriesProblem(CountedPictures::shownNumbers(output), s.pictures.key,
                                           s.pictures.first, s.pictures.last, kTrailing);
        problems += wrong.empty() ? "" : wrong + "; ";
        const std::string times = CountedPictures::timesProblem(output);
        problems += times.empty() ? "" : times + "; ";
    }
    if (s.sound.end > 0) {
        const Packets from = packets(source, "a:0");
        const Packets to = packets(output, "a:0");
        // Sound copied as it is holds the same packets; raw samples may be
        // packed into packets of other sizes, and hold as much.
        if (isPcm(output) ? to.end - to.first < from.end - from.first - kSoundSlack
                          : to.count < from.count) {
            problems += "its sound holds " + std::to_string(to.count) + " packets from " +
                        text(to.first) + " to " + text(to.end) + " s, the source's " +
                        std::to_string(from.count) + " from " + text(from.first) + " to " +
                        text(from.end) + " s; ";
        }
        const double soundLength = s.sound.end - s.sound.start;
        problems += within("its sound lasts", to.end - to.first, soundLength, soundLength + before);
    }
    problems += within("it lasts", formatLength(output), s.length, s.length + before);
    return problems.empty() ? problems : output + ": " + problems;
}

std::string reEncodeProblem(const Source& s, const std::string& output) {
    std::string problems;
    if (s.pictures.rate > 0) {
        const std::string wrong =
            CountedPictures::seriesProblem(CountedPictures::shownNumbers(output), s.pictures.first,
                                           s.pictures.first, s.pictures.last, 0);
        problems += wrong.empty() ? "" : wrong + "; ";
        const std::string rate =
            probedText(output, "-select_streams v:0 -show_entries stream=avg_frame_rate");
        const std::size_t slash = rate.find('/');
        const double shown = slash == std::string::npos
                                 ? 0
                                 : std::atof(rate.c_str()) / std::atof(rate.c_str() + slash + 1);
        if (std::fabs(shown - s.pictures.rate) > 0.01) {
            problems += "its pictures come at " + text(shown) + " a second, not " +
                        text(s.pictures.rate) + "; ";
        }
    }
    if (s.sound.end > 0) {
        const Packets to = packets(output, "a:0");
        const double soundLength = s.sound.end - s.sound.start;
        problems += within("its sound lasts", to.end - to.first, soundLength, soundLength);
    }
    problems += within("it lasts", formatLength(output), s.length, s.length);
    return problems.empty() ? problems : output + ": " + problems;
}

namespace {

// "" when the tone of output, rows merged, goes on in each part without a
// jump and at its frequency; else what differs.
std::string soundProblem(const std::vector<Source>& rows, const std::string& output) {
    // The tone as sound samples, one channel.
    const std::string data = TestPicture::commandOutput(
        "ffmpeg -nostdin -v error -i " + quoted(output) + " -map 0:a:0 -ac 1 -ar " +
        std::to_string(kToneRate) + " -f f32le - 2>/dev/null");
    std::vector<float> samples(data.size() / sizeof(float));
    std::memcpy(samples.data(), data.data(), samples.size() * sizeof(float));
    if (samples.size() < static_cast<std::size_t>(kToneRate)) {
        return "its sound holds " + std::to_string(samples.size()) + " samples; ";
    }
    float peak = 0;
    for (float v : samples) {
        peak = std::max(peak, std::fabs(v));
    }
    // A sine changes by at most 2 pi f / rate of its peak from one sample
    // to the next: a larger step is a jump, where a part's sound begins or
    // ends or where sound was put at the wrong place. Steps that follow
    // each other closely are one jump.
    const double steepest = 2 * M_PI * rows.front().sound.frequency / kToneRate * peak;
    std::vector<std::size_t> jumps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (std::fabs(samples[i] - samples[i - 1]) > kJumpShare * steepest &&
            (jumps.empty() || i - jumps.back() > kJumpGap * kToneRate)) {
            jumps.push_back(i);
        }
    }
    std::string problems;
    // Each part's sound may begin and end with a jump.
    if (jumps.size() > 2 * rows.size()) {
        problems += "its sound jumps at " + std::to_string(jumps.size()) +
                    " places (the first at " + text(jumps.front() / double(kToneRate)) +
                    " s), not only where the " + std::to_string(rows.size()) +
                    " parts' sounds begin and end; ";
    }
    // Between jumps the tone goes on at its own frequency.
    jumps.push_back(samples.size());
    std::size_t from = 0;
    for (std::size_t end : jumps) {
        // A cycle rises through 0 after it was down by half the peak, so
        // that silence's faint noise counts none.
        std::vector<std::size_t> rising;
        bool down = false;
        for (std::size_t i = from; i < end; ++i) {
            if (samples[i] < -peak / 2) {
                down = true;
            } else if (down && samples[i] >= 0) {
                rising.push_back(i);
                down = false;
            }
        }
        // Cycles over silence between the tone's stretches do not count.
        const double period = kToneRate / rows.front().sound.frequency;
        std::size_t cycles = 0;
        std::size_t span = 0;
        for (std::size_t k = 1; k < rising.size(); ++k) {
            if (rising[k] - rising[k - 1] < 2 * period) {
                ++cycles;
                span += rising[k] - rising[k - 1];
            }
        }
        if (cycles > kLeastCycles) {
            const double heard = cycles * double(kToneRate) / double(span);
            if (std::fabs(heard - rows.front().sound.frequency) > kFrequencySlack) {
                problems += "its tone from " + text(from / double(kToneRate)) + " s to " +
                            text(end / double(kToneRate)) + " s is heard at " + text(heard) +
                            " Hz; ";
                break;
            }
        }
        from = end;
    }
    return problems;
}

}  // namespace

std::string mergeProblem(const std::vector<Source>& rows, const std::string& output) {
    std::string problems;
    // The pictures each part must show, and where each part's last one is.
    std::vector<int> due;
    std::vector<bool> partEnds;
    double length = 0;
    for (const Source& s : rows) {
        for (int n = s.pictures.first; s.pictures.rate > 0 && n <= s.pictures.last; ++n) {
            due.push_back(n);
            partEnds.push_back(n == s.pictures.last);
        }
        length += s.length;
    }
    const std::vector<int> shown = CountedPictures::shownNumbers(output);
    std::size_t next = 0;
    for (std::size_t i = 0; i < shown.size() && problems.empty(); ++i) {
        if (next > 0 && partEnds[next - 1] && shown[i] == due[next - 1]) {
            continue;  // a part's last picture held on
        }
        if (next == due.size() || shown[i] != due[next]) {
            problems = "its picture " + std::to_string(i) + " shows " + std::to_string(shown[i]) +
                       (next == due.size() ? std::string(" after the last")
                                           : ", not " + std::to_string(due[next])) +
                       "; ";
        }
        ++next;
    }
    if (problems.empty() && next != due.size()) {
        problems = "it shows " + std::to_string(next) + " of the " + std::to_string(due.size()) +
                   " pictures; ";
    }
    // Each part may round its length by a frame.
    const double slack = kLengthSlack * static_cast<double>(rows.size());
    const double lasts = formatLength(output);
    if (std::fabs(lasts - length) > slack) {
        problems += "it lasts " + text(lasts) + " s, not " + text(length) + " s; ";
    }
    problems += soundProblem(rows, output);
    return problems.empty() ? problems : output + ": " + problems;
}

const std::vector<Cut>& cutSources() {
    static const std::vector<Cut> all = [] {
        const std::string dataSize = "(declared by its WAV data chunk's size)";
        const std::string header = "(declared by its header)";
        const std::string tag = "(declared by its Matroska track's DURATION tag)";
        const std::string pictures = "-f lavfi -i testsrc2=size=160x120:rate=10:duration=";
        const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p ";
        std::vector<Cut> rows;
        rows.push_back(Cut{"wav-two-samples-short.wav",
                           "ends at 1.9998 s, before its declared duration of 2.0000 s", dataSize,
                           [](const std::string& path) {
                               return LengthFixtures::wav(path, 2 - 2.0 / 8000, 32000);
                           }});
        rows.push_back(Cut{
            "avi-two-pictures-short.avi", "ends at 2.80 s, before its declared duration of 3.00 s",
            "(declared by its AVI stream headers' frame counts)", &aviTwoPicturesShort});
        rows.push_back(Cut{"mp3-three-frames-short.mp3", "ends at ", header, &mp3ThreeFramesShort});
        rows.push_back(Cut{"mp4-two-pictures-short.mp4",
                           "ends at 2.80 s, before its declared duration of 3.00 s", header,
                           &mp4TwoPicturesShort});
        rows.push_back(Cut{"mkvmerge-two-pictures-short.mkv",
                           "ends at 2.80 s, before its declared duration of 3.00 s",
                           "(declared by its file header)", &mkvmergeTwoPicturesShort});
        // A picture of 0.1 s and 2 ms more than the tag's step; a sound
        // frame of 23 ms and 3 ms more.
        rows.push_back(
            Cut{"tag-pictures-short.mkv",
                "is damaged at 00:00:03: its pictures stop at 00:00:03.0 while the "
                "converted range goes on to 00:00:03.2",
                tag, retagged(written(pictures + "3 " + tone(3.5) + h264 + kAac), "v:0", 0.102)});
        rows.push_back(
            Cut{"tag-sound-short.mkv",
                "is damaged at 00:00:03: its sound stops at 00:00:03.0 while the "
                "converted range goes on to 00:00:03.1",
                tag, retagged(written(pictures + "3.5 " + tone(3) + h264 + kAac), "a:0", 0.026)});
        // The same of mkvmerge's tag, which counts from the sound's start,
        // 2 s after the pictures', to 5 s.
        rows.push_back(Cut{"mkvmerge-sound-short.mkv",
                           "is damaged at 00:00:05: its sound stops at 00:00:05.0 while the "
                           "converted range goes on to 00:00:05.1",
                           tag, retagged(lateSound(3), "a:0", 0.026, true)});
        // Three pictures shown a second each, their tag 0.8 s more: less
        // than a picture, more than a fifth of 3.8 s.
        rows.push_back(Cut{"slideshow-a-fifth-short.mkv",
                           "is damaged at 00:00:03: its pictures stop at 00:00:03.0 while the "
                           "converted range goes on to 00:00:03.9",
                           tag,
                           retagged(written("-f lavfi -i testsrc2=size=160x120:rate=1:duration=3 " +
                                            tone(4) + h264 + kAac),
                                    "v:0", 0.8)});
        // 360 pictures of a DVD title (12.01 s at 29.97 a second) that its
        // information files count 362; Blu-ray clips whose pictures end at
        // 12 s and at 4 s (25 a second), their play list's out time a
        // picture, a tick and 2 ms later: a title's one clip, and the first
        // of a title's three.
        const std::string playList = "(declared by the Blu-ray play list)";
        rows.push_back(Cut{"dvd-two-pictures-short",
                           "ends at 12.02 s, before its declared duration of 12.08 s",
                           "(declared by the DVD title's information files)", &dvdTwoPicturesShort,
                           Cut::Dvd, "/VIDEO_TS"});
        rows.push_back(Cut{"bluray-clip-short",
                           "ends at 12.00 s, before its declared duration of 12.04 s", playList,
                           blurayAPictureAndATickShort("00001.mpls", "00000.mpls", 0), Cut::Bluray,
                           "/BDMV/STREAM/00004.m2ts"});
        rows.push_back(Cut{"bluray-first-of-three-clips-short",
                           "ends at 4.00 s, before its declared duration of 4.04 s", playList,
                           blurayAPictureAndATickShort("00000.mpls", "00001.mpls", 0), Cut::Bluray,
                           "/BDMV/STREAM/00001.m2ts"});
        rows.push_back(
            Cut{"wav-155-of-200.wav", "ends at 1.55 s, before its declared duration of 2.00 s",
                dataSize,
                [](const std::string& path) { return LengthFixtures::wav(path, 1.55, 32000); }});
        rows.push_back(
            Cut{"wav-001-of-030.wav", "ends at 0.01 s, before its declared duration of 0.30 s",
                dataSize,
                [](const std::string& path) { return LengthFixtures::wav(path, 0.01, 4800); }});
        return rows;
    }();
    return all;
}

std::string reasonProblem(const Cut& c, const std::string& path, const std::string& reason) {
    const std::string told = "The source \"" + path + c.named + "\" " + c.told;
    if (reason.rfind(told, 0) != 0) {
        return "the reason \"" + reason + "\" does not begin \"" + told + "\"";
    }
    if (reason.size() < c.tail.size() ||
        reason.compare(reason.size() - c.tail.size(), c.tail.size(), c.tail) != 0) {
        return "the reason \"" + reason + "\" does not end \"" + c.tail + "\"";
    }
    return "";
}

}  // namespace ToolSources
