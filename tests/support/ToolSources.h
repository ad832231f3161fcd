// Sources as the tools users have write them, made at test time: mkvmerge's
// remuxes (a late track, --sync forward and back, back without its own
// tags, a part of --split, files appended), ffmpeg's stream-copy cuts whose
// edit list begins inside a group of pictures (MP4 and MOV), LAME's MP3s
// with and without their Xing header, WAVs a streaming writer left without
// a data size; and the same tools' files that lost the least each length's
// grounds cannot excuse. What must come of each on the routes a user takes
// (convert_bench, the main window's own job): read back, a copy holds every
// sound packet of the source and its pictures from the key picture at or
// before their start, a re-encode each picture once at the source's rate,
// every output as long as its source.
// The pictures tell their numbers (CountedPictures.h).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ToolSources {

// Makes a row's source at path (its helper files in a folder of its own);
// false when it cannot.
using Make = std::function<bool(const std::string& path)>;

// The routes a row is converted by.
enum Route : unsigned {
    kCopy = 1,      // MKV Lossless Copy, Copy Streams (Same Format)
    kReEncode = 2,  // MP4 H.264 Video
    kMerge = 4,     // merged with the other rows of this route into one MP4 H.264 file
};

// Counted pictures, shown at rate a second (rate 0: the source has none).
struct Pictures {
    double rate = 0;
    int first = 0;  // the number the first picture shown tells
    int last = 0;   // and the last
    int key = 0;    // the key picture at or before first: a copy may begin there
};

// A sine tone from start to end seconds of the source's time line (end 0:
// the source has no sound).
struct Sound {
    double start = 0;
    double end = 0;
    double frequency = 440;
};

struct Source {
    // A file name whose extension names the container; no two rows share
    // the part before it (their outputs share a folder).
    std::string name;
    unsigned routes;
    double length;  // seconds from the earliest stream's start to the latest's end
    Pictures pictures;
    Sound sound;
    Make make;
};

const std::vector<Source>& sources();

// The rows whose routes include route.
std::vector<Source> rowsOf(Route route);

// "" when output, a stream copy of s made at source, is what a copy of it
// must be; else what differs. Every sound packet of the source is there
// (a packet hidden behind an edit list too, and its first, which LAME's
// encoder delay places before the file's start); the pictures are the
// source's, once each and in order, from its key picture at or before its
// first shown up to its last, each at a later time than the one before;
// the output lasts as its streams do.
std::string copyProblem(const Source& s, const std::string& source, const std::string& output);

// "" when output, a re-encode of s, shows each of its pictures once at the
// source's rate and lasts as long as it does; else what differs.
std::string reEncodeProblem(const Source& s, const std::string& output);

// "" when output, rows merged into one file in their order (each row's
// source as a user has it), shows each row's pictures once and in order,
// one after the other (a part's last picture held on while its sound goes
// on), its sound going on in each part without a jump (the tone jumps only
// where a part's sound begins or ends, and is heard at its frequency
// between), and lasts as long as they all do; else what differs.
std::string mergeProblem(const std::vector<Source>& rows, const std::string& output);

// A source that lost the least its grounds cannot excuse: its task fails,
// on every route, with a reason that begins "The source \"<path><named>\" "
// and told, and ends with tail.
struct Cut {
    // What the source is: a media file, or a disc folder (the folder
    // holding VIDEO_TS or BDMV) of one title, which is converted
    // (convert_bench --title 1 of its VIDEO_TS folder or of the disc's
    // root; the window loads the disc's folder).
    enum Kind { File, Dvd, Bluray };

    Cut(std::string name, std::string told, std::string tail, Make make, Kind kind = File,
        std::string named = "")
        : name(std::move(name)),
          told(std::move(told)),
          tail(std::move(tail)),
          make(std::move(make)),
          kind(kind),
          named(std::move(named)) {}
    std::string name;
    std::string told;
    std::string tail;
    Make make;
    Kind kind;
    // What the reason names under the source's path: "" the source itself,
    // else the folder of a DVD's title ("/VIDEO_TS") or the file where a
    // Blu-ray title's data stop ("/BDMV/STREAM/00004.m2ts").
    std::string named;
};

// Exact grounds, a frame and a little more lost: a WAV two samples short of
// its data chunk's size; an AVI cut two pictures before the end its stream
// headers count; an MP3 three frames short of its Xing header's count (its
// encoder's padding at the end takes up to a frame and a half of them); an
// MP4 cut two pictures before the end of its track header; a DVD title
// whose VOB holds two pictures fewer than its information files count.
// Rounded grounds, a frame and a little more than their step: a file of
// mkvmerge cut two pictures before its segment's length, a Matroska picture
// track and sound tracks of ffmpeg and of mkvmerge (whose tag counts from
// the sound's own start, 2 s in) short of their DURATION tags by that much,
// a Blu-ray clip short of its play list's out time by that much (a title's
// one clip, the first of a title's three). And
// sources that lost a fifth of themselves or more, less than a frame: a
// Matroska slideshow (a picture a second) four fifths of a second short of
// its tag's 3.8 s; WAVs declaring 2 s holding 1.55 s, and 0.3 s holding
// 0.01 s.
const std::vector<Cut>& cutSources();

// "" when reason is what the failure of c, made at path, must say.
std::string reasonProblem(const Cut& c, const std::string& path, const std::string& reason);

}  // namespace ToolSources
