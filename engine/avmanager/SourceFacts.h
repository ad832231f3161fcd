// What the AV manager can tell about the source of a timeline item without
// decoding it: its length and the facts of its chosen video and audio
// streams, from a media file read by libavformat or from the facts the
// program handed to the timeline (SetItemSourceInfo).
#pragma once

#include <cstdint>
#include <string>

#include "AVBased/timeline.h"

namespace stelvor {

struct SourceFacts {
    int64_t durationMs = -1;  // -1 unknown
    bool hasVideo = false;
    int width = 0;
    int height = 0;
    uint64_t frameRate = 0;  // AVBased::MakeFrameRate
    int videoExtra = 0;
    int pixelAspectNum = 0;  // 0: unknown (square)
    int pixelAspectDen = 0;
    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
};

// Reads the media file a locator names, with the streams the locator
// chooses (else the first of each kind). Throws CBaseException as
// CreateImporterByFile would.
SourceFacts probeSource(const std::string& locator);

// The facts a program handed over; zero fields count as unknown.
SourceFacts factsOf(const AVBased::SEItemFormat& format);

}  // namespace stelvor
