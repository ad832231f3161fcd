// What a DVD holds, as its information files (IFO) describe it: title sets,
// titles with their chapters, cells, angles and streams. Plain values, made
// by scanDisc (DvdScan.h); times in seconds, sector numbers in 2048-byte
// blocks of a title set's title VOB files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enginedvd {

constexpr int kSectorSize = 2048;

// Stream ids as the program stream of a title carries them, in the form the
// MPEG-PS demuxer gives them (AVStream::id): the video stream's and MPEG
// audio's start codes, the private-stream sub-ids of the others. The stream
// number n of the title's control table is added to each base.
constexpr int kVideoStreamId = 0x1E0;
constexpr int kAc3StreamBase = 0x80;
constexpr int kDtsStreamBase = 0x88;
constexpr int kLpcmStreamBase = 0xA0;
constexpr int kMpegAudioStreamBase = 0x1C0;
constexpr int kSubpictureStreamBase = 0x20;

struct VideoFacts {
    std::string codec;  // "mpeg2video" or "mpeg1video"
    int width = 0;
    int height = 0;
    int frameRateNum = 0;  // 30000/1001 (NTSC) or 25/1 (PAL)
    int frameRateDen = 1;
    bool wide = false;  // 16:9, else 4:3
};

struct AudioFacts {
    int streamId = 0;   // kAc3StreamBase + n, ...
    std::string codec;  // the engine's codec name ("ac3", "mp2", "lpcm", "dts")
    int channels = 0;
    int sampleRate = 0;    // Hz
    std::string language;  // ISO 639-1 code ("en"), "" when the disc names none
};

struct SubtitleFacts {
    int streamId = 0;  // kSubpictureStreamBase + n
    std::string language;
};

// One cell of a title: a stretch of its title set's VOB sectors.
struct CellFacts {
    uint32_t firstSector = 0;
    uint32_t lastSector = 0;      // inclusive
    uint32_t lastUnitSector = 0;  // where its last VOBU begins
    // The VOB it is a part of (its id in the title set): cells of one VOB
    // share its program stream's clock, and each VOB has its own.
    int vob = 0;
    double length = 0;
    // In an angle block: the cell's angle (1 for the block's first cell, 2
    // for the second, ...); 0 outside angle blocks.
    int angle = 0;
    bool interleaved = false;
};

struct ChapterFacts {
    double start = 0;  // from the title's start
    double length = 0;
    std::vector<CellFacts> cells;  // in playing order, every angle
};

struct TitleFacts {
    int number = 0;      // the disc's title number, from 1
    int titleSet = 0;    // from 1
    int titleInSet = 0;  // from 1
    int angles = 1;
    double duration = 0;
    std::vector<ChapterFacts> chapters;
    std::vector<AudioFacts> audio;
    std::vector<SubtitleFacts> subtitles;
    // The subpicture colours of the title's program chain, 0x00YYCrCb.
    uint32_t palette[16] = {};
};

struct TitleSetFacts {
    int number = 0;  // from 1
    // False when the set's information file cannot be read (reason says
    // why) or the set is not offered (a single other set was chosen).
    bool usable = false;
    bool offered = true;
    std::string reason;
    VideoFacts video;
    std::vector<int> titles;  // positions in DiscFacts::titles, by title in set
    // The disc's numbers of the titles its title table places in this set,
    // by title in set (also for a set that cannot be read).
    std::vector<int> declaredTitleNumbers;

    // Why the set's titles cannot be read ("the information of title set 1
    // cannot be read (...)"); "" for a usable set and one not offered.
    std::string problem() const;
};

struct DiscFacts {
    std::string name;  // the volume name, "" when the disc has none
    std::vector<TitleSetFacts> titleSets;
    // Every title of the disc's title table whose set could be read, by
    // title set, then by title in set.
    std::vector<TitleFacts> titles;
    // The title a player starts with: the one the first-play program jumps
    // to, else the longest; 0 when the disc has no title.
    int defaultTitle = 0;

    // The title with that number, or null.
    const TitleFacts* title(int number) const;
    const TitleSetFacts* titleSet(int number) const;
};

// The cells of chapters first to last (from 1; last 0: the title's last)
// for angle (from 1), in playing order. Throws enginecommon::EngineError
// ERR_BAD_PARAM for chapters or an angle the title does not have.
std::vector<CellFacts> titleCells(const TitleFacts& title, int firstChapter, int lastChapter,
                                  int angle);

}  // namespace enginedvd
