/*
 * Implements the getters and setters through which callers see and change a profile, piece by
 * piece. The parts hold no values of their own but work on a ProfileData through d_; a choice list
 * instead answers from its list_. Bodies run inside PRESVIK_BOUNDARY, so a failed check throws,
 * the thread's error object is filled and the failure value is returned. Success clears that error
 * object, in getters too, so a caller must look at an error before making the next call. Setters
 * check their arguments before they assign, which leaves the old value in place on failure.
 */
#include "ProfileParts.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "NumberText.h"
#include "ProfileError.h"

namespace presvik {
namespace {

using enginecommon::NumberText;
using enginecommon::ParseNumber;

// Returns its argument so that the check can sit inside an assignment: the throw comes before the
// string is touched. An empty text passes; null alone is refused.
const char* requireText(const char* text) {
    if (text == nullptr) {
        PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
    }
    return text;
}

// Sizes, rates and bitrates: a positive value, 0 (the source's) or -1
// (automatic).
int requireValueCode(int value, const char* what) {
    // With the automatic code at -1, the values -1, 0 and 1920 pass and -2 is refused.
    if (value < AVBased::PROFILE_VALUE_AUTO) {
        PRESVIK_FAIL(ERR_BAD_PARAM,
                     std::string("Bad param: ") + what + " " + std::to_string(value));
    }
    return value;
}

// Null means that the key is not set, while a null key is an error and throws. The pointer leads
// into the map's own string, so it shows later changes to that key and ends when the entry is
// removed.
const std::string* findOption(ProfileData* d, const char* key) {
    requireText(key);
    const auto it = d->options.find(key);
    return it == d->options.end() ? nullptr : &it->second;
}

// Takes the value as its own string, so a text that GetString returned can be passed in again
// without being overwritten while it is read.
void storeOption(ProfileData* d, const char* key, std::string value) {
    // The key is checked before the map is touched, because indexing would create an entry. An
    // empty key would also make the saved file unreadable, since readDocument refuses one.
    if (requireText(key)[0] == '\0') {
        PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: empty option key");
    }
    d->options[key] = std::move(value);
}

}  // namespace

// ---- Information -----------------------------------------------------------

bool CProfileInfo::SetName(const char* name) {
    // The comma operator runs the assignment first and then yields true, so the body returns
    // success unless requireText throws.
    return PRESVIK_BOUNDARY(false, [&] { return d_->name = requireText(name), true; });
}
const char* CProfileInfo::GetName() {
    // The failure value fixes the return type of the boundary, so a bare nullptr would deduce the
    // wrong one; hence the cast. The returned text belongs to the profile and holds until the name
    // is changed or the profile goes away.
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr), [&] { return d_->name.c_str(); });
}
bool CProfileInfo::SetID(int id) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->id = id, true; });
}
int CProfileInfo::GetID() {
    // 0 is also a possible ID, so the value alone does not show a failure; the thread's error
    // object does.
    return PRESVIK_BOUNDARY(0, [&] { return d_->id; });
}
const char* CProfileInfo::GetKindText() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr), [&] { return d_->kind.c_str(); });
}
bool CProfileInfo::SetComment(const char* comment) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->comment = requireText(comment), true; });
}
const char* CProfileInfo::GetComment() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr), [&] { return d_->comment.c_str(); });
}
bool CProfileInfo::SetBaseID(int id) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->baseId = id, true; });
}
int CProfileInfo::GetBaseID() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->baseId; });
}

// ---- Audio -----------------------------------------------------------------

bool CProfileAudio::SetCodec(const char* codec) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->audioCodec = requireText(codec), true; });
}
const char* CProfileAudio::GetCodec() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr),
                            [&] { return d_->audioCodec.c_str(); });
}
// In bits per second, while the video bitrate is in kilobits: 128 kbit/s of audio is 128000 here,
// but 128 in CProfileVideo::SetBitrate.
bool CProfileAudio::SetBitrate(int bitsPerSecond) {
    return PRESVIK_BOUNDARY(false, [&] {
        return d_->audioBitrate = requireValueCode(bitsPerSecond, "audio bitrate"), true;
    });
}
int CProfileAudio::GetBitrate() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->audioBitrate; });
}
bool CProfileAudio::SetSampleRate(int hertz) {
    return PRESVIK_BOUNDARY(
        false, [&] { return d_->sampleRate = requireValueCode(hertz, "sample rate"), true; });
}
int CProfileAudio::GetSampleRate() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->sampleRate; });
}
bool CProfileAudio::SetChannels(int channels) {
    return PRESVIK_BOUNDARY(
        false, [&] { return d_->channels = requireValueCode(channels, "channels"), true; });
}
int CProfileAudio::GetChannels() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->channels; });
}

// ---- Video -----------------------------------------------------------------

