// Output profiles of libpresvik.so: the format, audio, video and option
// settings of one output kind, the choice lists shown for them, and the
// profile file format.
//
// A profile is made by CreateProfile (or Clone), owned by the caller and
// released with Release. Its sub-objects (format, audio, video, options,
// information, choice lists) are borrowed: valid while the profile lives and
// never released, except the choice list of GetChoicesByKey. A value set is
// what the getter returns and what Save writes. A profile is used by one
// thread at a time. Texts are 8-bit (UTF-8); paths are in the local 8-bit
// encoding. Failures follow the convention of avbase_types.h.
#pragma once

#include <cstdint>

#include "TarvoRuntime.h"

namespace AVBased {

struct MovieInfo;
struct StreamInfo;

// GetInterface name of IMultiTrackProfile.
constexpr const char* PROFILE_INTERFACE_MULTI_TRACK = "mprofileinterface";

// Exporter names of IProfileFormat::SetExporter.
constexpr const char* PROFILE_EXPORTER_WMV = "WMVExporter";
constexpr const char* PROFILE_EXPORTER_QT = "QTExporter";
constexpr const char* PROFILE_EXPORTER_FF = "FFExporter";

// Option keys of IProfileOptions.
constexpr const char* PROFILE_OPTION_VFW_STATE = "vfw_state";
constexpr const char* PROFILE_OPTION_3D_DEPTH = "render_3d_depth";    // 20..100
constexpr const char* PROFILE_OPTION_3D_SWITCH = "render_3d_swtich";  // 1: left/right swapped
constexpr const char* PROFILE_OPTION_3D_MODE = "render_3d_mode";      // 0 none, 1..4
constexpr const char* PROFILE_OPTION_3D_FULL = "render_3d_full";      // 0 half, 1 full
// Bits: 1 streams may be copied, 2 subtitle rule, 4 audio must be re-encoded,
// 8 "vc1" video must be re-encoded.
constexpr const char* PROFILE_OPTION_LOSSLESS = "lossless";
constexpr const char* PROFILE_OPTION_KEEP_ASPECT = "use_org_video_aspect";  // 1: fit, pad
constexpr const char* PROFILE_OPTION_PER_FILE_SIZE = "ExportPerFileSize";   // bytes per file
// What the device of a device profile plays: the H.264 and HEVC profile
// ("baseline", "main", "high"; "main", "main10") and level ("3.0", "4.1",
// "5.1") its videos are made with, and the highest video bit rate it takes
// (kbit/s), also the peak of a video made at a quality instead of a rate.
constexpr const char* PROFILE_OPTION_H264_PROFILE = "h264_profile";
constexpr const char* PROFILE_OPTION_H264_LEVEL = "h264_level";
constexpr const char* PROFILE_OPTION_HEVC_PROFILE = "hevc_profile";
constexpr const char* PROFILE_OPTION_HEVC_LEVEL = "hevc_level";
constexpr const char* PROFILE_OPTION_MAX_VIDEO_BITRATE = "max_video_bitrate";

// Value codes shared by sizes, frame rates and bitrates.
constexpr int PROFILE_VALUE_ORIGINAL = 0;  // keep the source's
constexpr int PROFILE_VALUE_AUTO = -1;     // chosen automatically

// The largest video values a profile may ask for: the settings editors take
// no more, and Load refuses a file that asks for more (or for a negative
// value other than PROFILE_VALUE_AUTO).
constexpr int PROFILE_MAX_VIDEO_DIMENSION = 5000;  // pixels
constexpr int PROFILE_MAX_VIDEO_BITRATE = 50000;   // kbit/s
constexpr double PROFILE_MAX_FRAME_RATE = 120.0;   // frames per second

enum ProfileStreamKind : int {
    PROFILE_STREAMS_AUDIO_VIDEO = 0,
    PROFILE_STREAMS_AUDIO_ONLY = 1,
    PROFILE_STREAMS_VIDEO_ONLY = 2,
    PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE = 3,
    PROFILE_STREAMS_SUBTITLE_ONLY = 4,
};

enum ProfileType : int {
    PROFILE_TYPE_NORMAL = 0,
    PROFILE_TYPE_REMUX = 1,        // streams copied, nothing re-encoded
    PROFILE_TYPE_VFW = 3,          // a Video-for-Windows codec
    PROFILE_TYPE_MULTI_TRACK = 4,  // several tracks per kind
    PROFILE_TYPE_NO_EDIT = 5,      // converted like remux, not editable
    PROFILE_TYPE_3D = 8,
};

class IProfileInfo {
public:
    virtual bool SetName(const char* name) = 0;
    virtual const char* GetName() = 0;
    virtual bool SetID(int id) = 0;
    virtual int GetID() = 0;
    // The profile's kind ("iPod", "Final Cut Pro", "QuickTime Movie Format", ...).
    virtual const char* GetKindText() = 0;
    virtual bool SetComment(const char* comment) = 0;
    virtual const char* GetComment() = 0;
    // The profile a custom or recent profile was made from.
    virtual bool SetBaseID(int id) = 0;
    virtual int GetBaseID() = 0;
};

class IProfileAudio {
public:
    virtual bool SetCodec(const char* codec) = 0;
    virtual const char* GetCodec() = 0;
    virtual bool SetBitrate(int bitsPerSecond) = 0;
    virtual int GetBitrate() = 0;
    virtual bool SetSampleRate(int hertz) = 0;
    virtual int GetSampleRate() = 0;
    virtual bool SetChannels(int channels) = 0;
    virtual int GetChannels() = 0;
};

class IProfileVideo {
public:
    virtual bool SetCodec(const char* codec) = 0;
    virtual const char* GetCodec() = 0;
    virtual bool SetFourCC(const char* fourcc) = 0;
    virtual const char* GetFourCC() = 0;
    // Pixels; PROFILE_VALUE_ORIGINAL or PROFILE_VALUE_AUTO.
    virtual bool SetWidth(int width) = 0;
    virtual int GetWidth() = 0;
    virtual bool SetHeight(int height) = 0;
    virtual int GetHeight() = 0;
    // Frames per second; PROFILE_VALUE_ORIGINAL or PROFILE_VALUE_AUTO.
    virtual bool SetFrameRate(double framesPerSecond) = 0;
    virtual double GetFrameRate() = 0;
    // kbit/s, PROFILE_VALUE_ORIGINAL, PROFILE_VALUE_AUTO, or 1, 2, 3 for
    // high, medium, low quality.
    virtual bool SetBitrate(int kbitsPerSecond) = 0;
    virtual int GetBitrate() = 0;
};

// Named options. A value set as one type reads back as text too.
class IProfileOptions {
public:
    virtual bool SetString(const char* key, const char* value) = 0;
    virtual bool SetInt(const char* key, int value) = 0;
    // The option's text, owned by the options object; "" when unset.
    virtual const char* GetString(const char* key) = 0;
    // 0 when unset or not a number.
    virtual int GetInt(const char* key) = 0;
    virtual bool SetDouble(const char* key, double value) = 0;
    // 0.0 when unset or not a number.
    virtual double GetDouble(const char* key) = 0;
};

class IProfileFormat {
public:
    // The output file extension with its dot; ".*" keeps the source's.
    virtual const char* GetExtension() = 0;
    virtual int GetStreamKind() = 0;  // ProfileStreamKind
    virtual bool SetStreamKind(int kind) = 0;
    virtual int GetProfileType() = 0;  // ProfileType
    virtual bool SetProfileType(int type) = 0;
    // The writer the converter uses (PROFILE_EXPORTER_*).
    virtual bool SetExporter(const char* name) = 0;
    virtual const char* GetExporter() = 0;
};

// A list of allowed values for one setting.
class IProfileChoices {
public:
    // Only for a list the caller owns (GetChoicesByKey).
    virtual void Release() = 0;
    // The values as comma-separated text.
    virtual const char* GetValues() = 0;
    // The position of the default value in GetValues, -1 when none.
    virtual int GetDefaultIndex() = 0;
};

// The output tracks of a multi-track profile (PROFILE_INTERFACE_MULTI_TRACK).
class IMultiTrackProfile {
public:
    // Adds a copy of stream as an output track of streamType before position
    // (-1 appends). A stream whose flags carry StreamInfo::STREAM_FLAG_COPY is
    // copied unchanged; the others are re-encoded with its codec, size, frame
    // rate, sample rate, channels and bitrate.
    virtual bool AddStream(int position, const StreamInfo* stream, int streamType) = 0;
    // The source movie the tracks' ids refer to; the profile keeps a copy.
    virtual bool SetSourceMovie(const MovieInfo* movie) = 0;
    virtual int GetStreamCount() = 0;
    // The profile's own copy; null for a bad index.
    virtual const StreamInfo* GetStream(int index) = 0;
    // Null when none was set.
    virtual const MovieInfo* GetSourceMovie() = 0;
};

class IProfile {
public:
    virtual void Release() = 0;
    // Reads a profile file; false when it cannot be read.
    virtual bool Load(const char* path) = 0;
    virtual bool Save(const char* path) = 0;
    // An independent copy, owned by the caller; null on failure.
    virtual IProfile* Clone() = 0;
    virtual IProfileAudio* GetAudio() = 0;
    // Null for a profile without video.
    virtual IProfileVideo* GetVideo() = 0;
    // Null until the profile has options (see CreateOptions).
    virtual IProfileOptions* GetOptions() = 0;
    virtual IProfileFormat* GetFormat() = 0;
    virtual IProfileInfo* GetInfo() = 0;
    // Gives the profile an options object (kind is 2); afterwards GetOptions
    // is not null.
    virtual bool CreateOptions(int kind) = 0;
    virtual IProfileChoices* GetAudioCodecChoices() = 0;
    virtual IProfileChoices* GetChannelChoices() = 0;
    virtual IProfileChoices* GetAudioBitrateChoices() = 0;
    virtual IProfileChoices* GetSampleRateChoices() = 0;
    virtual IProfileChoices* GetVideoCodecChoices() = 0;
    // "W*H" items, "original" and "auto".
    virtual IProfileChoices* GetSizeChoices() = 0;
    virtual IProfileChoices* GetVideoBitrateChoices() = 0;
    virtual IProfileChoices* GetFrameRateChoices() = 0;
    // A keyed list ("FourCC": parallel to the video codec list), owned by the
    // caller (Release); null when the profile has none.
    virtual IProfileChoices* GetChoicesByKey(const char* key) = 0;
    virtual IProfileChoices* Get3DModeChoices() = 0;
    virtual IProfileChoices* Get3DDepthChoices() = 0;
    // A further interface by name (PROFILE_INTERFACE_MULTI_TRACK), borrowed;
    // null when there is none.
    virtual void* GetInterface(const char* name) = 0;
    // The program sets mode 2 on every profile it hands to the converter.
    virtual bool SetMode(int mode) = 0;
    virtual int GetMode() = 0;
};

}  // namespace AVBased

// A new, empty profile owned by the caller (Release). Null on failure.
TARVO_EXPORT AVBased::IProfile* CreateProfile();
