// Reading a disc's information files into DiscFacts: the title table of
// VIDEO_TS.IFO, then each title set's IFO for its titles, chapters, cells
// and streams. Only information files are read here, never the video.
#pragma once

#include <functional>
#include <string>

#include "DvdFacts.h"
#include "DiscReader.h"
#include "EngineError.h"

namespace enginedvd {

// The stages a scan goes through, in the codes of the DVD importer's load
// progress.
enum ScanStage {
    kStageStart = 0,
    kStageDiscName = 2,
    kStageMainIfo = 4,
    kStageSingleIfo = 7,
    kStageSingleSet = 8,
    kStageTitleSets = 9,
    kStageBadSectors = 10,
    kStageCancelled = 11,
    kStageDone = 12,
};

struct ScanCallbacks {
    // Told each stage with the share of it done (0 to 100); false stops
    // the scan.
    std::function<bool(int stage, double percent)> progress;
    // Told when a title set's information cannot be read; true goes on
    // without that set, false stops the scan. Unset: the scan goes on.
    std::function<bool(int titleSet, const std::string& reason)> damagedTitleSet;
};

// What stopped a scan at the caller's request.
class ScanStopped : public enginecommon::EngineError {
public:
    ScanStopped();
};

// The facts of the disc reader has open. Title sets whose information
// cannot be read are kept, unusable, with their reason; titles whose tables
// contradict themselves are left out (and logged). Throws ScanStopped when a
// callback stopped it. Runs on the reader's thread.
DiscFacts scanDisc(const DiscReader& reader, const ScanCallbacks& callbacks = {});

// Seconds of a libdvdread time (BCD hours, minutes, seconds and frames, the
// frame byte's high bits naming the rate): a PAL time as it reads, an NTSC
// one as the number of pictures it counts at 30 a second, shown at
// 30000/1001.
double dvdTimeSeconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frames);

}  // namespace enginedvd
