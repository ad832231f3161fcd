// What a media file owes of each of its streams, and of its whole, and on
// what grounds: the one account of lengths that the checks of a source (a
// source cut short, pictures that stop short) and the check of an output
// both read. A stream owes a length only where the file states one of its
// own: a Matroska track's DURATION tag, an MP4 track's or an MP3's header,
// an AVI stream header's frame count (of a file cut short, whose index is
// gone), a WAV data chunk's size, a DVD title's information files (its
// pictures), a Blu-ray play list. A duration libavformat fills into a
// stream from the file's (every stream that lacks one gets the file's) or
// that ASF copies into every stream is the file's, not the stream's; so is
// a Matroska file's segment length. A whole AVI source's index holds what it
// plays, so its stream headers (which also count the empty chunks that hold
// a late stream's place, which libavformat plays without) owe nothing
// beyond the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kovrane {

enum class LengthGrounds {
    None,              // the file states nothing of its own
    StreamHeader,      // the container's header of the stream (MP4 track, MP3 frames)
    FrameCount,        // an AVI stream header's frame count
    TrackTag,          // a Matroska track's DURATION tag
    DataSize,          // a WAV data chunk's size
    FileHeader,        // the file's length in its header (Matroska segment, MP4 movie)
    FileProperties,    // an ASF file's properties: its play duration less the preroll
    TitleInformation,  // a DVD title's information files
    PlayList,          // a Blu-ray play list's in and out times
    Timestamps,        // measured from the first and last timestamps of the data
};

// The grounds in words, to follow "declared by": "its Matroska track's
// DURATION tag".
std::string groundsText(LengthGrounds grounds);

// Where a stream (or the file) begins and ends, in seconds from the file's
// first timestamp, and how finely its grounds state it: exact grounds count
// what the data hold (a WAV's data size, an AVI's frame count, an MP3's or
// an MP4 track's header, a DVD title's pictures, the data's timestamps);
// rounded ones give a time in steps of their own (a Matroska tag or segment
// in its timestamp scale, an MP4 movie header in its time scale, an ASF
// file's properties in milliseconds, a Blu-ray play list in 45 kHz ticks).
struct DeclaredLength {
    double start = 0;
    double end = 0;  // where its declaration ends it; 0: it declares none
    LengthGrounds grounds = LengthGrounds::None;
    double step = 0;  // seconds the figure is rounded to; 0: exact
    bool declared() const { return end > 0; }
};

// The durations a demuxer read from the file's header, taken right after
// avformat_open_input: what avformat_find_stream_info adds later are
// estimates (from the bit rate, the last timestamps) and fill-ins.
struct HeaderDurations {
    std::vector<int64_t> streams;   // in each stream's time base; AV_NOPTS_VALUE none
    int64_t file = AV_NOPTS_VALUE;  // AV_TIME_BASE units
    static HeaderDurations of(const AVFormatContext* ctx);
};

class StreamLengths {
public:
    StreamLengths() = default;
    // A file read by libavformat from path (ctx after
    // avformat_find_stream_info where its format needs it; header as
    // HeaderDurations::of took it before). Reads the headers libavformat
    // sets aside from the file itself (HeaderLength.h). output: a file this
    // program wrote, whose AVI stream headers count what it wrote (they are
    // the length players show), whole as it is.
    static StreamLengths ofFile(const AVFormatContext* ctx, const std::string& path,
                                const HeaderDurations& header, bool output = false);
    // A DVD title of titleLength seconds by its information files: its
    // pictures and the whole owe that much.
    static StreamLengths ofTitle(const AVFormatContext* ctx, double titleLength);
    // A chain of Blu-ray clips whose streams ctx describes with the chain's
    // length: the play list's when declared, else measured from the clips.
    static StreamLengths ofPlayList(const AVFormatContext* ctx, bool declared);

    // The stream's own length; none for a stream the file made later.
    const DeclaredLength& stream(int index) const;
    // The file's own length: where its longest stream ends.
    const DeclaredLength& file() const { return file_; }
    // Where the listed streams end by their own lengths (the latest), else
    // the file's end; 0 when neither is stated.
    double longest(const std::vector<int>& indexes) const;
    // The file's length as libavformat reckons it, owed or not (a whole
    // AVI's stream headers, a guess from the file's size and bit rate where
    // the file states none, as raw elementary streams do): good for
    // progress and for a stretch's length, never a measure of what is
    // missing. guessed(): only from the bit rate.
    double estimate() const { return estimate_; }
    bool guessed() const { return guessed_; }

private:
    void setStarts(const AVFormatContext* ctx);

    std::vector<DeclaredLength> streams_;
    DeclaredLength file_;
    double estimate_ = 0;
    bool guessed_ = false;
};

// Seconds of one frame of st as its parameters give it: a sound frame's
// samples over the sample rate (a sample of raw samples), a picture at the
// stream's average rate; 0 when they do not tell.
double frameSeconds(const AVStream* st);

// How far short of the end owed the data may stop and still be whole, on
// the grounds that declare it: exact grounds to within a frame (frameSeconds:
// a picture's display time, the longest frame of the streams judged),
// rounded ones to within a frame and their rounding step; and never by a
// fifth of the stretch owed from `from` (seconds, as owed.end) or more.
double endAllowance(const DeclaredLength& owed, double frameSeconds, double from);

// How far an output's lengths read back may stray from what was read of its
// source: a fixed half second for the rounding of containers and encoders
// (a last frame padded out, a length rounded) and a frame's duration.
double outputTolerance(double frameSeconds);

}  // namespace kovrane
