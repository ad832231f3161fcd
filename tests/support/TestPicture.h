// Pictures of media files as the ffmpeg command line decodes and shows them
// (turned as a display matrix asks), and their colours, for the suites that
// look at what was produced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestPicture {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows of width * 3 bytes

    bool empty() const { return rgb.empty(); }
    Rgb at(int x, int y) const;
    // Mean colour of the part of a box inside the picture; -1 in each
    // component when none of it is.
    Rgb mean(int x, int y, int w, int h) const;
    // Mean colour of the middle half of a quarter: 0 top left, 1 top
    // right, 2 bottom left, 3 bottom right.
    Rgb quarter(int index) const;
};

// The picture of path shown at seconds; empty when it cannot be read.
Picture shownAt(const std::string& path, double seconds);

// Whether two colours differ by at most tolerance in each component.
bool alike(const Rgb& a, const Rgb& b, int tolerance = 40);

// A text as one word of a shell command line.
std::string shellQuoted(const std::string& text);
// What a shell command line writes on its standard output.
std::string commandOutput(const std::string& command);

}  // namespace TestPicture
