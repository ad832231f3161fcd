// What lsdvd (an independent reader over libdvdread) reports of a disc with
// "-a -c -s": titles with their length, chapters, audio and subpicture
// streams.
#pragma once

#include <string>
#include <vector>

namespace LsdvdReport {

struct Audio {
    std::string language;  // "en"
    std::string format;    // "ac3", "mpeg1", ...
    int channels = 0;
    int streamId = 0;
};

struct Subtitle {
    std::string language;
    int streamId = 0;
};

struct Title {
    int number = 0;
    double length = 0;
    std::vector<double> chapterLengths;
    std::vector<Audio> audio;
    std::vector<Subtitle> subtitles;
};

struct Disc {
    std::string name;
    std::vector<Title> titles;
    bool ok = false;  // lsdvd ran and its report was read
};

Disc read(const std::string& path);

}  // namespace LsdvdReport
