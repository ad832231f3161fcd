// The last check before a task may call itself finished: the files it wrote
// are reopened and must hold the expected streams and, together, last as long
// as the converted range. Runs on the pipeline's controller thread.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace kovrane {

struct VerifyExpectation {
    // Media type names in output order ("video", "audio", "subtitle", ...).
    std::vector<std::string> streams;
    double duration = 0;   // seconds; 0: unknown, not checked
    double tolerance = 0;  // allowed shortfall or excess, seconds
    // Seconds from the range's start to the first timestamp of the output's
    // earliest stream (streams that begin late): a container counts them in
    // its length (Matroska) or not (MP4, raw sound), so the files may last
    // that much less than `duration`.
    double lead = 0;
    // Per output stream: the length it must have (summed over the files);
    // 0 where the source does not tell. Missing entries are not checked.
    std::vector<double> streamDurations;
    // Per output stream: the seconds it begins after the range's start; its
    // length may lack them, as `lead` for the files' length.
    std::vector<double> streamLeads;
    // The output's picture stream (-1: none checked) and the pictures it
    // must hold, summed over the files: `pictures` when that is known (the
    // source's pictures of the range, timing kept), else its length times
    // `pictureRate` (pictures made at a fixed rate). More than a few per
    // cent missing fails.
    int pictureStream = -1;
    long pictures = 0;
    double pictureRate = 0;
    // A stream copy of a range: seconds from the output's start (its first
    // key frame) to the range's start, which its first group of pictures
    // must hold (a copy begins with the key frame at or before its range,
    // never later, never a group or more before it). NaN: not checked.
    double rangeLead = std::numeric_limits<double>::quiet_NaN();
    // Seconds of copied data before the range's start that `duration` and
    // `streamDurations` leave out (a copy of a whole source that holds what
    // its edit list hides): a container may show them (Matroska) or keep
    // them hidden (MP4), so the files may last that much longer.
    double before = 0;
    // Per output stream: the packets it must hold, summed over the files (a
    // copy holds every packet of its range); 0 and missing entries are not
    // checked.
    std::vector<long> streamPackets;
    // Per file, in the order of the paths: which of the streams it was
    // given packets of. A file may lack a stream it was given none of, as
    // an MP4 part cut to a size after the sound has ended holds the
    // pictures alone; missing entries: every file holds every stream.
    std::vector<std::vector<bool>> fileStreams;
};

// Total duration of the files, in seconds. A copy of a range (rangeLead)
// must begin with the key frame at or before the range: its first file's
// picture stream may begin before the range by less than its first group
// of pictures (its next key frame lies after the range's start), and not
// after it. Throws StageError(VerifyFailed)
// naming the file and what is wrong. A stream's own length is checked only
// where every file records it (a Matroska file in its tracks' tags, from
// the file's start); pictures, and the packets a copy owes, are counted
// from the container's own count where it keeps one (MP4, MOV), else
// packet by packet.
double verifyOutputs(const std::vector<std::string>& paths, const VerifyExpectation& expected);

// The pictures a stream must hold at least when `expected` are due: all but
// a few per cent (and a picture of rounding at either end).
long leastPictures(long expected);

// The tolerance used for a length: half a second or a small share of long
// lengths, whichever is larger.
double durationTolerance(double seconds);

}  // namespace kovrane
