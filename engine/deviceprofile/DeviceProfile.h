// CDeviceProfile, the object of CreateDeviceProfile: fits profiles to
// sources (ProfileFitting.h) and filters audio bit-rate lists by the
// encoders' limits (AudioBitrateTable.h). Owned by its creator, released
// with Release; one thread at a time.
#pragma once

#include <string>

#include "AVBased/deviceprofile.h"

namespace garnatel {

class CDeviceProfile final : public AVBased::IDeviceProfile {
public:
    bool FitProfile(const AVBased::TaskMediaInfo* source, AVBased::IProfile* profile) override;
    const char* GetAudioBitrates(const char* codec, unsigned int sampleRate, int channels,
                                 const char* bitrates) override;
    bool TakesSubtitle(AVBased::IProfile* profile, const char* codec) override;
    void Release() override;

private:
    std::string lastBitrates_;  // the text GetAudioBitrates lends out
};

// The items of bitrates (comma-separated) that encoder accepts, in their
// order: positive numbers by the bit-rate table, every other item (the value
// codes, words) unchanged. channels of 0 or less, or INT_MAX (a count the
// caller could not name), count as stereo. Throws ProfileError ERR_NOT_FOUND
// when no encoder or no table entry exists for codec.
std::string allowedAudioBitrates(const char* codec, unsigned int sampleRate, int channels,
                                 const std::string& bitrates);

}  // namespace garnatel
