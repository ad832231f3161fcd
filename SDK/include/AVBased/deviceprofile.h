// The device profile of libGarnatel.so: fits an output profile to a
// particular source (makes automatic sizes, rates and bitrates concrete) and
// filters the audio bitrates a device accepts.
//
// Made by CreateDeviceProfile, owned by the caller and released with
// Release. Used by one thread at a time. Failures follow the convention of
// avbase_types.h.
#pragma once

#include "TarvoRuntime.h"

namespace AVBased {

class IProfile;

// A source as the device profile sees it. The texts are lent for the call.
struct TaskMediaInfo {
    // Null without a video stream; "NONE" when the stream has no codec name.
    const char* vcodec = nullptr;
    const char* acodec = nullptr;  // null without an audio stream
    int width = 0;                 // pixels
    int height = 0;
    double fps = 0.0;
    int vbitrate = 0;  // bits per second
    int abitrate = 0;  // bits per second
    int sampleRate = 0;
    int channels = 0;
};

class IDeviceProfile {
public:
    // Replaces profile's automatic values by concrete ones for source.
    virtual bool FitProfile(const TaskMediaInfo* source, IProfile* profile) = 0;
    // The subset of bitrates (comma-separated bits per second) that the codec
    // accepts at that sample rate and channel count, comma-separated; owned by
    // the device profile and valid until its next call. Null on failure.
    virtual const char* GetAudioBitrates(const char* codec, unsigned int sampleRate, int channels,
                                         const char* bitrates) = 0;
    // Whether the output of profile can carry a subtitle stream of codec (the
    // codec name of the stream's record), as it is or converted into a text
    // format its container holds, as the converter carries it. False for a
    // profile without pictures and for an unknown codec; a profile keeping
    // the source's format (extension ".*") carries its source's subtitles.
    virtual bool TakesSubtitle(IProfile* profile, const char* codec) = 0;
    virtual void Release() = 0;
};

}  // namespace AVBased

// Null on failure.
TARVO_EXPORT AVBased::IDeviceProfile* CreateDeviceProfile();
