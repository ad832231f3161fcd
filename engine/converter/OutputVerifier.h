// The last check before a task may call itself finished: the files it wrote
// are reopened and must hold the expected streams and, together, last as long
// as the converted range. Runs on the pipeline's controller thread.
#pragma once

#include <string>
#include <vector>

namespace kovrane {

struct VerifyExpectation {
    // Media type names in output order ("video", "audio", "subtitle", ...).
    std::vector<std::string> streams;
    double duration = 0;   // seconds; 0: unknown, not checked
    double tolerance = 0;  // allowed shortfall or excess, seconds
    // Per output stream: the length it must have (summed over the files);
    // 0 where the source does not tell. Missing entries are not checked.
    std::vector<double> streamDurations;
};

// Total duration of the files, in seconds. Throws StageError(VerifyFailed)
// naming the file and what is wrong. A stream's own length is checked only
// where every file records it.
double verifyOutputs(const std::vector<std::string>& paths, const VerifyExpectation& expected);

// The tolerance used for a length: half a second or a small share of long
// lengths, whichever is larger.
double durationTolerance(double seconds);

}  // namespace kovrane
