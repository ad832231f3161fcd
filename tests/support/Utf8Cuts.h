// Texts cut to a limit of bytes: multibyte UTF-8 characters placed right at
// the limit, and whether a cut ends between characters and keeps as much as
// fits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Utf8Cuts {

// Where a character of width bytes (2, 3 or 4) starts in a text cut at a
// limit; label says where it lies against the limit.
struct Placement {
    int width = 0;
    std::size_t start = 0;
    std::string label;
};

// Every placement of a 2-, 3- and 4-byte character around limit: ending
// right at it, across it (at each of its inner bytes), starting right after
// it.
std::vector<Placement> placementsAround(std::size_t limit);

// length bytes of filler with the character of the placement at its start.
std::string textWith(const Placement& placement, std::size_t length, char filler);

// Whether text is well-formed UTF-8.
bool valid(const std::string& text);

// "" when cut is the longest beginning of whole that ends between two
// characters and takes at most limit bytes; else what is wrong with it.
std::string cutProblem(const std::string& whole, const std::string& cut, std::size_t limit);

}  // namespace Utf8Cuts
