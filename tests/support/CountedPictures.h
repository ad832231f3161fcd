// Pictures that tell which picture of their source they are: each shows its
// number in binary, kBits upright stripes from the left (the lowest bit
// first), a stripe light for 1 and dark for 0. Made by the ffmpeg command
// line for the test discs and clips, read back from any output, whatever
// its size, codec or container, so that a test can say which source
// picture an output begins and ends with.
#pragma once

#include <string>
#include <vector>

namespace CountedPictures {

constexpr int kBits = 10;  // numbers 0 to 1023

// An ffmpeg filter chain drawing the counter over a picture source (as the
// source's own filter: "nullsrc=...,<this>"): picture n of the source shows
// first + n.
std::string counterFilter(int first);

// The numbers the pictures of path's first video stream show, in the order
// they are shown (decoded by the ffmpeg command line); empty when it cannot
// be read.
std::vector<int> shownNumbers(const std::string& path);

}  // namespace CountedPictures
