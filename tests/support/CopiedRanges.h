// The copied ranges every route of the program must get right, with what
// their outputs must show: a copy of a range begins with the key picture at
// or before the range's start (never later, never a group of pictures or a
// clip earlier) and ends with the range's last picture, for chapters of
// DVDs and Blu-ray discs, trims and split parts of files alike, in closed
// groups of pictures and in open ones (where pictures decoded after a key
// picture may be shown before it, as on DVDs), and a copy of a DVD's whole
// title holds its pictures to the last (an NTSC title's length is that of
// the pictures its time codes count; a title of several VOB files, whose
// timestamps restart with each, is one time line). The sources' pictures
// tell their numbers (CountedPictures.h), so an output says which source
// pictures it holds.
#pragma once

#include <string>
#include <vector>

namespace CopiedRanges {

enum class Source {
    BlurayOneClip,     // BlurayFixtures::countedDisc(), play list 00001.mpls
    BlurayThreeClips,  // the same disc's play list 00000.mpls
    Dvd,               // DiscFixtures::countedDvdFolder()
    LongNtscDvd,       // DiscFixtures::longNtscDvdFolder()
    MultiVobDvd,       // DiscFixtures::multiVobDvdFolder()
    OpenGopPalDvd,     // DiscFixtures::openGopDvdFolder(true)
    OpenGopNtscDvd,    // DiscFixtures::openGopDvdFolder(false)
    File,              // countedFile(): H.264 in Matroska
    OpenGopMp4,        // countedFile(OpenGopMp4): H.264 in open groups, in MP4
    ProgramStream,     // countedFile(ProgramStream): MPEG-2 in open groups
    AviRemux,          // countedFile(AviRemux): reordered H.264 remuxed into AVI
};

constexpr int kMkvCopy = 10001703;  // "MKV Lossless Copy"
constexpr int kMp4Copy = 10001704;  // "MP4 Lossless Copy"

struct Case {
    const char* name;
    Source source;
    int firstChapter;  // of a disc (0: its whole title; and for a file)
    int lastChapter;
    // A file's trim or split part, from where the picture `from` begins to
    // where the picture `to` begins (fileTime; -1 for a disc); a half
    // lies between two pictures.
    double from;
    double to;
    int profile;
    // The source's pictures the output must begin with and show up to.
    int firstPicture;
    int lastPicture;
    // Whether the main window makes this copy: it copies each checked
    // chapter on its own, and splits no copy into parts.
    bool byWindow;
};

// Every copied range, each with the profile it is copied with.
const std::vector<Case>& cases();

// Whether the source is a DVD (its title 1), and its folder holding
// VIDEO_TS ("" when it cannot be made).
bool isDvd(Source source);
std::string dvdFolder(Source source);

// Whether the source is a media file (countedFile(source)).
bool isFile(Source source);

// The pictures per second of a case's source.
double pictureRate(Source source);

// The play list of a Blu-ray source.
const char* playList(Source source);

// A file of counted pictures (320x240 at 25 per second, reordered pictures
// between key pictures) with AC-3 sound, made once per process in a
// temporary folder; "" when it cannot be made. File: kFileSeconds of H.264
// in Matroska, a key picture every second. OpenGopMp4: kOpenGopSeconds of
// H.264 in MP4 in open groups of pictures, a key picture every second.
// ProgramStream: kOpenGopSeconds of MPEG-2 in an MPEG program stream in
// open groups of 12 pictures, some of its key pictures without a
// presentation time. AviRemux: kOpenGopSeconds of H.264 at 30 pictures a
// second, a key picture every second and up to three pictures decoded
// ahead of those shown before them, written into MP4 and remuxed into AVI
// by the ffmpeg command line's stream copy (the AVI keeps only decoding
// times, in ticks of half a picture).
constexpr double kFileSeconds = 12.0;
constexpr double kOpenGopSeconds = 6.0;
std::string countedFile(Source source = Source::File);

// Where picture (a count of pictures, from 0) of countedFile(source) begins
// on the file's time line, the one its trims count in: from its earliest
// stream's start.
double fileTime(double picture, Source source = Source::File);

// "" when output, a copy of c, shows the source's pictures c.firstPicture
// on, one after another, to c.lastPicture and at most a few more (later
// pictures that the last ones are decoded from), each at a later time than
// the one before, and lasts as long as its pictures do; else what differs.
std::string problem(const std::string& output, const Case& c);

}  // namespace CopiedRanges
