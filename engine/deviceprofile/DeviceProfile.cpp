/*
 * Filters audio bit-rate lists, answers whether a profile can carry a subtitle, and hands profile
 * fitting on to fitProfile. Calls through the object run inside PRESVIK_BOUNDARY, where null
 * arguments are refused before any work starts. Creation and Release form a pair: the object comes
 * from new and ends with delete this.
 */
#include "DeviceProfile.h"

#include <climits>

#include "AVBased/profile.h"
#include "AudioBitrateTable.h"
#include "ChoiceValues.h"
#include "CodecNames.h"
#include "EncoderLimits.h"
#include "ProfileError.h"
#include "ProfileFitting.h"
#include "SubtitleRoute.h"

namespace garnatel {

std::string allowedAudioBitrates(const char* codec, unsigned int sampleRate, int channels,
                                 const std::string& bitrates) {
    const std::string name = codec ? codec : "";
    const EncoderLimits encoder = encoderLimitsFor(name);
    if (encoder.encoder.empty()) {
        PRESVIK_FAIL(ERR_NOT_FOUND, "No encoder for codec \"" + name + "\"");
    }
    if (channels <= 0 || channels == INT_MAX) {
        channels = 2;
    }
    // Clamped before the cast, so a rate above INT_MAX does not turn negative.
    const int rate = sampleRate > INT_MAX ? INT_MAX : static_cast<int>(sampleRate);
    const AudioBitrateLimits limits = audioBitrateLimits(encoder.encoder.c_str(), rate, channels);
    if (limits.rule == BitrateRule::Unknown) {
        PRESVIK_FAIL(ERR_NOT_FOUND, "No bit-rate table for encoder " + encoder.encoder);
    }
    std::string allowed;
    for (const std::string& item : splitChoiceValues(bitrates)) {
        long long value = 0;
        const bool isRate = choiceNumber(item, &value) && value > 0;
        // The INT_MAX test comes first, so the cast to int cannot change the value. Items such as
        // "0", "-1" or a word have isRate false and skip the table.
        if (isRate &&
            (value > INT_MAX || !isAllowedAudioBitrate(limits, static_cast<int>(value)))) {
            continue;
        }
        // splitChoiceValues keeps empty items; dropping them here turns "0,,-1" into "0,-1"
        // instead of leaving a doubled comma.
        if (item.empty()) {
            continue;
        }
        if (!allowed.empty()) {
            allowed += ',';
        }
        allowed += item;
    }
    return allowed;
}

bool CDeviceProfile::FitProfile(const AVBased::TaskMediaInfo* source, AVBased::IProfile* profile) {
    return PRESVIK_BOUNDARY(false, [&] {
        if (source == nullptr || profile == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        fitProfile(*source, *profile);
        return true;
    });
}

const char* CDeviceProfile::GetAudioBitrates(const char* codec, unsigned int sampleRate,
                                             int channels, const char* bitrates) {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr), [&] {
        if (codec == nullptr || bitrates == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        // Kept in the member so the returned pointer outlives this call. The next successful call
        // replaces the text, so a caller who needs both must copy the first.
        lastBitrates_ = allowedAudioBitrates(codec, sampleRate, channels, bitrates);
        return lastBitrates_.c_str();
    });
}

bool CDeviceProfile::TakesSubtitle(AVBased::IProfile* profile, const char* codec) {
    return PRESVIK_BOUNDARY(false, [&] {
        if (profile == nullptr || codec == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        AVBased::IProfileFormat* format = profile->GetFormat();
        // Without a picture to go with, the answer is a plain false, not an error.
        if (format == nullptr || profile->GetVideo() == nullptr ||
            format->GetStreamKind() == AVBased::PROFILE_STREAMS_AUDIO_ONLY) {
            return false;
        }
        const std::string extension = format->GetExtension() ? format->GetExtension() : "";
        // This extension accepts any codec name, so the answer comes before the container and
        // codec lookups.
        if (extension == ".*") {
            return true;
        }
        // av_guess_format goes by the ending of a file name, so one is made up: ".mkv" becomes
        // "output.mkv". The extension must bring its own dot.
        const AVOutputFormat* container =
            av_guess_format(nullptr, ("output" + extension).c_str(), nullptr);
        const auto id = static_cast<AVCodecID>(enginecommon::CodecIdForName(codec));
        return enginecommon::SubtitleRouteInto(container, id).kind !=
               enginecommon::SubtitleRoute::None;
    });
}

void CDeviceProfile::Release() {
    // This also frees the text GetAudioBitrates lent out; no pointer from this object may be used
    // afterwards.
    delete this;
}

}  // namespace garnatel

TARVO_EXPORT AVBased::IDeviceProfile* CreateDeviceProfile() {
    return PRESVIK_BOUNDARY(static_cast<AVBased::IDeviceProfile*>(nullptr), [] {
        return static_cast<AVBased::IDeviceProfile*>(new garnatel::CDeviceProfile());
    });
}
