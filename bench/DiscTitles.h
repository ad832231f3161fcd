// Blu-ray discs for the benchmarks, read through the program's loader
// library (libvessari.so, loaded as the program loads it): the titles as
// the loader sees them, and a title or a run of its chapters written as the
// timeline the Blu-ray task writes (one item per clip).
#pragma once

#include <string>
#include <vector>

namespace DiscTitles {

struct Stream {
    int id = 0;
    std::string kind;  // "video", "audio", "subtitle"
    std::string codec;
    int channels = 0;
    std::string language;
};

struct Clip {
    std::string path;
    double in = 0, out = 0;  // seconds of the clip
};

struct Title {
    int number = 0;  // from 1, in the loader's order
    std::string playlist;
    std::string problem;  // why the title cannot be played; "" when it can
    double duration = 0;
    std::vector<double> chapterStarts;
    std::vector<double> chapterLengths;
    std::vector<Clip> clips;
    std::vector<Stream> streams;  // of its first clip
};

// The titles of the disc (a folder or an image), also those that cannot be
// played (with their problem), so that numbers are the disc's; false with
// the reason in *error when the loader is missing or cannot open the disc.
bool readTitles(const std::string& disc, std::vector<Title>* titles, std::string* error);

// The disc's volume name as the loader reads it; "" when it has none or the
// disc cannot be opened.
std::string discName(const std::string& disc);

// The clips of title playing chapters first to last (from 1; 0 for last:
// the title's last), or the whole title for first 0. Empty when the title
// has no such chapters.
std::vector<Clip> titleClips(const Title& title, int first, int last);

// The chapters title has, as a failure names them: "chapters 1 to 3",
// "only chapter 1", "no chapters".
std::string chaptersText(const Title& title);

// Writes clips as a title timeline into folder ("<folder>/<name>"), each
// clip's item naming its first video and sound stream; answers its path.
std::string writeTitleTimeline(const std::vector<Clip>& clips, const Title& title,
                               const std::string& folder, const std::string& name);

// One line per title and one per stream, as "--list" prints them; a title
// that cannot be played gets one line saying why. The number of those.
int printTitles(const std::string& disc, const std::vector<Title>& titles);

}  // namespace DiscTitles
