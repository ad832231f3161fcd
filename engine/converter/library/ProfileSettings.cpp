#include "ProfileSettings.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "CodecNames.h"
#include "ConvertFailure.h"
#include "NumberText.h"

namespace kovrane {

namespace {

// Quality of the three quality codes (high, medium, low) and of "automatic"
// per encoder: constant-rate factors for the encoders that have one,
// quantiser scales for the others.
struct QualityScale {
    const char* encoder;
    double high, medium, low;
    double automatic;  // < 0: the encoder's own default
    bool zeroBitRate;  // constant quality needs the target bit rate at 0
};

constexpr QualityScale kQualityScales[] = {
    {"libx264", 19, 23, 28, -1, false},   {"libx264rgb", 19, 23, 28, -1, false},
    {"libx265", 24, 28, 32, -1, false},   {"libvpx-vp9", 24, 31, 38, 31, true},
    {"libvpx", 10, 20, 30, 20, true},     {"libaom-av1", 24, 32, 40, 32, true},
    {"libsvtav1", 24, 32, 40, -1, false},
};
// Encoders without a rate factor take a quantiser scale.
constexpr double kQscale[] = {3, 5, 8};
constexpr double kQscaleAutomatic = 5;
// Intra-only encoders that pick their quality from their own profiles.
constexpr const char* kOwnQuality[] = {"prores", "prores_ks", "prores_aw", "dnxhd", "rawvideo",
                                       "ffv1",   "huffyuv",   "utvideo",   "png"};

const char* encoderFor(const std::string& codec, const char* kind) {
    if (codec.empty()) {
        throw StageError(FailureKind::BadJob,
                         std::string("The profile names no ") + kind + " codec");
    }
    const char* encoder = enginecommon::EncoderNameForCodecName(codec.c_str());
    if (!encoder) {
        throw StageError(FailureKind::EncoderMissing,
                         std::string("The profile's ") + kind + " codec \"" + codec +
                             "\" cannot be encoded: this FFmpeg build has no encoder for it");
    }
    return encoder;
}

void setQuality(VideoSettings& v, int code) {
    for (const char* own : kOwnQuality) {
        if (v.encoder == own) {
            return;
        }
    }
    for (const QualityScale& q : kQualityScales) {
        if (v.encoder == q.encoder) {
            v.quality = code == 1 ? q.high : code == 2 ? q.medium : code == 3 ? q.low : q.automatic;
            if (q.zeroBitRate && v.quality >= 0) {
                v.options.emplace_back("b", "0");
            }
            return;
        }
    }
    v.quality = code >= 1 && code <= 3 ? kQscale[code - 1] : kQscaleAutomatic;
}

}  // namespace

VideoSettings videoSettings(const std::string& codec, int width, int height, double frameRate,
                            int bitrate, bool keepAspect) {
    VideoSettings v;
    v.encoder = encoderFor(codec, "video");
    v.width = width > 0 ? width : 0;
    v.height = height > 0 ? height : 0;
    v.keepAspectPad = keepAspect && v.width > 0 && v.height > 0;
    frameRateFraction(frameRate, v.frameRateNum, v.frameRateDen);
    if (bitrate > 3) {
        v.bitRate = static_cast<int64_t>(bitrate) * 1000;
    } else {
        setQuality(v, bitrate);
    }
    return v;
}

void applyDeviceLimits(VideoSettings& v, const DeviceLimits& limits) {
    const bool h264 = v.encoder == "libx264";
    const bool hevc = v.encoder == "libx265";
    const std::string& profile = h264 ? limits.h264Profile : hevc ? limits.hevcProfile : "";
    const std::string& level = h264 ? limits.h264Level : hevc ? limits.hevcLevel : "";
    const auto oneOf = [&profile](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (profile == name) {
                return true;
            }
        }
        return false;
    };
    if (!profile.empty()) {
        if (!(h264 ? oneOf({"baseline", "main", "high"}) : oneOf({"main", "main10"}))) {
            throw StageError(FailureKind::BadJob, "The encoder \"" + v.encoder +
                                                      "\" has no profile \"" + profile + "\"");
        }
        v.options.emplace_back("profile", profile);
        v.pixelFormat = profile == "main10" ? "yuv420p10le" : "yuv420p";
    }
    if (!level.empty()) {
        double number = 0;
        if (!enginecommon::ParseNumber(level, &number) || number < 1 || number > 6.2) {
            throw StageError(FailureKind::BadJob, "\"" + level + "\" is no video level");
        }
        if (h264) {
            v.options.emplace_back("level", level);
        } else {
            v.options.emplace_back("x265-params", "level-idc=" + level);
        }
    }
    if (limits.maxVideoKbps > 0) {
        const int64_t cap = static_cast<int64_t>(limits.maxVideoKbps) * 1000;
        if (v.bitRate > cap) {
            v.bitRate = cap;
        }
        if (h264 || hevc) {
            // The peak a quality-driven encoding may reach, over a second's
            // buffer (every level's buffer holds its highest rate).
            const std::string rate = std::to_string(limits.maxVideoKbps) + "k";
            v.options.emplace_back("maxrate", rate);
            v.options.emplace_back("bufsize", rate);
        }
    }
}

AudioSettings audioSettings(const std::string& codec, int bitRate, int sampleRate, int channels) {
    AudioSettings a;
    a.encoder = encoderFor(codec, "audio");
    a.bitRate = bitRate > 0 ? bitRate : 0;
    a.sampleRate = sampleRate > 0 ? sampleRate : 0;
    a.channels = channels > 0 ? channels : 0;
    return a;
}

void frameRateFraction(double fps, int& numerator, int& denominator) {
    numerator = 0;
    denominator = 1;
    if (!(fps > 0)) {
        return;
    }
    const double whole = std::round(fps * 1001.0 / 1000.0);
    if (whole > 0 && std::fabs(fps - whole * 1000.0 / 1001.0) < 0.005 &&
        std::fabs(fps - std::round(fps)) > 0.005) {
        numerator = static_cast<int>(whole * 1000);
        denominator = 1001;
        return;
    }
    if (std::fabs(fps - std::round(fps)) < 1e-6) {
        numerator = static_cast<int>(std::round(fps));
        return;
    }
    numerator = static_cast<int>(std::round(fps * 1000));
    denominator = 1000;
}

}  // namespace kovrane
