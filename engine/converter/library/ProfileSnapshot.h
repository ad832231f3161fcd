// What the converter keeps of a task's output profile: every value it
// converts by, copied from the caller's profile object when the task is
// added, so that the object is never touched again and the task's threads
// read plain data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace AVBased {
class IProfile;
}

namespace kovrane {

// What a device profile's device plays (its options); empty: no limit.
struct DeviceLimits {
    std::string h264Profile;  // "baseline", "main", "high"
    std::string h264Level;    // "3.0", "4.1", ...
    std::string hevcProfile;  // "main", "main10"
    std::string hevcLevel;
    int maxVideoKbps = 0;  // 0: no cap

    bool any() const {
        return !h264Profile.empty() || !h264Level.empty() || !hevcProfile.empty() ||
               !hevcLevel.empty() || maxVideoKbps > 0;
    }
};

// One output track of a multi-track profile.
struct TrackProfile {
    int type = 0;      // AVBased::STREAM_TYPE_VIDEO, _AUDIO or _SUBTITLE
    int sourceId = 0;  // the source stream's id (the media libraries' id)
    bool copy = false;
    std::string codec;  // the codec name of the codec-name table
    int width = 0;
    int height = 0;
    uint32_t rateNumerator = 0;  // 0: the source's rate
    uint32_t rateDenominator = 0;
    int sampleRate = 0;
    int channels = 0;
    // Video: a quality code (1 to 3), 0 for none, else bit/s. Audio: bit/s.
    int bitRate = 0;
};

struct ProfileSnapshot {
    int id = 0;
    std::string name;
    int type = 0;        // AVBased::ProfileType
    int streamKind = 0;  // AVBased::ProfileStreamKind
    std::string extension;

    bool hasVideo = false;
    std::string videoCodec;
    int width = 0;  // pixels; 0 original, -1 automatic
    int height = 0;
    double frameRate = 0;  // 0 original, -1 automatic
    int videoBitrate = 0;  // kbit/s; 0 original, -1 automatic, 1..3 quality codes

    bool hasAudio = false;
    std::string audioCodec;
    int audioBitrate = 0;  // bit/s; 0: the encoder's default
    int sampleRate = 0;    // 0: the source's
    int channels = 0;      // 0: the source's

    DeviceLimits device;  // options "h264_profile", ... "max_video_bitrate"
    // A 3D profile's rendering (options "render_3d_*"): the
    // AVPROC_3D_RENDER parameters; empty for any other profile.
    std::vector<std::pair<std::string, std::string>> stereo;

    bool keepAspect = false;      // option "use_org_video_aspect": fit and pad
    int64_t maxBytesPerFile = 0;  // option "ExportPerFileSize"; 0: no split
    std::vector<TrackProfile> tracks;
};

// Copies the values of profile. Throws CBaseException ERR_BAD_POINTER for a
// profile without a format object. Runs on the caller's thread.
ProfileSnapshot snapshotProfile(AVBased::IProfile& profile);

}  // namespace kovrane
