/*
 * Reads a track-set value by taking off the base and treating what is left as one bit per
 * position.
 */
#include "SoundTracks.h"

namespace kovrane {

namespace {

constexpr int kTrackSetBase = 256;
// Tracks 0..27: 256 + 2^28 - 1 stays below the locator's copy bit (1 << 29).
constexpr int kTrackSetBits = 28;

}  // namespace

bool isTrackSet(int value) {
    return value > kTrackSetBase && value - kTrackSetBase < (1 << kTrackSetBits);
}

std::vector<int> trackSetPositions(int value) {
    std::vector<int> positions;
    if (!isTrackSet(value)) {
        return positions;
    }
    // 259 leaves 3, bits 0 and 1, so the positions are 0 and 1.
    const int bits = value - kTrackSetBase;
    for (int n = 0; n < kTrackSetBits; ++n) {
        if (bits & (1 << n)) {
            positions.push_back(n);
        }
    }
    return positions;
}

}  // namespace kovrane
