// Reading a disc's titles: the play lists libbluray can read, filtered as
// the program offers them, with their clips, chapters and streams, and the
// disc's stream files. Reading the navigation files decrypts nothing, so a
// protected disc is scanned like any other; its protection is part of the
// facts.
#pragma once

#include <functional>

#include "DiscFacts.h"

namespace enginebluray {

// The load stages the progress receiver is told.
enum ScanStage {
    kStageStart = 0,
    kStageDiscType = 1,
    kStageClipInfo = 12,
    kStagePlaylists = 13,
    kStageCancelled = 14,
    kStageCompleted = 15,
};

// Told the stage and the percentage of it done; false stops the scan.
using ScanProgress = std::function<bool(int stage, unsigned percent)>;

// Which play lists become titles. libbluray leaves out play lists that
// repeat another one (the same clips in the same order) or whose clips all
// belong to another title, and play lists shorter than minSeconds (menu
// loops, logos, trailers of a few seconds).
struct TitleFilter {
    static constexpr unsigned kDefaultMinSeconds = 2;
    bool skipDuplicates = true;
    unsigned minSeconds = kDefaultMinSeconds;
};

// The disc's facts. A play list libbluray cannot read is left out; a title
// whose clip file or clip information (also the backup copy) is missing is
// kept with its problem. Each has a line in DiscFacts::problems. Throws
// EngineError ERR_BAD_STATE when progress asks to stop (after telling
// kStageCancelled), ERR_BAD_FORMAT when the disc holds no play list at all.
DiscFacts scanDisc(Disc& disc, const TitleFilter& filter, const ScanProgress& progress = {});

}  // namespace enginebluray
