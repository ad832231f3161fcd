/*
 * Answers questions about an already scanned disc from its stored values alone, without reading
 * the disc again. Searches go by the disc's own numbers, and the pointers they return lead into
 * the DiscFacts vectors, so they last only while those stay unchanged. titleCells flattens
 * chapters into copied cells.
 */
#include "DvdFacts.h"

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginedvd {

// Searches rather than indexing by number - 1: titles are stored by title set, and scanDisc leaves
// out unreadable ones.
const TitleFacts* DiscFacts::title(int number) const {
    for (const TitleFacts& t : titles) {
        if (t.number == number) {
            return &t;
        }
    }
    return nullptr;
}

const TitleSetFacts* DiscFacts::titleSet(int number) const {
    for (const TitleSetFacts& s : titleSets) {
        if (s.number == number) {
            return &s;
        }
    }
    return nullptr;
}

std::string TitleSetFacts::problem() const {
    // A set that was not offered also carries a reason, but that is a choice, not damage.
    if (usable || !offered) {
        return "";
    }
    return "the information of title set " + std::to_string(number) + " cannot be read (" + reason +
           ")";
}

std::vector<CellFacts> titleCells(const TitleFacts& title, int firstChapter, int lastChapter,
                                  int angle) {
    const int count = static_cast<int>(title.chapters.size());
    if (lastChapter == 0) {
        lastChapter = count;
    }
    // A title without chapters always ends here: last 0 becomes 0, below any valid first.
    if (firstChapter < 1 || lastChapter > count || lastChapter < firstChapter) {
        throw enginecommon::EngineError(
            ERR_BAD_PARAM, "Title " + std::to_string(title.number) + " has no chapters " +
                               std::to_string(firstChapter) + " to " + std::to_string(lastChapter) +
                               " (it has " + std::to_string(count) + ")");
    }
    if (angle < 1 || angle > title.angles) {
        throw enginecommon::EngineError(
            ERR_BAD_PARAM,
            "Title " + std::to_string(title.number) + " has no angle " + std::to_string(angle));
    }
    std::vector<CellFacts> cells;
    for (int c = firstChapter; c <= lastChapter; ++c) {
        for (const CellFacts& cell : title.chapters[c - 1].cells) {
            // Cells with angles 0, 1, 2, 0 give the first, third and fourth for angle 2.
            if (cell.angle == 0 || cell.angle == angle) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

}  // namespace enginedvd
