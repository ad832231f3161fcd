/*
 * Builds small Blu-ray discs for tests and hands back their paths, or "" when making one fails. A
 * disc is made in a fixed order: ffmpeg encodes the clips, ffprobe reads back their start and
 * length, and only then are clip information and play lists written, because both carry those
 * times. The binary files are put together with one chained big-endian byte builder, whose block
 * sizes give the offsets in the file headers. Products are cached in the shared media folder
 * through one function that fills a private folder and renames it. The faulty discs are altered
 * copies of the cached disc, which itself has to stay unchanged.
 */
#include "BlurayFixtures.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "CountedPictures.h"
#include "TestSupport.h"

namespace BlurayFixtures {
namespace {

namespace fs = std::filesystem;

// Big-endian fields as the disc's navigation files store them.
class Bytes {
public:
    // Keeps the low 8 bits and silently drops the rest. The wider writers rely on that:
    // u24(0x012345) passes 0x01, 0x0123 and 0x012345 down and ends up with 01 23 45. Each writer
    // returns the object itself, so that a chain reads in the order of the fields on disc.
    Bytes& u8(unsigned v) {
        data_.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& u24(unsigned v) { return u8(v >> 16).u16(v); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Bytes& text(const std::string& s) {
        data_ += s;
        return *this;
    }
    Bytes& zeros(std::size_t count) {
        data_.append(count, '\0');
        return *this;
    }
    // Appends a finished block. Lengths stand before their content, so inner blocks are built as
    // separate objects first and joined afterwards.
    Bytes& bytes(const Bytes& other) {
        data_ += other.data_;
        return *this;
    }
    // other preceded by its length in a field of 8, 16 or 32 bits.
    Bytes& sized8(const Bytes& other) { return u8(other.size()).bytes(other); }
    // The length does not count its own two bytes, and u16 would wrap it above 65535.
    Bytes& sized16(const Bytes& other) { return u16(other.size()).bytes(other); }
    Bytes& sized32(const Bytes& other) { return u32(other.size()).bytes(other); }
    std::size_t size() const { return data_.size(); }
    const std::string& data() const { return data_; }

private:
    std::string data_;
};

// The folder must exist already: a file that cannot be opened leaves the stream failed, the
// insertion does nothing and the result is false. An existing file is replaced.
bool writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Standard output of a command line; "" when it fails.
std::string output(const std::string& commandLine) {
    // The deleter closes the pipe on every way out, and is not called for a null pointer, so a
    // failed popen needs no cleaning up.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(commandLine.c_str(), "r"), ::pclose);
    if (!pipe) {
        return "";
    }
    std::string text;
    char buffer[256];
    // A line longer than 255 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        text += buffer;
    }
    return text;
}

// --- PG subtitles -----------------------------------------------------

constexpr int kBoxX = 20, kBoxY = 20, kBoxW = 64, kBoxH = 16;

// One segment of a PG stream as a ".sup" file holds it.
Bytes pgSegment(uint32_t pts90k, unsigned type, const Bytes& body) {
    // Gives a 13-byte header (2 + 4 + 4 + 1 + 2) before the body. The second time stamp is left at
    // 0.
    Bytes b;
    b.text("PG").u32(pts90k).u32(0).u8(type).sized16(body);
    return b;
}

// A display set showing a white box, or (show false) clearing the screen.
Bytes pgDisplaySet(double seconds, int number, bool show, bool epochStart) {
    // Times count in 90 kHz ticks here, not the 45 kHz of the navigation files: 1.0 s becomes
    // 90000. All segments of one set share the stamp.
    const uint32_t pts = static_cast<uint32_t>(std::lround(seconds * 90000));
    Bytes pcs;
    pcs.u16(kWidth).u16(kHeight).u8(0x10).u16(number).u8(epochStart ? 0x80 : 0x00).u8(0).u8(0);
    // The count of objects must agree with what follows: the 8 bytes of placement are written only
    // when the count is 1.
    pcs.u8(show ? 1 : 0);
    if (show) {
        pcs.u16(0).u8(0).u8(0).u16(kBoxX).u16(kBoxY);
    }
    Bytes wds;
    // The window is declared in clearing sets too, with the same place and size as the box.
    wds.u8(1).u8(0).u16(kBoxX).u16(kBoxY).u16(kBoxW).u16(kBoxH);
    Bytes set = pgSegment(pts, 0x16, pcs);
    set.bytes(pgSegment(pts, 0x17, wds));
    if (show) {
        Bytes pds;
        // Defines palette entry 1 as opaque white (luma 235, neutral chroma, full alpha). The
        // picture lines below refer to it by that number.
        pds.u8(0).u8(0).u8(1).u8(235).u8(128).u8(128).u8(255);
        // Each line: a run of colour 1 as long as the box, then the line's end.
        Bytes rle;
        for (int y = 0; y < kBoxH; ++y) {
            // The 64-pixel box is too wide for the short 6-bit run length, so the long form is
            // used: 0xC0 with the upper length bits, then the lower 8. A line is 00 C0 40 01 00
            // 00, which makes 96 bytes for 16 lines.
            rle.u8(0).u8(0xC0 | (kBoxW >> 8)).u8(kBoxW & 0xFF).u8(1).u8(0).u8(0);
        }
        Bytes ods;
        // The inner length also counts the 4 bytes of width and height: 96 + 4 = 100.
        ods.u16(0).u8(0).u8(0xC0).u24(rle.size() + 4).u16(kBoxW).u16(kBoxH).bytes(rle);
        set.bytes(pgSegment(pts, 0x14, pds));
        set.bytes(pgSegment(pts, 0x15, ods));
    }
    // An empty segment closes the set, so it has to come last.
    set.bytes(pgSegment(pts, 0x80, Bytes()));
    return set;
}

std::string subtitleStream() {
    // Only the empty set at 0 s starts an epoch. The box appears at 1 s and the third set clears
    // it at 3 s, with composition numbers rising by one.
    Bytes sup = pgDisplaySet(0.0, 0, false, true);
    sup.bytes(pgDisplaySet(kSubtitleFrom, 1, true, false));
    sup.bytes(pgDisplaySet(kSubtitleTo, 2, false, false));
    return sup.data();
}

// --- clips ------------------------------------------------------------

std::string tone(int hz, double seconds) {
    // The command line fragments end in a space, so that they can be joined without further
    // separators.
    return "-f lavfi -i sine=frequency=" + std::to_string(hz) +
           ":sample_rate=48000:duration=" + std::to_string(seconds) + " ";
}

std::string picture(const char* source, double seconds) {
    return std::string("-f lavfi -i ") + source + "=s=" + std::to_string(kWidth) + "x" +
           std::to_string(kHeight) + ":r=25:d=" + std::to_string(seconds) + " ";
}

// Puts 4 bytes before each 188-byte transport packet. clipInfo depends on this when it divides the
// file size by 192.
const char* const kM2ts = "-f mpegts -mpegts_m2ts_mode 1 ";
// Equal upper and lower limits, with scene cut detection off, put a key frame at exactly every
// 25th picture, one per second at 25 fps, whatever the pattern shows.
const char* const kH264 = "-c:v libx264 -preset veryfast -g 25 -keyint_min 25 -sc_threshold 0 ";

std::string twoLanguageClip(const char* source, double seconds, bool subtitles,
                            const std::string& out) {
    // The inputs are numbered in the order written: picture 0, English 1, French 2, subtitles 3.
    // Mapping them in that order has to agree with kTwoLanguageStreams, where English has the
    // lower sound id. No language is passed to ffmpeg; "eng" and "fra" stand only in the
    // navigation files.
    std::string line = "ffmpeg -nostdin -v error -y " + picture(source, seconds) +
                       tone(kToneEnglish, seconds) + tone(kToneFrench, seconds);
    // subtitles.sup is a relative name, so a command with subtitles must run in the folder where
    // author() has put that file.
    line += subtitles ? "-i subtitles.sup -map 0 -map 1 -map 2 -map 3 " : "-map 0 -map 1 -map 2 ";
    // The first sound is stereo and the second mono, matching formats 3 and 1 in
    // kTwoLanguageStreams.
    return line + kH264 + "-c:a ac3 -b:a 128k -ac:a:0 2 -ac:a:1 1 -c:s copy " + kM2ts + quoted(out);
}

std::string germanClip(const std::string& out) {
    return "ffmpeg -nostdin -v error -y " + picture("testsrc", kClip3Length) +
           tone(kToneGerman, kClip3Length) +
           "-c:v mpeg2video -b:v 600k -g 25 -bf 2 -c:a pcm_bluray -ac 2 " + kM2ts + quoted(out);
}

// seconds of counted pictures (numbered from first on) with an English
// tone.
std::string countedClip(int first, double seconds, const std::string& out) {
    // The double quotes keep the whole filter graph, from nullsrc to the counter, one argument for
    // the shell. With -bf 3 the pictures are stored in another order than they are shown.
    return "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=" + std::to_string(kWidth) + "x" +
           std::to_string(kHeight) + ":r=" + std::to_string(kCountedRate) +
           ":d=" + std::to_string(seconds) + "," + CountedPictures::counterFilter(first) + "\" " +
           tone(kToneEnglish, seconds) + "-c:v libx264 -preset veryfast -bf 3 -g " +
           std::to_string(kCountedKeyInterval) + " -keyint_min " +
           std::to_string(kCountedKeyInterval) +
           " -sc_threshold 0 -pix_fmt yuv420p -c:a ac3 -b:a 128k -ac 2 " + kM2ts + quoted(out);
}

// --- clip information ---------------------------------------------------

struct StreamAttr {
    // Has to be the id the stream really carries in the clip, since the navigation files point to
    // streams by it.
    int pid;
    unsigned coding;  // 0x1b H.264, 0x02 MPEG-2, 0x81 AC-3, 0x80 LPCM, 0x90 PG
    unsigned format;  // video format or sound channel layout
    // Unused for video. For the others it is written without a length, so it must be exactly three
    // letters.
    std::string language;
};

// Whatever is neither one of these two codings nor 0x90 is treated as sound by the code below.
bool isVideo(const StreamAttr& s) {
    return s.coding == 0x1b || s.coding == 0x02;
}

// The attributes of a stream as clip information and play lists write them.
Bytes attributes(const StreamAttr& s, bool inClip) {
    // Each of the three shapes comes to 5 bytes: video 1+1+1+2, subtitles 1+3+1, sound 1+1+3.
    Bytes a;
    a.u8(s.coding);
    if (isVideo(s)) {
        // 25 Hz; in clip information also the 4:3 picture shape.
        a.u8((s.format << 4) | 3).u8(inClip ? (2 << 4) : 0).zeros(2);
    } else if (s.coding == 0x90) {
        a.text(s.language).zeros(1);
    } else {
        a.u8((s.format << 4) | 1).text(s.language);  // 48 kHz
    }
    return a;
}

// The subtitles must stay last: author() drops the last entry to describe clip 00002, which has
// none.
const std::vector<StreamAttr> kTwoLanguageStreams = {
    {kVideoPid, 0x1b, 3, ""},
    {kEnglishPid, 0x81, 3, "eng"},
    {kFrenchPid, 0x81, 1, "fra"},
    {kSubtitlePid, 0x90, 0, "eng"},
};
const std::vector<StreamAttr> kCountedStreams = {
    {kVideoPid, 0x1b, 3, ""},
    {kEnglishPid, 0x81, 3, "eng"},
};
// The German sound is the clip's first sound stream and therefore has the id named for English.
const std::vector<StreamAttr> kGermanStreams = {
    {kVideoPid, 0x02, 3, ""},
    {kEnglishPid, 0x80, 3, "deu"},
};

// Where a clip's pictures start and end, in 45 kHz ticks of its clock.
struct ClipTimes {
    uint32_t in = 0;
    uint32_t out = 0;
};

bool clipTimes(const fs::path& m2ts, ClipTimes* times) {
    // The answer is one line of two numbers. With "1.4,4.0" the pictures run from 63000 to 243000
    // ticks. Empty output or a value that is no number makes the extraction fail, and a length of
    // zero is refused as well.
    std::istringstream line(
        output("ffprobe -v error -select_streams v:0 -show_entries "
               "stream=start_time,duration -of csv=p=0 " +
               quoted(m2ts.string())));
    double start = 0, length = 0;
    char comma = 0;
    if (!(line >> start >> comma >> length) || length <= 0) {
        std::fprintf(stderr, "cannot read the times of %s\n", m2ts.c_str());
        return false;
    }
    // The start is kept rather than taken as 0, because a transport stream's clock need not begin
    // there. Play items and chapter marks have to use the same clock.
    times->in = static_cast<uint32_t>(std::lround(start * 45000));
    times->out = static_cast<uint32_t>(std::lround((start + length) * 45000));
    return true;
}

std::string clipInfo(const fs::path& m2ts, const ClipTimes& times,
                     const std::vector<StreamAttr>& streams) {
    Bytes clip;
    // The number of 192-byte packets comes from the finished file, so the clip must exist by now;
    // this form of file_size throws when it does not.
    clip.u16(0).u8(1).u8(1).u32(0).u32(48000000).u32(fs::file_size(m2ts) / 192).zeros(128);
    Bytes typeInfo;
    typeInfo.u8(0x80).text("HDMV").zeros(25);
    clip.sized16(typeInfo);

    Bytes sequence;
    sequence.u8(0).u8(1).u32(0).u8(1).u8(0);
    // The clip's time range, the same two values its play items are built from.
    sequence.u16(kVideoPid).u32(0).u32(times.in).u32(times.out);

    Bytes program;
    program.u8(0).u8(1).u32(0).u16(0x0100).u8(streams.size()).u8(0);
    for (const StreamAttr& s : streams) {
        program.u16(s.pid).sized8(attributes(s, true));
    }

    Bytes body;
    body.sized32(clip);
    // Offsets count from the start of the file, hence the 40 header bytes, and each must be taken
    // just before its block is appended. The first block is 4 + 176 bytes long, so this one is
    // 220, and the next, after 26 bytes more, 246.
    const uint32_t sequenceAt = 40 + body.size();
    body.sized32(sequence);
    const uint32_t programAt = 40 + body.size();
    body.sized32(program);
    const uint32_t cpiAt = 40 + body.size();
    // A block of length 0. It still needs its length field, because the header points here.
    body.u32(0);  // no entry point map
    const uint32_t marksAt = 40 + body.size();
    body.u32(0);

    Bytes file;
    file.text("HDMV0200").u32(sequenceAt).u32(programAt).u32(cpiAt).u32(marksAt).u32(0);
    // The name and five offsets take 28 bytes, so 12 zeros fill the header up to the 40 that the
    // offsets assume.
    file.zeros(40 - file.size()).bytes(body);
    return file.data();
}

// --- play lists -------------------------------------------------------

struct PlayItem {
    // Exactly five characters, as it is written without a length; lengthenPlayItem counts on that
    // too.
    std::string clip;  // "00001"
    uint32_t in, out;  // 45 kHz
    // Not owned: the list must live until playList has written the item.
    const std::vector<StreamAttr>* streams;
};

struct Mark {
    // Counts from 0 and must be a valid index into the play list's items, as playList does not
    // check it.
    unsigned item;   // play item
    double seconds;  // into the play item
};

Bytes streamEntry(const StreamAttr& s) {
    Bytes entry;
    // The entry is 9 bytes and the attributes are 5, so with both length bytes a stream takes 16.
    entry.u8(1).u16(s.pid).zeros(6);
    Bytes b;
    b.sized8(entry).sized8(attributes(s, false));
    return b;
}

Bytes playItem(const PlayItem& item, bool first) {
    // The three kinds exclude each other, so the counts add up to the number of streams, and a
    // reader can tell from them how many entries of each kind follow.
    int video = 0, audio = 0, pg = 0;
    for (const StreamAttr& s : *item.streams) {
        video += isVideo(s) ? 1 : 0;
        pg += s.coding == 0x90 ? 1 : 0;
        audio += !isVideo(s) && s.coding != 0x90 ? 1 : 0;
    }
    Bytes stn;
    stn.u16(0).u8(video).u8(audio).u8(pg).u8(0).u8(0).u8(0).u8(0).zeros(5);
    // One pass per kind writes video, then sound, then subtitles, the order of the counts above,
    // however the list is sorted. The unary plus turns each lambda into a plain function pointer,
    // so that the braces hold a single type.
    for (bool (*kind)(const StreamAttr&) :
         {+[](const StreamAttr& s) { return isVideo(s); },
          +[](const StreamAttr& s) { return !isVideo(s) && s.coding != 0x90; },
          +[](const StreamAttr& s) { return s.coding == 0x90; }}) {
        for (const StreamAttr& s : *item.streams) {
            if (kind(s)) {
                stn.bytes(streamEntry(s));
            }
        }
    }
    Bytes body;
    // Connection: the first item starts anew, later ones follow seamlessly.
    body.text(item.clip).text("M2TS").u16(first ? 1 : 5).u8(0).u32(item.in).u32(item.out);
    body.zeros(8).u8(0).u8(0).u16(0).sized16(stn);
    Bytes b;
    // With its length in front, an item can be stepped over unread, which is how lengthenPlayItem
    // finds a later one.
    b.sized16(body);
    return b;
}

std::string playList(const std::vector<PlayItem>& items, const std::vector<Mark>& marks) {
    Bytes app;
    app.u8(0).u8(1).u16(0).zeros(8).u16(0);
    Bytes list;
    list.u16(0).u16(items.size()).u16(0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        list.bytes(playItem(items[i], i == 0));
    }
    Bytes markList;
    markList.u16(marks.size());
    for (const Mark& m : marks) {
        // A mark is stored on the clip's own clock, not as time into the title. For 2.0 s into an
        // item that starts at 63000 this gives 63000 + 90000 = 153000.
        const uint32_t at =
            items[m.item].in + static_cast<uint32_t>(std::lround(m.seconds * 45000));
        markList.u8(0).u8(1).u16(m.item).u32(at).u16(0xFFFF).u32(0);
    }
    Bytes body;
    body.sized32(app);
    // As in clipInfo, offsets are taken before their block is appended. The first block is 18
    // bytes long, so the list begins at 58.
    const uint32_t listAt = 40 + body.size();
    body.sized32(list);
    const uint32_t marksAt = 40 + body.size();
    body.sized32(markList);
    Bytes file;
    // 8 + 3 * 4 + 20 bytes make up the 40 of the header. The list's offset lands at byte 8, where
    // lengthenPlayItem reads it.
    file.text("MPLS0200").u32(listAt).u32(marksAt).u32(0).zeros(20).bytes(body);
    return file.data();
}

// --- index and movie objects -------------------------------------------

Bytes hdmvObject(unsigned movieObject) {
    Bytes b;
    // A fixed 12 bytes. The two top bits of the first field hold the kind of object, here 01.
    b.u32(1u << 30).u16(0).u16(movieObject).u32(0);
    return b;
}

std::string indexFile(unsigned titles) {
    Bytes app;
    app.zeros(34);
    Bytes indexes;
    // The two entries before the title count, for first playback and top menu, both lead to object
    // 0, which is also that of the first title.
    indexes.bytes(hdmvObject(0)).bytes(hdmvObject(0)).u16(titles);
    for (unsigned t = 0; t < titles; ++t) {
        indexes.bytes(hdmvObject(t));
    }
    Bytes file;
    // The header is 8 + 4 + 4 + 24 = 40 bytes. The second block follows the first one's length
    // field and 34 bytes, at 40 + 4 + 34 = 78.
    file.text("INDX0200").u32(40 + 4 + app.size()).u32(0).zeros(24).sized32(app).sized32(indexes);
    return file.data();
}

// One movie object per title, each playing its play list.
std::string movieObjectFile(unsigned titles) {
    Bytes objects;
    objects.u32(0).u16(titles);
    for (unsigned t = 0; t < titles; ++t) {
        // Each object holds a single command of 12 bytes. Object 0 plays 00000.mpls and object 1
        // plays 00001.mpls, so the play lists of the titles must be numbered from 0 without a gap.
        objects.u16(0).u16(1);
        objects.u8(0x22).u8(0x80).u16(0).u32(t).u32(0);  // PlayPL t
    }
    Bytes file;
    file.text("MOBJ0200").u32(0).zeros(28).sized32(objects);
    return file.data();
}

// --- the disc ---------------------------------------------------------

const std::string& recipe() {
    // Used only as text to hash, so short names stand in for the output files. The bytes of the
    // navigation files are not part of it: a change to the code writing them must also change the
    // "navigation" number, or an older cached disc is found and used.
    static const std::string text = twoLanguageClip("testsrc2", kClip1Length, true, "1") +
                                    twoLanguageClip("smptebars", kClip2Length, false, "2") +
                                    germanClip("3") + subtitleStream() + "navigation 1";
    return text;
}

bool author(const fs::path& root) {
    const fs::path bdmv = root / "BDMV";
    for (const char* sub :
         {"PLAYLIST", "CLIPINF", "STREAM", "BACKUP", "AUXDATA", "META", "BDJO", "JAR"}) {
        fs::create_directories(bdmv / sub);
    }
    fs::create_directories(root / "CERTIFICATE");
    const fs::path stream = bdmv / "STREAM";
    // Runs each command inside STREAM, so that the clip names and subtitles.sup can be relative.
    const std::string in = "cd " + quoted(stream.string()) + " && ";
    if (!writeFile(stream / "subtitles.sup", subtitleStream()) ||
        !run(in + twoLanguageClip("testsrc2", kClip1Length, true, "00001.m2ts")) ||
        !run(in + twoLanguageClip("smptebars", kClip2Length, false, "00002.m2ts")) ||
        !run(in + germanClip("00003.m2ts"))) {
        return false;
    }
    // The subtitles are inside clip 00001 by now, and their source is no part of a disc.
    fs::remove(stream / "subtitles.sup");
    ClipTimes t1, t2, t3;
    if (!clipTimes(stream / "00001.m2ts", &t1) || !clipTimes(stream / "00002.m2ts", &t2) ||
        !clipTimes(stream / "00003.m2ts", &t3)) {
        return false;
    }
    std::vector<StreamAttr> secondClip = kTwoLanguageStreams;
    // A local copy that c2 points to, so it has to outlive the playList calls below.
    secondClip.pop_back();  // no subtitles
    const fs::path clpi = bdmv / "CLIPINF";
    const fs::path mpls = bdmv / "PLAYLIST";
    const PlayItem c1{"00001", t1.in, t1.out, &kTwoLanguageStreams};
    const PlayItem c2{"00002", t2.in, t2.out, &secondClip};
    const PlayItem c3{"00003", t3.in, t3.out, &kGermanStreams};
    // Uses only the first 0.8 s of clip 00003: the out time is 36000 ticks after the in time.
    const PlayItem loop{"00003", t3.in, t3.in + static_cast<uint32_t>(kShortLoopLength * 45000),
                        &kGermanStreams};
    // Seconds count from the start of each item. As clip 00001 lasts 4 s, these are 0, 2, 4 and 6
    // s of the title.
    const std::vector<Mark> title1Marks = {{0, 0.0}, {0, 2.0}, {1, 0.0}, {1, 2.0}};
    bool ok =
        writeFile(clpi / "00001.clpi", clipInfo(stream / "00001.m2ts", t1, kTwoLanguageStreams)) &&
        writeFile(clpi / "00002.clpi", clipInfo(stream / "00002.m2ts", t2, secondClip)) &&
        writeFile(clpi / "00003.clpi", clipInfo(stream / "00003.m2ts", t3, kGermanStreams)) &&
        writeFile(mpls / "00000.mpls", playList({c1, c2}, title1Marks)) &&
        writeFile(mpls / "00001.mpls", playList({c3}, {{0, 0.0}, {0, 1.0}})) &&
        writeFile(mpls / "00002.mpls", playList({c1, c2}, title1Marks)) &&
        writeFile(mpls / "00003.mpls", playList({loop}, {{0, 0.0}})) &&
        writeFile(bdmv / "index.bdmv", indexFile(2)) &&
        writeFile(bdmv / "MovieObject.bdmv", movieObjectFile(2));
    // A disc carries copies of its navigation files.
    for (const char* sub : {"PLAYLIST", "CLIPINF"}) {
        // With an error code the copy reports failure through ok instead of throwing.
        // missingClipInfoDisc needs these copies to exist.
        std::error_code error;
        fs::copy(bdmv / sub, bdmv / "BACKUP" / sub, fs::copy_options::recursive, error);
        ok = ok && !error;
    }
    for (const char* file : {"index.bdmv", "MovieObject.bdmv"}) {
        std::error_code error;
        fs::copy_file(bdmv / file, bdmv / "BACKUP" / file, error);
        ok = ok && !error;
    }
    return ok;
}

// The counted disc's clips: the three of title 1, then title 2's one.
std::vector<std::string> countedClips() {
    // 4 s at 25 pictures per second are 100, so the clips of title 1 start counting at 0, 100 and
    // 200, and the numbers run on across the joins. Title 2's clip counts from 0 again.
    const int perClip = static_cast<int>(kCountedClipLength * kCountedRate);
    return {countedClip(0, kCountedClipLength, "00001.m2ts"),
            countedClip(perClip, kCountedClipLength, "00002.m2ts"),
            countedClip(2 * perClip, kCountedClipLength, "00003.m2ts"),
            countedClip(0, kCountedTitleLength, "00004.m2ts")};
}

// Writes the clip information of the clips named and a play list playing
// them one after another with the counted disc's chapters.
bool countedTitle(const fs::path& bdmv, const std::vector<std::string>& clips,
                  const std::string& listName) {
    // The clips must exist already, and the list must not be empty, as its size is a divisor
    // below.
    std::vector<PlayItem> items;
    for (const std::string& clip : clips) {
        const fs::path m2ts = bdmv / "STREAM" / (clip + ".m2ts");
        ClipTimes times;
        if (!clipTimes(m2ts, &times) || !writeFile(bdmv / "CLIPINF" / (clip + ".clpi"),
                                                   clipInfo(m2ts, times, kCountedStreams))) {
            return false;
        }
        items.push_back({clip, times.in, times.out, &kCountedStreams});
    }
    std::vector<Mark> marks;
    for (const double start : kCountedChapterStarts) {
        // Takes the clips of a title as equally long: 12 s over three clips gives 4 s each, over
        // one clip 12 s.
        const double clipLength = kCountedTitleLength / clips.size();
        // Finds the clip a chapter falls in: 6.5 / 4 = 1.625 gives item 1, and the mark lies 2.5 s
        // into it. The small addition keeps a start on a clip boundary, such as 8.0, from being
        // rounded down into the clip before.
        const unsigned item = static_cast<unsigned>(start / clipLength + 1e-6);
        marks.push_back({item, start - item * clipLength});
    }
    return writeFile(bdmv / "PLAYLIST" / listName, playList(items, marks));
}

// BACKUP stays empty on this disc, a case lengthenPlayItem allows for.
bool authorCounted(const fs::path& root) {
    const fs::path bdmv = root / "BDMV";
    for (const char* sub : {"PLAYLIST", "CLIPINF", "STREAM", "BACKUP", "AUXDATA", "META"}) {
        fs::create_directories(bdmv / sub);
    }
    fs::create_directories(root / "CERTIFICATE");
    const std::string in = "cd " + quoted((bdmv / "STREAM").string()) + " && ";
    for (const std::string& clip : countedClips()) {
        if (!run(in + clip)) {
            return false;
        }
    }
    return countedTitle(bdmv, {"00001", "00002", "00003"}, "00000.mpls") &&
           countedTitle(bdmv, {"00004"}, "00001.mpls") &&
           writeFile(bdmv / "index.bdmv", indexFile(2)) &&
           writeFile(bdmv / "MovieObject.bdmv", movieObjectFile(2));
}

fs::path mediaFolder() {
    return TestSupport::sharedMediaFolder();
}

// The path of a product made once per recipe: make(partial folder) fills a
// private folder that is then renamed into place, so that processes running
// at once never see half a product.
std::string madeOnce(const std::string& name, const std::function<bool(const fs::path&)>& make) {
    const fs::path folder = mediaFolder();
    // The hash of recipe() is part of every product's name, also of those that are not copies of
    // the main disc. The remainder just keeps the suffix short.
    const fs::path done =
        folder / (name + "-" + std::to_string(std::hash<std::string>()(recipe()) % 1000000007));
    std::error_code error;
    if (fs::exists(done, error)) {
        return done.string();
    }
    // The process id keeps processes working at once apart. A folder left by an earlier process
    // with the same id is cleared first.
    const fs::path partial = folder / ("partial-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(partial, error);
    fs::create_directories(partial, error);
    // A failure is not remembered: the partial folder goes away, and the next call tries again.
    if (error || !make(partial)) {
        fs::remove_all(partial, error);
        return "";
    }
    // Both names are in the same folder, so the rename is a single step within one file system. It
    // fails when another process has already put a filled folder there.
    fs::rename(partial, done, error);
    if (error) {
        // Another process was faster; its product is the same.
        fs::remove_all(partial, error);
        return fs::exists(done) ? done.string() : "";
    }
    return done.string();
}

// A copy of the disc changed by change(disc root), made once.
std::string variant(const std::string& name, const std::function<bool(const fs::path&)>& change) {
    // Makes the main disc first if need be. The change is applied to a copy, since other tests and
    // processes use the original.
    const std::string disc = discFolder();
    if (disc.empty()) {
        return "";
    }
    const std::string made = madeOnce(name, [&](const fs::path& partial) {
        return copyDisc(disc, (partial / "disc").string()) && change(partial / "disc");
    });
    return made.empty() ? "" : made + "/disc";
}

}  // namespace

bool run(const std::string& commandLine) {
    // Named by process id, so that processes running at once do not write into each other's log.
    const std::string log = "/tmp/bluray-fixture-" + std::to_string(::getpid()) + ".log";
    // The redirections are added at the end and so apply to the last command of a line such as "cd
    // ... && ffmpeg ...".
    const bool ok = std::system((commandLine + " >/dev/null 2>" + quoted(log)).c_str()) == 0;
    if (!ok) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        std::fprintf(stderr, "failed: %s\n%s", commandLine.c_str(), text.str().c_str());
    }
    std::remove(log.c_str());
    return ok;
}

bool toolsAvailable() {
    return std::system(
               "command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && "
               "command -v genisoimage >/dev/null") == 0;
}

std::string discFolder() {
    // The first call does the slow encoding; later ones, from other processes too, find the
    // finished folder by its name.
    const std::string made =
        madeOnce("bluray", [](const fs::path& partial) { return author(partial / "disc"); });
    return made.empty() ? "" : made + "/disc";
}

std::string countedDisc() {
    // madeOnce hashes only the main disc's recipe, so this disc's own commands are hashed into its
    // name here. The "navigation" number has the same role as in recipe().
    std::string recipe = "navigation 1";
    for (const std::string& clip : countedClips()) {
        recipe += clip;
    }
    const std::string made =
        madeOnce("bluray-counted-" + std::to_string(std::hash<std::string>()(recipe) % 1000000007),
                 [](const fs::path& partial) { return authorCounted(partial / "disc"); });
    return made.empty() ? "" : made + "/disc";
}

std::string discImage() {
    const std::string disc = discFolder();
    if (disc.empty()) {
        return "";
    }
    const std::string made = madeOnce("bluray-image", [&](const fs::path& partial) {
        return run("genisoimage -quiet -udf -iso-level 3 -V " + std::string(kVolumeName) + " -o " +
                   quoted((partial / "disc.iso").string()) + " " + quoted(disc));
    });
    return made.empty() ? "" : made + "/disc.iso";
}

std::string damagedPlaylistDisc() {
    return variant("bluray-damaged-playlist", [](const fs::path& root) {
        const fs::path list = root / "BDMV" / "PLAYLIST" / "00001.mpls";
        std::error_code error;
        // 30 bytes end inside the 40-byte header: the offsets are still there, but the blocks they
        // point to are gone.
        fs::resize_file(list, 30, error);
        // The copy goes as well, so that a reader cannot fall back on an intact play list.
        fs::remove(root / "BDMV" / "BACKUP" / "PLAYLIST" / "00001.mpls", error);
        return !error;
    });
}

std::string missingClipDisc() {
    return variant("bluray-missing-clip", [](const fs::path& root) {
        // remove returns false when there was no such file, so a disc laid out differently counts
        // as a failure here.
        return fs::remove(root / "BDMV" / "STREAM" / "00002.m2ts");
    });
}

std::string unreadableClipDisc() {
    return variant("bluray-unreadable-clip", [](const fs::path& root) {
        const fs::path clip = root / "BDMV" / "STREAM" / "00002.m2ts";
        std::error_code error;
        const auto size = fs::file_size(clip, error);
        if (error) {
            return false;
        }
        // The same bytes every run (a linear congruential sequence), so
        // that a failure can be looked at again.
        std::string noise(static_cast<std::size_t>(size), '\0');
        uint32_t state = 12345;
        for (char& byte : noise) {
            state = state * 1103515245u + 12345u;
            // Takes the top byte, because the low bits of such a sequence repeat after very few
            // steps. The state wraps at 32 bits, which is defined for unsigned numbers.
            byte = static_cast<char>(state >> 24);
        }
        return writeFile(clip, noise);
    });
}

std::string missingClipInfoDisc(bool backupToo) {
    // The two cases need different names: madeOnce looks up products by name and would otherwise
    // return whichever was made first.
    return variant(backupToo ? "bluray-no-clip-info" : "bluray-clip-info-in-backup",
                   [backupToo](const fs::path& root) {
                       const fs::path bdmv = root / "BDMV";
                       return fs::remove(bdmv / "CLIPINF" / "00001.clpi") &&
                              (!backupToo ||
                               fs::remove(bdmv / "BACKUP" / "CLIPINF" / "00001.clpi"));
                   });
}

std::string encryptedDisc(const std::string& kind) {
    // Any kind other than "AACS" gives the BD+ disc.
    const bool aacs = kind == "AACS";
    return variant(aacs ? "bluray-aacs" : "bluray-bdplus", [aacs](const fs::path& root) {
        const fs::path file =
            aacs ? root / "AACS" / "Unit_Key_RO.inf" : root / "BDSVM" / "00000.svm";
        fs::create_directories(file.parent_path());
        return writeFile(file, std::string(64, '\x5a'));
    });
}

std::string longStreamFileDisc() {
    return variant("bluray-long-stream-file", [](const fs::path& root) {
        const fs::path stream = root / "BDMV" / "STREAM";
        // Without subtitles the command does not need subtitles.sup, which author() has removed.
        // No clip information is written for the new file.
        return run("cd " + quoted(stream.string()) + " && " +
                   twoLanguageClip("testsrc2", kLongStreamFileLength, false, kLongStreamFileName));
    });
}

std::string emptyDisc() {
    const std::string made = madeOnce("bluray-empty", [](const fs::path& partial) {
        // create_directories returns true only if it made something, which holds as the partial
        // folder is new.
        return fs::create_directories(partial / "disc" / "BDMV");
    });
    return made.empty() ? "" : made + "/disc";
}

std::string cutImage(long bytes) {
    const std::string image = discImage();
    if (image.empty()) {
        return "";
    }
    // The length is part of the name, so each cut is a product of its own. It should be less than
    // the image's size, as resize_file would otherwise lengthen the copy.
    const std::string made =
        madeOnce("bluray-cut-" + std::to_string(bytes), [&](const fs::path& partial) {
            std::error_code error;
            fs::copy_file(image, partial / "disc.iso", error);
            fs::resize_file(partial / "disc.iso", static_cast<uintmax_t>(bytes), error);
            return !error;
        });
    return made.empty() ? "" : made + "/disc.iso";
}

bool lengthenPlayItem(const std::string& disc, const std::string& listName, unsigned item,
                      uint32_t ticks) {
    // The play list's items begin 10 bytes into its list (after the list's
    // length, a reserved field and the counts of items and sub-paths),
    // each with its length; an item's out time follows its clip's name,
    // its codec, its flags, its STC reference and its in time.
    constexpr std::size_t kListAt = 8;
    constexpr std::size_t kItemCount = 6;
    constexpr std::size_t kFirstItem = 10;
    // Counts from the item's length field: length 2, clip name 5, codec 4, flags 2, STC reference
    // 1, in time 4, together 18.
    constexpr std::size_t kOutTime = 2 + 5 + 4 + 2 + 1 + 4;
    // Does not check its range; the size checks below have to come before each read.
    const auto big = [](const std::string& data, std::size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = value << 8 | static_cast<unsigned char>(data[at + i]);
        }
        return value;
    };
    // Changes the files in place, so disc should be a private copy made with copyDisc, not the
    // shared folder that discFolder returns.
    for (const fs::path& path : {fs::path(disc) / "BDMV" / "PLAYLIST" / listName,
                                 fs::path(disc) / "BDMV" / "BACKUP" / "PLAYLIST" / listName}) {
        std::error_code error;
        if (path.parent_path().parent_path().filename() == "BACKUP" && !fs::exists(path, error)) {
            continue;  // a disc without a backup of its play lists
        }
        std::string data = TestSupport::readFile(path.string());
        if (data.size() < kListAt + 4) {
            return false;
        }
        const std::size_t list = big(data, kListAt, 4);
        // Also covers the item count read next, which lies before the first item.
        if (list + kFirstItem > data.size()) {
            return false;
        }
        if (item >= big(data, list + kItemCount, 2)) {
            return false;
        }
        std::size_t at = list + kFirstItem;
        // Steps over an item by its length plus the 2 bytes holding it. Should a length lead past
        // the end, the loop stops and the check after it refuses the file.
        for (unsigned n = 0; n < item && at + 2 <= data.size(); ++n) {
            at += 2 + big(data, at, 2);
        }
        if (at + kOutTime + 4 > data.size()) {
            return false;
        }
        // 45000 ticks move the end by one second. Only this field changes, so lengths and offsets
        // in the file stay right.
        const uint32_t out = big(data, at + kOutTime, 4) + ticks;
        for (int i = 0; i < 4; ++i) {
            data[at + kOutTime + i] = static_cast<char>(out >> (24 - 8 * i));
        }
        if (!writeFile(path, data)) {
            return false;
        }
    }
    return true;
}

bool copyDisc(const std::string& from, const std::string& to) {
    std::error_code error;
    // Creates the folder to, but not its parents, and reports an error if a file is already there,
    // as no overwriting is asked for.
    fs::copy(from, to, fs::copy_options::recursive, error);
    return !error;
}

}  // namespace BlurayFixtures
