/*
 * Makes short media files with ffmpeg, mkvmerge and dvdauthor and damages them by cutting, zeroing
 * or inverting bytes. madeOnce runs every recipe of writers into one folder that later runs with
 * the same length reuse. The cutting functions write their result to a second path, while
 * zeroMiddle and flipMiddle change the file they are given, so a file from the shared folder has
 * to be copied before those two. Recording instead starts an ffmpeg that writes in real time, for
 * a source that is still growing. Failure is told by false or an empty path.
 */
#include "DamagedSources.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "LengthFixtures.h"
#include "TestSupport.h"

namespace DamagedSources {

namespace {

using LengthFixtures::ffmpeg;
using LengthFixtures::quoted;
using LengthFixtures::text;

// The units a transport stream and a DVD's program stream are made of.
constexpr std::size_t kTransportPacket = 188;
// cutTo avoids ending a file on a multiple of either unit.
constexpr std::size_t kPack = 2048;

// At the pattern's 25 pictures a second, -g 25 puts a key picture at least once a second, and -bf
// 2 allows pictures stored out of their showing order.
const char kH264[] = "-c:v libx264 -preset ultrafast -g 25 -bf 2 -pix_fmt yuv420p ";
const char kAac[] = "-c:a aac ";

// The argument pieces each end with a space, so they can be joined without separators.
std::string pattern(double seconds) {
    return "-f lavfi -i testsrc2=size=320x240:rate=25:duration=" + text(seconds) + " ";
}

std::string tone(double seconds, int frequency = 440) {
    return "-f lavfi -i sine=frequency=" + std::to_string(frequency) +
           ":sample_rate=44100:duration=" + text(seconds) + " ";
}

// The parentheses put the whole command into a subshell, so the redirection silences each part of
// an && chain and not just the last. A command killed by a signal counts as failed.
bool shell(const std::string& command) {
    const int status = std::system(("(" + command + ") > /dev/null 2>&1").c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// mkvmerge ends with 1 where it only warns.
bool mkvmerge(const std::string& args) {
    const int status = std::system(("mkvmerge -q " + args + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

bool readAll(const std::string& path, std::string* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The flush comes before the verdict, since an error such as a full disk may show only when
// buffered bytes are written out.
bool writeAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out.flush());
}

constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kCluster = 0x1F43B675;

// The EBML element whose head begins at `at` of data: its ID (with its
// length marker), its data's size and its head's length; false where data
// hold no whole head there, or a size left unknown.
bool ebmlHead(const std::string& data, uint64_t at, uint32_t* id, uint64_t* size,
              uint64_t* head) {
    // Through unsigned char, as a plain char may be signed and would spoil the shifts and
    // comparisons from 0x80 up.
    const auto byte = [&data](uint64_t i) { return static_cast<unsigned char>(data[i]); };
    if (at >= data.size()) {
        return false;
    }
    int idLength = 1;
    // The place of the first set bit gives the ID's length: 0x1F is 0001 1111, so a cluster's ID
    // has 4 bytes. Four is the most accepted here.
    while (idLength <= 4 && !(byte(at) & (0x80 >> (idLength - 1)))) {
        ++idLength;
    }
    // At least one byte must follow the ID, because the size's first byte is read next.
    if (idLength > 4 || at + idLength >= data.size()) {
        return false;
    }
    int sizeLength = 1;
    const unsigned char first = byte(at + idLength);
    while (sizeLength <= 8 && !(first & (0x80 >> (sizeLength - 1)))) {
        ++sizeLength;
    }
    if (sizeLength > 8 || at + idLength + sizeLength > data.size()) {
        return false;
    }
    *id = 0;
    for (int i = 0; i < idLength; ++i) {
        *id = (*id << 8) | byte(at + i);
    }
    *size = first & (0xFF >> sizeLength);
    // A size whose value bits are all ones means unknown in EBML: a lone 0xFF leaves 0x7F and is
    // unknown, while 0x41 0x00 loses its marker and gives 256.
    bool unknown = *size == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        *size = (*size << 8) | byte(at + idLength + i);
        unknown = unknown && byte(at + idLength + i) == 0xFF;
    }
    *head = idLength + sizeLength;
    return !unknown;
}

// ffmpeg chooses the container by the path's extension, so one recipe serves MKV, MP4 and TS. The
// options stand after the inputs and so apply to the output.
bool plain(const std::string& path, double seconds, const std::string& options) {
    return ffmpeg(pattern(seconds) + tone(seconds) + kH264 + kAac + options + quoted(path));
}

// The cue runs from 0.5 s to one second before the end, for 6 seconds until 00:00:05,000. The time
// is written with a single digit, so seconds has to be from 2 to below 11.
bool mkvmergeWithSubtitle(const std::string& path, double seconds) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mkv");
    const std::string cues = dir.file("cues.srt");
    return plain(in, seconds, "") &&
           writeAll(cues, "1\n00:00:00,500 --> 00:00:0" + std::to_string(int(seconds) - 1) +
                              ",000\nsubtitle\n") &&
           mkvmerge("-o " + quoted(path) + " " + quoted(in) + " " + quoted(cues));
}

// The second sound is 1000 Hz against the first one's 440, so the two tracks can be told apart.
bool mkvmergeTwoSounds(const std::string& path, double seconds) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mkv");
    const std::string second = dir.file("second.mka");
    return plain(in, seconds, "") && ffmpeg(tone(seconds, 1000) + kAac + quoted(second)) &&
           mkvmerge("-o " + quoted(path) + " " + quoted(in) + " " + quoted(second));
}

// Encodes into an MP4 first and then copies the streams, so the AVI is a real remux whose packets
// were made for another container.
bool aviOfMp4(const std::string& path, double seconds) {
    TestSupport::TempDir dir;
    const std::string in = dir.file("in.mp4");
    return ffmpeg(pattern(seconds) + tone(seconds) + kH264 + "-c:a libmp3lame " + quoted(in)) &&
           ffmpeg("-i " + quoted(in) + " -c copy " + quoted(path));
}

// A DVD's VOB on its own, its disc beside it ("disc").
bool lonelyVob(const std::string& path, double seconds) {
    // The path must hold a slash, and the name "disc" beside it is taken by this recipe.
    const std::string disc = path.substr(0, path.rfind('/')) + "/disc";
    return dvdFolder(disc, seconds) &&
           shell("cp " + quoted(disc + "/VIDEO_TS/VTS_01_1.VOB") + " " + quoted(path));
}

// Changed whenever a source's recipe changes, so that a run makes it anew.
constexpr int kRecipe = 1;

}  // namespace

// The lambdas hold seconds by value, as they are called after this function has returned.
std::vector<Writer> writers(double seconds) {
    return {
        {"ffmpeg.mkv", [=](const std::string& p) { return plain(p, seconds, ""); }},
        {"mkvmerge-subtitle.mkv",
         [=](const std::string& p) { return mkvmergeWithSubtitle(p, seconds); }},
        {"mkvmerge-two-sounds.mkv",
         [=](const std::string& p) { return mkvmergeTwoSounds(p, seconds); }},
        {"ffmpeg-faststart.mp4",
         [=](const std::string& p) { return plain(p, seconds, "-movflags +faststart "); }},
        {"ffmpeg-fragmented.mp4",
         [=](const std::string& p) {
             return plain(p, seconds, "-movflags +frag_keyframe+empty_moov ");
         }},
        {"ffmpeg-remux.avi", [=](const std::string& p) { return aviOfMp4(p, seconds); }},
        {"ffmpeg.ts", [=](const std::string& p) { return plain(p, seconds, ""); }},
        {"ffmpeg.ogg",
         [=](const std::string& p) {
             return ffmpeg(pattern(seconds) + tone(seconds) +
                           "-c:v libtheora -q:v 6 -c:a libvorbis " + quoted(p));
         }},
        {"dvdauthor.vob", [=](const std::string& p) { return lonelyVob(p, seconds); }},
    };
}

std::string madeOnce(double seconds, std::string* failed) {
    // The recipe's number and the length are part of the name, so a change of either gives a new
    // folder.
    const std::string done = TestSupport::sharedMediaFolder() + "/damaged-sources-" +
                             std::to_string(kRecipe) + "-" + text(seconds);
    struct stat st {};
    if (::stat(done.c_str(), &st) == 0) {
        return done;
    }
    // The process ID keeps test processes running side by side out of each other's half-made
    // folders. Only a complete folder gets the final name, so finding that name is proof enough
    // above.
    const std::string partial = done + ".partial-" + std::to_string(::getpid());
    if (!shell("rm -rf " + quoted(partial) + " && mkdir -p " + quoted(partial))) {
        *failed = partial;
        return "";
    }
    for (const Writer& w : writers(seconds)) {
        if (!w.make(partial + "/" + w.name)) {
            *failed = w.name;
            return "";
        }
    }
    // Another process may have been first: its folder stays, this one goes.
    if (::rename(partial.c_str(), done.c_str()) != 0) {
        shell("rm -rf " + quoted(partial));
    }
    // Asks for the folder itself and not for the rename's result, since losing the race to another
    // process is a success too.
    return ::stat(done.c_str(), &st) == 0 ? done : "";
}

// dvdauthor runs twice: the first run writes the title set, and -T then writes the disc's table of
// contents over the title sets it finds there.
bool dvdFolder(const std::string& folder, double seconds) {
    TestSupport::TempDir dir;
    const std::string mpeg = dir.file("title.mpg");
    return ffmpeg("-f lavfi -i testsrc2=size=352x240:rate=30000/1001:duration=" + text(seconds) +
                  " " + tone(seconds) +
                  "-target ntsc-dvd -s 352x240 -b:v 1500k -g 15 -bf 2 " + quoted(mpeg)) &&
           shell("VIDEO_FORMAT=NTSC dvdauthor -o " + quoted(folder) + " -t " + quoted(mpeg)) &&
           shell("VIDEO_FORMAT=NTSC dvdauthor -o " + quoted(folder) + " -T");
}

// Keeps the first share of the file but never ends on a whole packet or pack, so the last unit is
// torn: half of 37600 bytes is 18800, or 100 packets of 188, and becomes 18799. One byte less is
// enough for both units, as it makes the length odd. The share has to leave at least one byte.
bool cutTo(const std::string& from, const std::string& to, double share) {
    std::string data;
    if (!readAll(from, &data)) {
        return false;
    }
    std::size_t kept = static_cast<std::size_t>(data.size() * share);
    if (kept < data.size() && (kept % kTransportPacket == 0 || kept % kPack == 0)) {
        --kept;
    }
    data.resize(kept);
    return writeAll(to, data);
}

bool cutInsideLastCluster(const std::string& from, const std::string& to) {
    std::string data;
    if (!readAll(from, &data)) {
        return false;
    }
    // The segment's elements one after the other, from the segment's data
    // on (after the EBML header and the segment's own head).
    uint64_t at = 0;
    uint64_t clusterData = 0, clusterSize = 0;
    // Each turn overwrites the last cluster found, so the walk ends with the final one. It stops
    // at the end of the data or at a head that ebmlHead refuses, such as one of unknown size.
    for (int element = 0; element < 1000000; ++element) {
        uint32_t id = 0;
        uint64_t size = 0;
        uint64_t head = 0;
        if (!ebmlHead(data, at, &id, &size, &head)) {
            break;
        }
        if (id == kCluster) {
            clusterData = at + head;
            clusterSize = size;
        }
        // Into the segment; past any other element.
        at += head + (id == kSegment ? 0 : size);
    }
    // False without a cluster, or where the last one is already cut off.
    if (clusterSize == 0 || clusterData + clusterSize > data.size()) {
        return false;
    }
    // With cluster data at 5000 and a size of 2000, the file ends at byte 6000. The earlier
    // clusters stay whole, and whatever followed the last one goes too.
    data.resize(clusterData + clusterSize / 2);
    return writeAll(to, data);
}

// Needs a file of at least twice bytes, so that the zeros from the middle on fit: 5000 of them in
// 10000 bytes reach just to the end. The length stays the same, so positions stored in the file
// still point where they did.
bool zeroMiddle(const std::string& path, uint64_t bytes) {
    std::string data;
    if (!readAll(path, &data) || data.size() < bytes * 2) {
        return false;
    }
    data.replace(data.size() / 2, bytes, bytes, '\0');
    return writeAll(path, data);
}

// The share is of the whole file, counted from its middle: 0.1 of 10000 bytes inverts 5000 to
// 5999, and above 0.5 it stops at the end. Inverting changes every byte it touches, where zeroing
// would leave zeros as they were.
bool flipMiddle(const std::string& path, double share) {
    std::string data;
    if (!readAll(path, &data)) {
        return false;
    }
    const std::size_t from = data.size() / 2;
    const std::size_t to = from + static_cast<std::size_t>(data.size() * share);
    for (std::size_t i = from; i < to && i < data.size(); ++i) {
        data[i] = static_cast<char>(~static_cast<unsigned char>(data[i]));
    }
    return writeAll(path, data);
}

Recording::Recording(const std::string& path, double seconds) : path_(path) {
    // Each input at its own pace: -re is an input's option.
    const std::string command = "exec ffmpeg -nostdin -hide_banner -v error -y -re " +
                                pattern(seconds) + "-re " + tone(seconds) + kH264 + kAac +
                                quoted(path) + " > /dev/null 2>&1";
    // The command's exec replaces the shell, so the child process is ffmpeg itself with no shell
    // in between. The 127 is returned only if the shell could not be started.
    ffmpeg_ = std::make_unique<TestSupport::ChildProcess>([command] {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

// A file that ffmpeg has not created yet counts as too short, so the wait may begin right after
// the start.
bool Recording::holds(uint64_t bytes, int limitMs) const {
    return TestSupport::waitUntil(
        [this, bytes] {
            struct stat st {};
            return ::stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) >= bytes;
        },
        limitMs);
}

}  // namespace DamagedSources
