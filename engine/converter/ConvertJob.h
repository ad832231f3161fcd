// What one conversion task does: the engine-internal description a Pipeline
// runs. Plain data; filled by the converter from a task's source, profile and
// time range. Times are seconds, bit rates bit/s.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kovrane {

// Which input stream feeds an output stream.
struct StreamChoice {
    enum class By { Best, Index, ContainerId, LibraryId };
    By by = By::Best;
    // Index: position in the input (AVStream::index). ContainerId: the
    // container's own id (AVStream::id: MPEG-TS PID, DVD/Matroska track id).
    // LibraryId: the id the media libraries give the stream in their stream
    // records and source locators (the AV manager's rule: the container's id
    // where the file has ids of its own, else the index).
    int value = -1;

    static StreamChoice best() { return {}; }
    static StreamChoice index(int i) { return {By::Index, i}; }
    static StreamChoice containerId(int id) { return {By::ContainerId, id}; }
    static StreamChoice libraryId(int id) { return {By::LibraryId, id}; }
};

enum class StreamMode { Off, Copy, Encode };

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
    std::string extraFilters;  // libavfilter chain appended after scaling
};

struct AudioSettings {
    std::string encoder = "aac";
    int64_t bitRate = 128000;
    int sampleRate = 0;         // 0: the source's, if the encoder takes it
    int channels = 0;           // 0: the source's
    std::string channelLayout;  // e.g. "stereo", "5.1"; overrides channels
    double volume = 1.0;
    // Fades at the start and the end of the converted range; the fade-out
    // needs a range of known length.
    double fadeInSeconds = 0;
    double fadeOutSeconds = 0;
    CodecOptions options;
    std::string extraFilters;
};

struct SubtitleSettings {
    std::string encoder;  // Encode mode: text subtitle encoder ("mov_text", "srt", "ass")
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

struct ConvertJob {
    std::string inputPath;
    // The final output path. Written under a temporary name beside it first.
    std::string outputPath;
    // "": guessed from outputPath's extension.
    std::string containerFormat;
    // Replace an existing file at outputPath when the task succeeds.
    bool replaceExisting = true;

    StreamChoice videoStream;
    StreamMode videoMode = StreamMode::Encode;
    VideoSettings video;

    StreamChoice audioStream;
    StreamMode audioMode = StreamMode::Encode;
    AudioSettings audio;

    StreamChoice subtitleStream;
    StreamMode subtitleMode = StreamMode::Off;
    SubtitleSettings subtitle;

    // Further output streams; each goes after the streams of its kind above,
    // in this order. A source stream may feed one output stream only.
    std::vector<ExtraTrack> extraTracks;

    // Range of the source to convert; length < 0 means to the end.
    double startTime = 0;
    double length = -1;

    // > 0: outputs "<name>_Part<n>.<ext>" each at most this many bytes.
    int64_t maxBytesPerFile = 0;

    // Cores this task may keep busy; 0 means all. Decoders and encoders get
    // their thread counts from it.
    int threadBudget = 0;

    // A stream the source lacks is an error (true) or is left out (false) when
    // chosen by Best.
    bool requireVideo = false;
    bool requireAudio = false;
};

}  // namespace kovrane
