// What a Blu-ray disc holds, as the program offers it: titles (play lists)
// made of clips, with their chapters and the streams of each clip.
//
// Times are seconds. A clip's in and out are measured from the start of the
// clip's own pictures (the presentation start its clip information gives),
// which is where a reader of the clip file starts; a title's times and its
// chapters' starts are measured from the title's start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Disc.h"

namespace enginebluray {

struct StreamFacts {
    int pid = 0;           // the transport-stream PID, the stream's id
    int type = 0;          // AVBased::STREAM_TYPE_VIDEO, _AUDIO or _SUBTITLE
    unsigned coding = 0;   // the disc's coding type (bd_stream_type_e)
    std::string codec;     // the engine's codec name ("h264", "ac3", "lpcm", "pgssub")
    std::string language;  // ISO 639-2 ("eng"), "" when the disc gives none
    int channels = 0;      // sound: channel count, 0 when unknown
    int sampleRate = 0;    // sound: Hz, 0 when unknown
};

struct ClipFacts {
    std::string id;    // "00001"
    std::string path;  // the stream file, as discFilePath names it
    double in = 0;     // seconds of the clip
    double out = 0;
    double titleStart = 0;             // where the clip begins in its title
    std::vector<StreamFacts> streams;  // video, then sound, then subtitles
    // The source packets its clip information says the stream file holds;
    // 0 when it does not say.
    uint32_t sourcePackets = 0;

    double length() const { return out - in; }
};

struct ChapterFacts {
    double start = 0;  // in the title
    double length = 0;
};

struct TitleFacts {
    unsigned playlist = 0;     // the play list's number
    std::string playlistName;  // "00000.mpls"
    double duration = 0;
    bool main = false;  // the disc's main title
    // Why the title cannot be played (a clip file or its information is
    // missing); "" for a title that can. Such a title keeps its place among
    // the titles, without clips or chapters, so that titles are numbered
    // alike whatever the state of the disc.
    std::string problem;
    std::vector<ClipFacts> clips;
    std::vector<ChapterFacts> chapters;

    // The clips that play [from, to) of the title, each cut to it; to < 0:
    // to the end. Empty when the range holds nothing.
    std::vector<ClipFacts> range(double from, double to) const;
    // The range of chapters first to last (from 1; 0 for last: the last
    // chapter). Throws EngineError ERR_BAD_PARAM for chapters the title
    // lacks.
    std::vector<ClipFacts> chapterRange(int first, int last) const;
};

struct DiscFacts {
    std::string name;
    Protection protection = Protection::None;
    // The offered titles: the main title first, then by play list number;
    // titles that cannot be played among them, each with its problem.
    std::vector<TitleFacts> titles;
    // Every stream file of BDMV/STREAM, by name, as discFilePath names them.
    std::vector<std::string> streamFiles;
    // What cannot be played and why (a damaged play list, a title missing
    // a clip), one sentence each.
    std::vector<std::string> problems;
};

// The name of the stream file (BDMV/STREAM) of a clip id.
std::string clipMember(const std::string& clipId);

}  // namespace enginebluray
