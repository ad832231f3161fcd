// Every value a profile holds, as plain data. A profile object keeps one
// ProfileData and its sub-objects read and write it; copying it is a clone.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"

namespace presvik {

// The names of the choice lists the profile's getters hand out.
namespace ChoiceKey {
constexpr const char* AudioCodec = "AudioCodec";
constexpr const char* Channels = "Channels";
constexpr const char* AudioBitrate = "AudioBitrate";
constexpr const char* SampleRate = "SampleRate";
constexpr const char* VideoCodec = "VideoCodec";
constexpr const char* Size = "Size";
constexpr const char* VideoBitrate = "VideoBitrate";
constexpr const char* FrameRate = "FrameRate";
constexpr const char* Mode3D = "3DMode";
constexpr const char* Depth3D = "3DDepth";
}  // namespace ChoiceKey

struct ChoiceList {
    std::string values;     // comma-separated
    int defaultIndex = -1;  // position in values, -1 for none

    bool operator==(const ChoiceList& o) const {
        return values == o.values && defaultIndex == o.defaultIndex;
    }
};

struct ProfileData {
    // Information.
    int id = 0;
    int baseId = 0;
    std::string name;
    std::string comment;
    std::string kind;

    // Format.
    std::string extension;
    int streamKind = 0;
    int profileType = 0;
    std::string exporter;
    int mode = 0;

    // Audio: bit/s, Hz, count.
    std::string audioCodec;
    int audioBitrate = 0;
    int sampleRate = 0;
    int channels = 0;

    // Video: pixels, frames per second, kbit/s (or the value codes).
    std::string videoCodec;
    std::string fourcc;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int videoBitrate = 0;

    // Options exist only once created or read; values are kept as text.
    bool hasOptions = false;
    std::map<std::string, std::string> options;

    std::map<std::string, ChoiceList> choices;

    // Output tracks of a multi-track profile and the movie they come from.
    std::vector<AVBased::StreamInfo> tracks;
    std::optional<AVBased::MovieInfo> sourceMovie;

    // Whether the stream kind carries video (audio-only and subtitle-only
    // profiles have none).
    bool hasVideo() const {
        return streamKind != AVBased::PROFILE_STREAMS_AUDIO_ONLY &&
               streamKind != AVBased::PROFILE_STREAMS_SUBTITLE_ONLY;
    }
};

}  // namespace presvik
