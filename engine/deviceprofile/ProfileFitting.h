// Fitting one output profile to one source: the profile's "original" (0) and
// automatic (-1) sizes, frame rates, bitrates, sample rates and channel
// counts become concrete values the profile's encoders accept, within the
// limits its choice lists give (the device's largest size, highest rates).
//
//  - size: "original" keeps the source's size; automatic scales the source
//    down to fit the largest size of the list, keeping its shape; one
//    missing side follows the source's shape. Sides are made even.
//  - frame rate: "original" keeps a plausible source rate; automatic takes
//    it too, capped at the highest rate of the list; an encoder with fixed
//    rates gets the nearest of them.
//  - video bitrate: "original" takes the source's; automatic estimates one
//    from size, rate and codec, capped by the list and by the source.
//    Quality codes (1 to 3) stay.
//  - sample rate, channels, audio bitrate: "original" keeps the source's and
//    automatic takes the list's default, each then moved to what the
//    encoder and the bit-rate table accept.
// Remux profiles (types 1 and 5) copy their streams and are left alone; a profile side
// whose stream the source lacks is left alone.
#pragma once

#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"

namespace garnatel {

// Throws presvik::ProfileError ERR_NOT_FOUND when the profile names a codec
// this FFmpeg build cannot encode.
void fitProfile(const AVBased::TaskMediaInfo& source, AVBased::IProfile& profile);

}  // namespace garnatel
