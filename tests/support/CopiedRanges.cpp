/*
 * Holds the table of ranges to copy, makes or locates the source each one needs, and judges a
 * finished copy against its row. Every source shows its picture numbers, so problem can read them
 * back from the output and compare them with the row's first and last picture. Rows for files give
 * their trims in pictures, which fileTime turns into seconds. The ffmpeg and ffprobe command lines
 * do the media work, and the generated files and measured offsets are kept in static maps for the
 * rest of the process.
 */
#include "CopiedRanges.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "CountedPictures.h"
#include "DiscFixtures.h"
#include "TestPicture.h"
#include "TestSupport.h"

namespace CopiedRanges {
namespace {

// Pictures shown after a range's end that its last pictures are decoded
// from (the sources reorder up to three pictures).
constexpr int kTrailing = 3;
// How far a copy's length may differ from its pictures': its sound's last
// frame and the containers' rounding.
constexpr double kLengthSlack = 0.1;

// Default stream formatting drops trailing zeros, so 12.0 becomes "12" in a command line or a
// message.
std::string text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// The values of a row follow the order of Case's fields. Disc rows have -1 for from and to, file
// rows 0 for both chapters, and a disc row with chapters 0 and 0 means the whole title.
const std::vector<Case>& cases() {
    // The expected first picture is the key picture at or before the start, the last one the
    // picture before the end. A trim of the Matroska file from 112.5 to 180 has key pictures every
    // 25, so it must show 100 to 179; the AVI has them every 30, so 75 to 150 gives 60 to 149. For
    // the three VOB files, 75 + 135 pictures put the third file's first picture at 210, and 66
    // more end the title at 275.
    static const std::vector<Case> all = {
        {"Blu-ray, one clip, chapter 2 (a key picture at its start)", Source::BlurayOneClip, 2, 2,
         -1, -1, kMkvCopy, 100, 162, true},
        {"Blu-ray, one clip, chapter 3 (between key pictures)", Source::BlurayOneClip, 3, 3, -1, -1,
         kMp4Copy, 150, 199, true},
        {"Blu-ray, one clip, chapter 4 (to the title's end)", Source::BlurayOneClip, 4, 4, -1, -1,
         kMkvCopy, 200, 299, true},
        {"Blu-ray, three clips, chapter 2 (a whole clip)", Source::BlurayThreeClips, 2, 2, -1, -1,
         kMp4Copy, 100, 162, true},
        {"Blu-ray, three clips, chapter 3 (inside a clip, between key pictures)",
         Source::BlurayThreeClips, 3, 3, -1, -1, kMkvCopy, 150, 199, true},
        {"Blu-ray, three clips, chapters 3 to 4 (across clips)", Source::BlurayThreeClips, 3, 4, -1,
         -1, kMkvCopy, 150, 299, false},
        {"DVD, chapter 2", Source::Dvd, 2, 2, -1, -1, kMkvCopy, 126, 233, true},
        {"DVD, chapter 3 (to the title's end)", Source::Dvd, 3, 3, -1, -1, kMp4Copy, 234, 359,
         true},
        // A chapter begins with the unit of a key picture, shown from the
        // two pictures before it (pictures 58 and 73): the copy begins a
        // group before it.
        {"PAL DVD in open groups of pictures, chapter 2", Source::OpenGopPalDvd, 2, 2, -1, -1,
         kMkvCopy, 48, 117, true},
        {"NTSC DVD in open groups of pictures, chapter 2", Source::OpenGopNtscDvd, 2, 2, -1, -1,
         kMkvCopy, 60, 147, true},
        // Ten minutes of NTSC time code: 600.6 s of pictures.
        {"NTSC DVD of ten minutes, the whole title", Source::LongNtscDvd, 0, 0, -1, -1, kMkvCopy, 0,
         17999, true},
        {"NTSC DVD of ten minutes, its last chapter", Source::LongNtscDvd, 3, 3, -1, -1, kMp4Copy,
         17550, 17999, true},
        // Three VOB files, each with timestamps from 0: 75, 135 and 66 pictures,
        // a chapter inside the second from picture 139.
        {"DVD of three VOB files, chapter 1 (to where the second file restarts its clock)",
         Source::MultiVobDvd, 1, 1, -1, -1, kMkvCopy, 0, 74, true},
        {"DVD of three VOB files, chapter 3 (inside the second file)", Source::MultiVobDvd, 3, 3,
         -1, -1, kMp4Copy, 139, 209, true},
        {"DVD of three VOB files, chapter 4 (the third file, to the title's end)",
         Source::MultiVobDvd, 4, 4, -1, -1, kMkvCopy, 210, 275, true},
        {"DVD of three VOB files, the whole title", Source::MultiVobDvd, 0, 0, -1, -1, kMp4Copy, 0,
         275, true},
        {"file trimmed at key pictures", Source::File, 0, 0, 100, 200, kMkvCopy, 100, 199, true},
        {"file trimmed between key pictures", Source::File, 0, 0, 112.5, 180, kMp4Copy, 100, 179,
         true},
        {"file split in two, the second part", Source::File, 0, 0, 137.5, 300, kMkvCopy, 125, 299,
         false},
        // Pictures 22 to 24 are decoded after the key picture 25.
        {"file in open groups of pictures trimmed among the pictures shown before a key picture",
         Source::OpenGopMp4, 0, 0, 23.5, 100, kMp4Copy, 0, 99, true},
        // The key picture 24 carries no presentation time.
        {"MPEG program stream in open groups of pictures trimmed between key pictures",
         Source::ProgramStream, 0, 0, 34.5, 80, kMkvCopy, 24, 79, true},
        // The AVI times its packets in decoding order alone. Guessed from
        // those times, the key picture 30 would be shown a picture late,
        // after the range's start, and pictures 149 and 97 (decoded after
        // pictures shown later) at the range's end.
        {"AVI of reordered H.264 trimmed between key pictures", Source::AviRemux, 0, 0, 75, 150,
         kMkvCopy, 60, 149, true},
        {"AVI of reordered H.264 trimmed at key pictures", Source::AviRemux, 0, 0, 30, 99, kMp4Copy,
         30, 98, true},
    };
    return all;
}

bool isDvd(Source source) {
    return source == Source::Dvd || source == Source::LongNtscDvd ||
           source == Source::MultiVobDvd || source == Source::OpenGopPalDvd ||
           source == Source::OpenGopNtscDvd;
}

std::string dvdFolder(Source source) {
    switch (source) {
        case Source::Dvd:
            return DiscFixtures::countedDvdFolder();
        case Source::LongNtscDvd:
            return DiscFixtures::longNtscDvdFolder();
        case Source::MultiVobDvd:
            return DiscFixtures::multiVobDvdFolder();
        case Source::OpenGopPalDvd:
        case Source::OpenGopNtscDvd:
            // Both open-group sources share one maker, told by the flag whether to make the PAL
            // disc.
            return DiscFixtures::openGopDvdFolder(source == Source::OpenGopPalDvd);
        default:
            return "";
    }
}

bool isFile(Source source) {
    return source == Source::File || source == Source::OpenGopMp4 ||
           source == Source::ProgramStream || source == Source::AviRemux;
}

double pictureRate(Source source) {
    if (source == Source::AviRemux) {
        return 30.0;
    }
    // The conditional applies to the whole && expression: each DVD but the PAL one has the NTSC
    // rate, while Blu-ray sources and the remaining files have 25. The 30000.0 keeps the division
    // from being cut to 29.
    return isDvd(source) && source != Source::OpenGopPalDvd ? 30000.0 / 1001 : 25.0;
}

const char* playList(Source source) {
    return source == Source::BlurayOneClip ? "00001.mpls" : "00000.mpls";
}

std::string countedFile(Source source) {
    static TestSupport::TempDir folder;
    static std::map<Source, std::string> made;
    // An empty path is remembered too, so a source that could not be made is not tried again.
    if (made.count(source) > 0) {
        return made[source];
    }
    std::string name = "counted.mkv";
    // Equal -g and -keyint_min with scene cut detection off pin the key pictures to multiples of
    // 25, which the first pictures expected in cases() depend on.
    std::string codec = "-c:v libx264 -preset veryfast -bf 3 -g 25 -keyint_min 25 -sc_threshold 0 ";
    if (source == Source::OpenGopMp4) {
        name = "counted.mp4";
        codec += "-x264-params open-gop=1 ";
    } else if (source == Source::ProgramStream) {
        name = "counted.mpg";
        // This replaces the H.264 options instead of adding to them. The huge threshold keeps
        // scene changes from adding key pictures, so the groups stay 12 long and a trim from 34.5
        // begins at 24.
        codec = "-c:v mpeg2video -b:v 800k -g 12 -bf 2 -sc_threshold 1000000000 -f vob ";
    } else if (source == Source::AviRemux) {
        name = "remuxed.mp4";
        // With -b_strategy 0 the encoder places its B pictures in a fixed pattern instead of
        // choosing by content, so the reordering at the range ends named in cases() stays the
        // same.
        codec =
            "-c:v libx264 -preset veryfast -bf 3 -b_strategy 0 -g 30 -keyint_min 30 "
            "-sc_threshold 0 ";
    }
    const std::string path = folder.file(name);
    // The length must cover the furthest picture a row asks for: 12 s at 25 per second are 300
    // pictures, 6 s are 150, or 180 at the AVI's 30.
    const std::string seconds = text(source == Source::File ? kFileSeconds : kOpenGopSeconds);
    // The counter starts at 0, so each picture shows its own index in the file.
    const std::string line =
        "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=320x240:r=" +
        text(pictureRate(source)) + ":d=" + seconds + "," + CountedPictures::counterFilter(0) +
        "\" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + seconds + " " + codec +
        "-pix_fmt yuv420p -c:a ac3 -b:a 128k " + TestPicture::shellQuoted(path) + " 2>/dev/null";
    if (std::system(line.c_str()) != 0) {
        return made[source] = std::string();
    }
    if (source != Source::AviRemux) {
        return made[source] = path;
    }
    // The stream copy moves the encoded pictures unchanged, so their numbers and key pictures stay
    // those of the MP4; only the AVI's path is handed out.
    const std::string avi = folder.file("remuxed.avi");
    const std::string remux = "ffmpeg -nostdin -v error -y -i " + TestPicture::shellQuoted(path) +
                              " -c copy " + TestPicture::shellQuoted(avi) + " 2>/dev/null";
    return made[source] = std::system(remux.c_str()) == 0 ? avi : std::string();
}

double fileTime(double picture, Source source) {
    // The pictures may begin a little after the sound (an encoder's delay).
    static std::map<Source, double> offsets;
    // Measured once per source, since each measurement runs ffprobe twice.
    if (offsets.count(source) == 0) {
        const std::string file = TestPicture::shellQuoted(countedFile(source));
        const double pictures = std::atof(
            TestPicture::commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=start_time -of csv=p=0 " +
                                       file)
                .c_str());
        const double start =
            std::atof(TestPicture::commandOutput(
                          "ffprobe -v error -show_entries format=start_time -of csv=p=0 " + file)
                          .c_str());
        // The container's start is its earliest stream's, so the difference is how long the
        // pictures lag behind it.
        offsets[source] = pictures - start;
    }
    // Picture 112.5 at 25 per second lies 4.5 s after the first picture, halfway through picture
    // 112.
    return offsets[source] + picture / pictureRate(source);
}

// The checks run from the pictures to the times to the length, and the first failure is the one
// reported.
std::string problem(const std::string& output, const Case& c) {
    // The width must match the one the source was drawn with; the long title's numbers reach
    // 17999, beyond the 1023 that ten stripes can hold.
    const std::vector<int> shown = CountedPictures::shownNumbers(
        output,
        c.source == Source::LongNtscDvd ? CountedPictures::kWideBits : CountedPictures::kBits);
    if (shown.empty()) {
        return "no picture can be read from " + output;
    }
    // Passing firstPicture twice leaves no room for an earlier start. At the end, a row to 162
    // accepts a last picture from 162 to 165.
    const std::string wrong = CountedPictures::seriesProblem(shown, c.firstPicture, c.firstPicture,
                                                             c.lastPicture, kTrailing);
    if (!wrong.empty()) {
        return wrong;
    }
    const std::string seen = CountedPictures::shownText(shown);
    const std::string times = CountedPictures::timesProblem(output);
    if (!times.empty()) {
        return seen + ", but " + times;
    }
    const double length = std::atof(
        TestPicture::commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                   TestPicture::shellQuoted(output))
            .c_str());
    // Counted from the pictures really shown, trailing ones included: 63 pictures at 25 per second
    // are 2.52 s, so 2.42 to 2.62 s pass. When ffprobe gives no number, atof yields 0 and the
    // length is reported as wrong.
    const double pictures = shown.size() / pictureRate(c.source);
    if (std::fabs(length - pictures) > kLengthSlack) {
        return seen + " in " + text(pictures) + " s, but lasts " + text(length) + " s";
    }
    return "";
}

}  // namespace CopiedRanges
