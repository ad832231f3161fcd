// What one conversion task does: the engine-internal description a Pipeline
// runs. Plain data; filled by the converter from a task's source, profile and
// time range. Times are seconds, bit rates bit/s.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AVBased/avproc.h"
#include "ChainPart.h"
#include "GpuChoice.h"
#include "OutputFiles.h"

namespace kovrane {

// Which input stream feeds an output stream.
struct StreamChoice {
    enum class By { Best, Index, ContainerId, LibraryId, None };
    By by = By::Best;
    // Index: position in the input (AVStream::index). ContainerId: the
    // container's own id (AVStream::id: MPEG-TS PID, DVD/Matroska track id).
    // LibraryId: the id the media libraries give the stream in their stream
    // records and source locators (the AV manager's rule: the container's id
    // where the file has ids of its own, else the index); for sound, an id
    // no stream has may name a set of tracks (SoundTracks.h).
    int value = -1;

    static StreamChoice best() { return {}; }
    static StreamChoice index(int i) { return {By::Index, i}; }
    static StreamChoice containerId(int id) { return {By::ContainerId, id}; }
    static StreamChoice libraryId(int id) { return {By::LibraryId, id}; }
    // No stream of the kind, whatever the source holds.
    static StreamChoice none() { return {By::None, -1}; }
};

enum class StreamMode { Off, Copy, Encode };

// A watermark drawn over the pictures (engine/composite's layers).
struct Watermark {
    std::string url;   // picture or video file, or AVBased::HTML_TEXT_LAYER_URL
    std::string html;  // the font tag of a text watermark
    AVBased::OverlayItemInfo placement;
};

// The watermarks of a picture stream, drawn after the picture edits
// (crop, effects) and before the chain that follows them (burned-in
// subtitles), in pixels of the edited picture.
struct Watermarks {
    std::vector<Watermark> layers;
    // Seconds of the clock the watermarks' time windows count in (their
    // item's source) at the pictures' time zero.
    double clockStart = 0;
    // A libavfilter chain applied after the watermarks, "" for none.
    std::string after;

    bool empty() const { return layers.empty(); }
};

// FFmpeg option name/value pairs handed to an encoder ("preset", "profile", ...).
using CodecOptions = std::vector<std::pair<std::string, std::string>>;

struct VideoSettings {
    std::string encoder = "libx264";  // FFmpeg encoder name
    int64_t bitRate = 0;              // 0: use quality (or the encoder's default)
    double quality = -1;              // CRF for x264/x265/vpx, else qscale; <0 unset
    int width = 0;                    // 0: the source's (after crop)
    int height = 0;
    // With both sides given: fit inside width x height and pad the rest
    // black; otherwise the picture fills the frame (square pixels).
    bool keepAspectPad = false;
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    int frameRateNum = 0;  // 0: keep the source's timing
    int frameRateDen = 1;
    std::string pixelFormat;  // "": best of the encoder's list for the source
    int gopSize = 0;          // 0: encoder default
    CodecOptions options;
    // libavfilter chain applied to the cropped picture before it is scaled
    // into the output frame (edits of the picture itself).
    std::string preFilters;
    // Drawn after preFilters, before the picture is scaled.
    Watermarks watermarks;
    std::string extraFilters;  // libavfilter chain appended after scaling
    // A GPU encoder tried before `encoder` ("" none) and the device its
    // pictures are uploaded to (None: it takes them in memory); `encoder`
    // encodes when it does not open.
    std::string gpuEncoder;
    enginecommon::GpuDevice gpuEncoderDevice = enginecommon::GpuDevice::None;
};

struct AudioSettings {
    std::string encoder = "aac";
    int64_t bitRate = 128000;
    int sampleRate = 0;         // 0: the source's, if the encoder takes it
    int channels = 0;           // 0: the source's
    std::string channelLayout;  // e.g. "stereo", "5.1"; overrides channels
    double volume = 1.0;
    // A chain that depends on the length in seconds of the sound converted
    // (fades that end with it), asked for once the length is known (0 when
    // the source does not tell); empty: none.
    std::function<std::string(double)> lengthFilters;
    CodecOptions options;
    std::string extraFilters;
};

struct SubtitleSettings {
    // Encode mode: the subtitle encoder ("mov_text", "srt", "ass"); "": the
    // container's own text format (SubtitleRoute.h), and a stream the
    // container can take neither as it is nor so fails the task.
    std::string encoder;
    // Encode mode: a stream the container can hold as it is is copied instead.
    bool copyWhenHeld = false;
};

enum class TrackKind { Video, Audio, Subtitle };

// One more output stream of a multi-track output, with its own source stream
// and settings (only those of its kind are read).
struct ExtraTrack {
    TrackKind kind = TrackKind::Audio;
    StreamChoice stream;
    StreamMode mode = StreamMode::Encode;
    VideoSettings video;
    AudioSettings audio;
    SubtitleSettings subtitle;
};

// One stretch of a merged output (an edit timeline's item): a range of one
// source with its own edits, placed after the stretches before it.
struct Segment {
    std::string inputPath;
    int inputTitle = 0;                 // as ConvertJob::inputTitle
    enginebluray::ClipList inputClips;  // as ConvertJob::inputClips
    StreamChoice videoStream;
    StreamChoice audioStream;
    std::vector<StreamChoice> audioJoined;  // as ConvertJob::audioJoined
    double startTime = 0;                   // seconds of the source
    double length = -1;                     // seconds; < 0: to the end of the source
    // The stretch's picture edits, applied to its source pictures before
    // they are placed into the output frame ("" none).
    std::string videoFilters;
    // Drawn after videoFilters.
    Watermarks watermarks;
    // The stretch's sound edits ("" none), then the chain that depends on
    // the stretch's length (its fades).
    std::string audioFilters;
    std::function<std::string(double)> audioLengthFilters;
    // Sound from this file instead of the source's ("" keeps the source's);
    // repeated over the stretch when looped, else followed by silence.
    std::string audioPath;
    bool audioLoop = false;
    // Consecutive stretches with the same group are one edited whole (a
    // title made of several clips): their edits see one time line from the
    // group's start, and the length filters get the group's length.
    int group = -1;  // -1: a group of its own
};

struct ConvertJob {
    std::string inputPath;
    // > 0: inputPath is a DVD (folder, IFO or image) and this title of it
    // (the disc's title number) is the source.
    int inputTitle = 0;
    // Non-empty: the source is these Blu-ray clips played one after another
    // as one (engine/bluray's ClipChain.h); inputPath is the first clip's.
    enginebluray::ClipList inputClips;
    // The final output path. Written under a temporary name beside it first.
    std::string outputPath;
    // "": guessed from outputPath's extension.
    std::string containerFormat;
    // The files at the output's names when the task began that the finished
    // output may replace (the user's Overwrite rule, filesInPlace), each
    // only while it is still that file. Any other file at an output's name
    // stays, and the output takes the next free name.
    ReplaceableFiles replaceable;

