/*
 * Runs the sides in rounds and turns their measures into figures. interleave fills each Side's
 * rounds, and the spread functions, compare and printSeconds read them afterwards, so it has to
 * run first. The index in rounds ties the sides together: pairSpread takes the same index on both
 * sides as the same round. compare sends its line through summary, which prints it at once and
 * keeps it in g_summary for printSummary to repeat.
 */
#include "SpeedRounds.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

using BenchKit::Measure;

namespace SpeedRounds {

namespace {

std::vector<std::string> g_summary;

// Failed rounds are left out, so the spread may rest on fewer values than there were rounds.
Spread over(const Side& side, double (*value)(const Measure&)) {
    std::vector<double> values;
    for (const Measure& m : side.rounds) {
        if (m.ok) {
            values.push_back(value(m));
        }
    }
    return spreadOf(values);
}

// Whether value meets a goal written "<= 1.05", "< 1" or "<= +0.03 s".
bool meets(double value, const std::string& goal) {
    const bool strict = goal.compare(0, 2, "<=") != 0;
    // atof skips the space, takes the sign and stops at the unit: "<= +0.03 s" gives 0.03, which
    // 0.03 itself meets, while "< 1" is not met by 1.
    const double limit = std::atof(goal.c_str() + (strict ? 1 : 2));
    return strict ? value < limit : value <= limit;
}

}  // namespace

// Rounds are added to those a side already holds. There must be at least one side, as the starting
// side is found modulo their count.
void interleave(std::vector<Side>& sides, int rounds) {
    const std::size_t n = sides.size();
    for (int round = 0; round < rounds; ++round) {
        for (Side& s : sides) {
            s.rounds.emplace_back();
        }
        for (std::size_t k = 0; k < n; ++k) {
            // With three sides the second round (round = 1) runs sides 1, 2, 0.
            Side& s = sides[(round + k) % n];
            s.rounds.back() = s.run();
        }
        std::printf("  round %d (%s first):", round + 1, sides[round % n].name.c_str());
        for (const Side& s : sides) {
            const Measure& m = s.rounds.back();
            std::printf(" %s %.2f s cpu %.1f s rss %ld MiB%s;", s.name.c_str(), m.seconds,
                        m.cpuSeconds, m.maxRssKb / 1024, m.ok ? "" : " FAILED");
        }
        std::printf(" load %s\n", BenchKit::loadAverage().c_str());
        std::fflush(stdout);
    }
}

Spread spreadOf(const std::vector<double>& values) {
    if (values.empty()) {
        return {};
    }
    const auto range = std::minmax_element(values.begin(), values.end());
    return {BenchKit::median(values), *range.first, *range.second};
}

// The median is taken of the per-round ratios, not as a ratio of medians: times 10, 12, 30 against
// 8, 10, 20 give 1.25, 1.2, 1.5 and so 1.25, where the medians alone would give 12 / 10 = 1.2. A
// round that failed on either side is dropped for both, which keeps the remaining pairs aligned.
Spread pairSpread(const Side& a, const Side& b, bool difference, bool cpu) {
    std::vector<double> values;
    for (std::size_t r = 0; r < a.rounds.size() && r < b.rounds.size(); ++r) {
        const Measure& x = a.rounds[r];
        const Measure& y = b.rounds[r];
        if (x.ok && y.ok) {
            const double u = cpu ? x.cpuSeconds : x.seconds;
            const double v = cpu ? y.cpuSeconds : y.seconds;
            values.push_back(difference ? u - v : u / v);
        }
    }
    return spreadOf(values);
}

Spread seconds(const Side& side) {
    return over(side, [](const Measure& m) { return m.seconds; });
}

Spread processorSeconds(const Side& side) {
    return over(side, [](const Measure& m) { return m.cpuSeconds; });
}

Spread peakKb(const Side& side) {
    return over(side, [](const Measure& m) { return static_cast<double>(m.maxRssKb); });
}

void summary(const std::string& line) {
    g_summary.push_back(line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    // Text beyond 511 characters is cut, the last byte being kept for the terminator.
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

void printSummary() {
    for (const std::string& line : g_summary) {
        std::printf("  %s\n", line.c_str());
    }
}

void compare(const std::string& what, const char* goal, const Side& a, const Side& b,
             bool difference) {
    const Spread wall = pairSpread(a, b, difference);
    const Spread cpu = pairSpread(a, b, difference, true);
    const char* number = difference ? "%+.3f s" : "%.3f";
    const auto text = [number](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, number, value);
        return std::string(buffer);
    };
    // Only the wall-time median is held against the goal, and before rounding: 1.0504 is printed
    // as 1.050 yet does not meet "<= 1.05".
    summary(what + " = " + text(wall.median) + " (goal " + goal + ": " +
            (meets(wall.median, goal) ? "met" : "NOT met") + "; rounds " + text(wall.low) + " to " +
            text(wall.high) + "), processor time " + text(cpu.median));
}

void printSeconds(const std::vector<Side>& sides) {
    std::printf("  median seconds (lowest-highest):");
    for (const Side& s : sides) {
        const Spread t = seconds(s);
        std::printf(" %s %.2f (%.2f-%.2f);", s.name.c_str(), t.median, t.low, t.high);
    }
    std::printf("\n");
}

}  // namespace SpeedRounds
