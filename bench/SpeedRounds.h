// Rounds of whole processes compared side by side: every side runs once a
// round, back to back, the first side moving on by one every round so that
// drifts in the machine's load hit every side alike; figures are medians of
// the rounds with their lowest and highest (on a busy machine one side's
// time can double between rounds), and the same ratio of processor time
// (what a side's work costs whatever else runs). A summary keeps the lines
// worth printing again at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BenchKit.h"

namespace SpeedRounds {

struct Side {
    std::string name;
    std::function<BenchKit::Measure()> run;
    std::vector<BenchKit::Measure> rounds;
};

// rounds rounds of every side, a line printed per round.
void interleave(std::vector<Side>& sides, int rounds);

// Median, lowest and highest of some values; zeros for none.
struct Spread {
    double median = 0, low = 0, high = 0;
};
Spread spreadOf(const std::vector<double>& values);

// Over the rounds both finished: a's time over b's (or, with difference,
// a's less b's); cpu: processor time instead of wall time.
Spread pairSpread(const Side& a, const Side& b, bool difference = false, bool cpu = false);

// A side's own wall seconds (processor seconds, peak memory in KiB) over its
// finished rounds.
Spread seconds(const Side& side);
Spread processorSeconds(const Side& side);
Spread peakKb(const Side& side);

// Prints the line and keeps it for printSummary.
void summary(const std::string& line);
// printf-style formatting for summary and for the caller's own lines.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
void printSummary();

// One line comparing a with b: what, the median of the rounds' wall-time
// ratios (or differences) against the goal ("<= 1.05", "< 1", "<= +0.03 s")
// and whether it is met, their range and the median ratio of processor time.
void compare(const std::string& what, const char* goal, const Side& a, const Side& b,
             bool difference = false);

// "name median s (low-high)" for each side.
void printSeconds(const std::vector<Side>& sides);

}  // namespace SpeedRounds