    StreamChoice videoStream;
    StreamMode videoMode = StreamMode::Encode;
    VideoSettings video;

    StreamChoice audioStream;
    // Further source streams made one sound track with audioStream
    // (SoundMixer.h); a sound track of several streams is always encoded.
    std::vector<StreamChoice> audioJoined;
    StreamMode audioMode = StreamMode::Encode;
    AudioSettings audio;

    StreamChoice subtitleStream;
    StreamMode subtitleMode = StreamMode::Off;
    SubtitleSettings subtitle;

    // A bitmap subtitle stream (DVD subpictures, Blu-ray PGS) drawn into the
    // pictures of the re-encoded video; none draws nothing. A text stream
    // chosen here is left out, with a log line.
    StreamChoice burnSubtitleStream = StreamChoice::none();
    // Draw only what the disc marks as forced.
    bool burnForcedOnly = false;

    // Further output streams; each goes after the streams of its kind above,
    // in this order. A source stream may feed one output stream only.
    std::vector<ExtraTrack> extraTracks;

    // A copy that carries every stream of a kind: each stream of that kind
    // the choices above leave out goes out as well, after the others of its
    // kind, in the source's order; pictures and sound copied, subtitles with
    // the settings of `subtitle`. A cover picture is no picture stream here.
    bool everyVideo = false;
    bool everyAudio = false;
    bool everySubtitle = false;

    // Not empty: the output is these stretches one after another, each
    // converted with the video and audio settings above (the modes say which
    // of the two go out; the picture takes the size of the settings, else of
    // the first stretch). inputPath then only names the task in log lines;
    // the stream choices, range and further tracks above are not used.
    std::vector<Segment> segments;

    // Range of the source to convert; length < 0 means to the end.
    double startTime = 0;
    double length = -1;

    // > 0: outputs "<name>_Part<n>.<ext>" each at most this many bytes.
    int64_t maxBytesPerFile = 0;

    // Cores this task may keep busy; 0 means all. Decoders and encoders get
    // their thread counts from it.
    int threadBudget = 0;

    // The device picture streams are decoded on first (None: software).
    enginecommon::GpuDevice gpuDecoding = enginecommon::GpuDevice::None;

    // A stream the source lacks is an error (true) or is left out (false) when
    // chosen by Best.
    bool requireVideo = false;
    bool requireAudio = false;
};

}  // namespace kovrane