bool CProfileVideo::SetCodec(const char* codec) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->videoCodec = requireText(codec), true; });
}
const char* CProfileVideo::GetCodec() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr),
                            [&] { return d_->videoCodec.c_str(); });
}
bool CProfileVideo::SetFourCC(const char* fourcc) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->fourcc = requireText(fourcc), true; });
}
const char* CProfileVideo::GetFourCC() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr), [&] { return d_->fourcc.c_str(); });
}
bool CProfileVideo::SetWidth(int width) {
    return PRESVIK_BOUNDARY(false,
                            [&] { return d_->width = requireValueCode(width, "width"), true; });
}
int CProfileVideo::GetWidth() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->width; });
}
bool CProfileVideo::SetHeight(int height) {
    return PRESVIK_BOUNDARY(false,
                            [&] { return d_->height = requireValueCode(height, "height"), true; });
}
int CProfileVideo::GetHeight() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->height; });
}
bool CProfileVideo::SetFrameRate(double framesPerSecond) {
    return PRESVIK_BOUNDARY(false, [&] {
        // -1 and 0 have exact double values, so comparing with == is reliable here.
        const bool code = framesPerSecond == AVBased::PROFILE_VALUE_AUTO ||
                          framesPerSecond == AVBased::PROFILE_VALUE_ORIGINAL;
        // NaN compares false with everything and would pass the test for negative values, so
        // finiteness is tested separately. 29.97 is accepted and -1 passes as a code, but -0.5 is
        // refused.
        if (!std::isfinite(framesPerSecond) || (!code && framesPerSecond < 0)) {
            PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: frame rate " + NumberText(framesPerSecond));
        }
        d_->frameRate = framesPerSecond;
        return true;
    });
}
double CProfileVideo::GetFrameRate() {
    return PRESVIK_BOUNDARY(0.0, [&] { return d_->frameRate; });
}
// Kilobits per second, the unit the file reader's upper limit is also given in.
bool CProfileVideo::SetBitrate(int kbitsPerSecond) {
    return PRESVIK_BOUNDARY(false, [&] {
        return d_->videoBitrate = requireValueCode(kbitsPerSecond, "video bitrate"), true;
    });
}
int CProfileVideo::GetBitrate() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->videoBitrate; });
}

// ---- Options ---------------------------------------------------------------

bool CProfileOptions::SetString(const char* key, const char* value) {
    return PRESVIK_BOUNDARY(false, [&] {
        // The value is checked before storeOption runs, so a null value adds no entry for the key.
        storeOption(d_, key, requireText(value));
        return true;
    });
}
bool CProfileOptions::SetInt(const char* key, int value) {
    return PRESVIK_BOUNDARY(false, [&] {
        // Options are kept as text whatever setter was used: 25 is stored as "25", which GetString
        // returns as it is and GetInt parses back.
        storeOption(d_, key, std::to_string(value));
        return true;
    });
}
bool CProfileOptions::SetDouble(const char* key, double value) {
    return PRESVIK_BOUNDARY(false, [&] {
        // Refused on the way in, because GetDouble answers 0 for a stored value that is not finite
        // and the caller would not learn why.
        if (!std::isfinite(value)) {
            PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: option value " + NumberText(value));
        }
        storeOption(d_, key, NumberText(value));
        return true;
    });
}
const char* CProfileOptions::GetString(const char* key) {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr), [&] {
        const std::string* value = findOption(d_, key);
        // A key that is not set gives "", and null is left for failures such as a null key. A key
        // set to an empty text cannot be told from a missing one here.
        return value ? value->c_str() : "";
    });
}
int CProfileOptions::GetInt(const char* key) {
    return PRESVIK_BOUNDARY(0, [&] {
        const std::string* value = findOption(d_, key);
        int number = 0;
        // The test for a missing key comes first, since *value needs an entry. A missing key, text
        // that is no number and a stored "0" all give 0 and count as success; a null key alone is
        // reported as an error.
        return value && ParseNumber(*value, &number) ? number : 0;
    });
}
double CProfileOptions::GetDouble(const char* key) {
    return PRESVIK_BOUNDARY(0.0, [&] {
        const std::string* value = findOption(d_, key);
        double number = 0;
        // Checked again on the way out because text from SetString or from a loaded file has not
        // been through the test in SetDouble.
        return value && ParseNumber(*value, &number) && std::isfinite(number) ? number : 0.0;
    });
}

// ---- Format ----------------------------------------------------------------

