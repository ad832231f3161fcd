#include "DiscFacts.h"

#include <algorithm>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginebluray {

std::string clipMember(const std::string& clipId) {
    return "BDMV/STREAM/" + clipId + ".m2ts";
}

std::vector<ClipFacts> TitleFacts::range(double from, double to) const {
    // Rounding of the disc's ticks leaves differences far below a frame.
    constexpr double kTolerance = 1e-4;
    const double end = to < 0 ? duration : std::min(to, duration);
    std::vector<ClipFacts> part;
    for (const ClipFacts& clip : clips) {
        const double clipEnd = clip.titleStart + clip.length();
        if (clipEnd <= from + kTolerance || clip.titleStart >= end - kTolerance) {
            continue;
        }
        ClipFacts cut = clip;
        if (from > clip.titleStart) {
            cut.in += from - clip.titleStart;
            cut.titleStart = from;
        }
        if (end < clipEnd) {
            cut.out -= clipEnd - end;
        }
        part.push_back(cut);
    }
    return part;
}

std::vector<ClipFacts> TitleFacts::chapterRange(int first, int last) const {
    const int count = static_cast<int>(chapters.size());
    if (last == 0) {
        last = count;
    }
    if (first < 1 || first > count || last < first || last > count) {
        throw enginecommon::EngineError(
            ERR_BAD_PARAM, "The title of " + playlistName + " has " + std::to_string(count) +
                               " chapters; chapters " + std::to_string(first) + " to " +
                               std::to_string(last) + " do not exist");
    }
    const ChapterFacts& end = chapters[last - 1];
    return range(chapters[first - 1].start, end.start + end.length);
}

}  // namespace enginebluray
