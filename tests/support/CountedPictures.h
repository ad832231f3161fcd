// Pictures that tell which picture of their source they are: each shows its
// number in binary, kBits (or, for long sources, kWideBits) upright stripes
// from the left (the lowest bit first), a stripe light for 1 and dark for
// 0. Made by the ffmpeg command line for the test discs and clips, read
// back from any output, whatever its size, codec or container, so that a
// test can say which source picture an output begins and ends with.
#pragma once

#include <string>
#include <vector>

namespace CountedPictures {

constexpr int kBits = 10;      // numbers 0 to 1023
constexpr int kWideBits = 15;  // numbers 0 to 32767, for sources of more pictures

// An ffmpeg filter chain drawing the counter of `bits` stripes over a
// picture source (as the source's own filter: "nullsrc=...,<this>"):
// picture n of the source shows first + n. The stripes follow the picture's
// width, so a counter drawn on a picture two pixels a stripe wide and
// scaled up (flags=neighbor) is the same, made in a fraction of the time.
std::string counterFilter(int first, int bits = kBits);

// The numbers the pictures of path's first video stream show, counters of
// `bits` stripes, in the order they are shown (decoded by the ffmpeg
// command line); empty when it cannot be read.
std::vector<int> shownNumbers(const std::string& path, int bits = kBits);

// "shows pictures <first> to <last> (<count>)" of the numbers shown, read
// back by shownNumbers.
std::string shownText(const std::vector<int>& shown);

// "" when the numbers shown are a source's pictures from one of from..first
// on, each once and in order, to last (and at most trailing more, later
// pictures the last ones are decoded from); else what differs, beginning
// with shownText(shown) ("no picture can be read" when shown is empty).
std::string seriesProblem(const std::vector<int>& shown, int from, int first, int last,
                          int trailing);

// "" when the pictures of path's first video stream, in the order they are
// shown, carry presentation times that rise from each to the next (as a
// player shows them by); else where they do not. A container that keeps
// no presentation times (AVI) passes.
std::string timesProblem(const std::string& path);

}  // namespace CountedPictures
