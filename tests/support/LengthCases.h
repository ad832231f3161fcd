// The sources every route of the program (convert_bench, a conversion from
// the main window) must judge by what each stream owes, and what must come
// of them: clean sources whose streams end apart by design finish on a copy
// and on a re-encode, their outputs holding the whole length; sources cut
// short fail, their reasons naming where their data stop. Each row makes
// its source at test time (LengthFixtures.h, the ffmpeg command line).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace LengthCases {

// Makes a row's source at path; false when it cannot.
using Make = std::function<bool(const std::string& path)>;

// A clean source: it finishes, its output lasting from least to most
// seconds.
struct Clean {
    // A file name, its extension naming the container; no two rows of the
    // tables share the part before it (their outputs in one folder).
    std::string name;
    double least;
    double most;
    Make make;
};

// Pictures that stop before the sound in every container, a slideshow,
// subtitles past the end, MP3s with and without a cover, one still picture
// over long sound, sound that begins late, AVIs the ffmpeg command line
// remuxed, a WAV that states its length.
const std::vector<Clean>& cleanSources();

// "" when output, a conversion of c, lasts as it must: its packets go on as
// long as the source's sound and pictures (the last one begins within 0.3 s
// of c.least) and no longer than c.most; and so does the length it states,
// as players show it (but libavformat's reading of an ASF file's, which
// adds a late stream's start to the length the file gives every stream).
// Else what differs.
std::string outputProblem(const Clean& c, const std::string& output);

// A cut source: its task fails with a reason that begins with "The source
// \"<its path>\" " and told; with endsAtItsLastPacket, told is followed by
// the time its last packet ends (in seconds, a frame or so after the last
// packet begins) and " s, before its declared duration of ".
struct Cut {
    std::string name;
    std::string told;
    bool endsAtItsLastPacket;
    Make make;
};

// A picture track 2 s short of the 300 s it declares, a WAV whose data
// chunk declares 2.4 GB and holds 20 s, files cut at their ends.
const std::vector<Cut>& cutSources();

// "" when reason is what the failure of c, made at path, must say; else
// what differs.
std::string reasonProblem(const Cut& c, const std::string& path, const std::string& reason);

// Makes the source of each of rows in folder, named as its row; their paths
// in the rows' order, or none, with *failed naming the first row whose
// source could not be made.
template <typename Row>
std::vector<std::string> makeAll(const std::vector<Row>& rows, const std::string& folder,
                                 std::string* failed) {
    std::vector<std::string> paths;
    for (const Row& row : rows) {
        paths.push_back(folder + "/" + row.name);
        if (!row.make(paths.back())) {
            *failed = row.name;
            return {};
        }
    }
    return paths;
}

}  // namespace LengthCases