const char* CProfileFormat::GetExtension() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr),
                            [&] { return d_->extension.c_str(); });
}
int CProfileFormat::GetStreamKind() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->streamKind; });
}
bool CProfileFormat::SetStreamKind(int kind) {
    return PRESVIK_BOUNDARY(false, [&] {
        // A range test, so it relies on the stream kind constants being consecutive from the
        // audio-video kind to the subtitle-only kind. A kind added outside that span would be
        // refused.
        if (kind < AVBased::PROFILE_STREAMS_AUDIO_VIDEO ||
            kind > AVBased::PROFILE_STREAMS_SUBTITLE_ONLY) {
            PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: stream kind " + std::to_string(kind));
        }
        d_->streamKind = kind;
        return true;
    });
}
int CProfileFormat::GetProfileType() {
    return PRESVIK_BOUNDARY(0, [&] { return d_->profileType; });
}
bool CProfileFormat::SetProfileType(int type) {
    return PRESVIK_BOUNDARY(false, [&] {
        // Accepted types are listed one by one, so a new profile type needs its own case here
        // before it can be set.
        switch (type) {
            case AVBased::PROFILE_TYPE_NORMAL:
            case AVBased::PROFILE_TYPE_REMUX:
            case AVBased::PROFILE_TYPE_VFW:
            case AVBased::PROFILE_TYPE_MULTI_TRACK:
            case AVBased::PROFILE_TYPE_NO_EDIT:
            case AVBased::PROFILE_TYPE_3D:
                d_->profileType = type;
                return true;
            default:
                // The macro throws, so no path leaves the body without a return value.
                PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: profile type " + std::to_string(type));
        }
    });
}
bool CProfileFormat::SetExporter(const char* name) {
    return PRESVIK_BOUNDARY(false, [&] { return d_->exporter = requireText(name), true; });
}
const char* CProfileFormat::GetExporter() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr),
                            [&] { return d_->exporter.c_str(); });
}

// ---- Choice lists ------------------------------------------------------------

void CProfileChoices::Release() {
    // An object that is not marked as owned belongs to someone else and is left alone, which makes
    // the call harmless for it. For an owned one the pointer, and any text from GetValues, ends
    // with this call; no member may be touched after the delete.
    if (owned_) {
        delete this;
    }
}
const char* CProfileChoices::GetValues() {
    return PRESVIK_BOUNDARY(static_cast<const char*>(nullptr),
                            [&] { return list_.values.c_str(); });
}
int CProfileChoices::GetDefaultIndex() {
    // -1 is both the failure value and what a loaded list without a Default holds, so the error
    // object has to tell them apart.
    return PRESVIK_BOUNDARY(-1, [&] { return list_.defaultIndex; });
}

// ---- Multi-track outputs -----------------------------------------------------

bool CMultiTrackProfile::AddStream(int position, const AVBased::StreamInfo* stream,
                                   int streamType) {
    return PRESVIK_BOUNDARY(false, [&] {
        if (stream == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        if (streamType < AVBased::STREAM_TYPE_VIDEO || streamType > AVBased::STREAM_TYPE_SUBTITLE) {
            PRESVIK_FAIL(ERR_BAD_PARAM, "Bad param: stream type " + std::to_string(streamType));
        }
        const int count = static_cast<int>(d_->tracks.size());
        // With two tracks, 0 and 1 insert before an existing track, while 2 and -1 both append.
        // Anything else is refused before the list changes.
        if (position < -1 || position > count) {
            PRESVIK_FAIL(ERR_BAD_INDEX, "Bad index");
        }
        // Copied before the insertion because stream may point at a track of this same list, which
        // inserting can move. The type is set on the copy, so the caller's record stays as it was.
        AVBased::StreamInfo copy(*stream);
        copy.type = streamType;
        const auto at = position == -1 ? d_->tracks.end() : d_->tracks.begin() + position;
        // Inserting may move the stored records, so pointers obtained from GetStream earlier must
        // be fetched again.
        d_->tracks.insert(at, std::move(copy));
        return true;
    });
}
bool CMultiTrackProfile::SetSourceMovie(const AVBased::MovieInfo* movie) {
    return PRESVIK_BOUNDARY(false, [&] {
        if (movie == nullptr) {
            PRESVIK_FAIL(ERR_BAD_POINTER, "Bad pointer");
        }
        // The profile keeps a copy that replaces an earlier source movie; the caller's record is
        // not kept by pointer.
        d_->sourceMovie.emplace(*movie);
        return true;
    });
}
int CMultiTrackProfile::GetStreamCount() {
    return PRESVIK_BOUNDARY(0, [&] { return static_cast<int>(d_->tracks.size()); });
}
const AVBased::StreamInfo* CMultiTrackProfile::GetStream(int index) {
    return PRESVIK_BOUNDARY(static_cast<const AVBased::StreamInfo*>(nullptr), [&] {
        // The size is cast to int so that both tests are signed; compared as unsigned, a negative
        // index would turn into a huge one. In an empty list no index is valid.
        if (index < 0 || index >= static_cast<int>(d_->tracks.size())) {
            PRESVIK_FAIL(ERR_BAD_INDEX, "Bad index");
        }
        // Points at the stored record, not a copy, so it holds only until the track list changes
        // or the profile goes away.
        return &d_->tracks[index];
    });
}
const AVBased::MovieInfo* CMultiTrackProfile::GetSourceMovie() {
    // Null with a cleared error object means that no source movie is set, which is no failure.
    return PRESVIK_BOUNDARY(static_cast<const AVBased::MovieInfo*>(nullptr),
                            [&] { return d_->sourceMovie ? &*d_->sourceMovie : nullptr; });
}

}  // namespace presvik
