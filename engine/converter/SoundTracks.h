// The sound stream value that names a set of tracks. A source that keeps its
// sound as one mono track per channel (MXF camera files) is given to the
// converter with one value for all of them: 256 plus one bit per track, bit n
// being the source's n-th sound stream in stream order (256 + 2^n - 1 names
// the first n). Such a value is only read as a set when no stream of the
// source has it as its own id, so real ids above 256 (transport-stream PIDs)
// keep naming their stream.
#pragma once

#include <vector>

namespace kovrane {

// Whether value can name a set of tracks: 256 with at least one of the 28
// bits above it that stay clear of the copy and forced bits of locators.
bool isTrackSet(int value);

// The positions among the source's sound streams that value names, lowest
// first; empty when it is not a track set.
std::vector<int> trackSetPositions(int value);

}  // namespace kovrane
