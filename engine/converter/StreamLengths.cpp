/*
 * Builds a StreamLengths by one of three routes: a file's headers and tags, a title length given
 * by the caller, or the durations a clip chain carries. Each route first places the stream starts
 * on a line that begins at the file's first timestamp, then sets ends with their grounds and step,
 * and last the file's length and the estimate. An end of 0 means nothing is declared, and the
 * lookups and fallbacks rely on that. The free functions at the end turn frame durations and steps
 * into the tolerances used when comparing lengths.
 */
#include "StreamLengths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ClipChain.h"
#include "ClipInfoFile.h"
#include "CutShort.h"
#include "HeaderLength.h"
#include "StreamTime.h"
#include "TrackTags.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kovrane {

namespace {

// A fixed share of an output's lengths: timestamps rounded by containers, a
// last sound frame padded out by an encoder.
constexpr double kOutputSlack = 0.5;
// Lengths this close are one.
constexpr double kSameLength = 0.002;
// Times given in microseconds (a file's start) meet times in a stream's
// own ticks this close.
constexpr double kTick = 2e-6;
// The step of a length a header gives in milliseconds (an ASF file's
// preroll, an FLV's metadata) or in a time scale it does not tell.
constexpr double kMillisecond = 0.001;

double fileStart(const AVFormatContext* ctx) {
    return ctx->start_time == AV_NOPTS_VALUE ? 0.0
                                             : ctx->start_time / static_cast<double>(AV_TIME_BASE);
}

double fileLength(const AVFormatContext* ctx) {
    return ctx->duration > 0 && ctx->duration != AV_NOPTS_VALUE
               ? ctx->duration / static_cast<double>(AV_TIME_BASE)
               : 0.0;
}

// The name must match libavformat's whole demuxer name, comma-joined aliases included; "mp4" alone
// would not match the MP4 demuxer.
bool isFormat(const AVFormatContext* ctx, const char* name) {
    return ctx->iformat != nullptr && std::strcmp(ctx->iformat->name, name) == 0;
}

// Turns a start and a length into an end: start 0.5 and length 10 end at 10.5. A length of zero or
// less keeps the start but declares nothing, so callers can pass an unknown length as 0.
DeclaredLength lasting(double start, double length, LengthGrounds grounds, double step = 0) {
    return length > 0 ? DeclaredLength{start, start + length, grounds, step}
                      : DeclaredLength{start, 0.0, LengthGrounds::None, 0.0};
}

// The step a file header's length is given in: an MP4 or QuickTime movie
// header's time scale, else milliseconds.
double fileHeaderStep(const AVFormatContext* ctx, const std::string& path) {
    if (isFormat(ctx, "mov,mp4,m4a,3gp,3g2,mj2")) {
        const uint32_t scale = movieTimeScale(path);
        // A scale of 600 gives a step of about 0.00167 s; a scale of 0 falls back to a millisecond
        // and avoids the division.
        return scale > 0 ? 1.0 / scale : kMillisecond;
    }
    return kMillisecond;
}

}  // namespace

std::string groundsText(LengthGrounds grounds) {
    // There is no default label, so a compiler can warn when a new enumerator lacks its words.
    switch (grounds) {
        case LengthGrounds::StreamHeader:
            return "its header";
        case LengthGrounds::FrameCount:
            return "its AVI stream headers' frame counts";
        case LengthGrounds::TrackTag:
            return "its Matroska track's DURATION tag";
        case LengthGrounds::DataSize:
            return "its WAV data chunk's size";
        case LengthGrounds::FileHeader:
            return "its file header";
        case LengthGrounds::FileProperties:
            return "its ASF file properties";
        case LengthGrounds::TitleInformation:
            return "the DVD title's information files";
        case LengthGrounds::PlayList:
            return "the Blu-ray play list";
        case LengthGrounds::Timestamps:
            return "its timestamps";
        case LengthGrounds::None:
            break;
    }
    return "nothing";
}

HeaderDurations HeaderDurations::of(const AVFormatContext* ctx) {
    HeaderDurations header;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        header.streams.push_back(ctx->streams[i]->duration);
    }
    header.file = ctx->duration;
    return header;
}

// Sizes streams_ to the context's streams, so it has to run before any code that indexes them.
void StreamLengths::setStarts(const AVFormatContext* ctx) {
    const double offset = fileStart(ctx);
    streams_.assign(ctx->nb_streams, DeclaredLength{});
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->start_time != AV_NOPTS_VALUE) {
            // With a file start of 1.4 s, a stream that starts at 1.9 s gets 0.5. One that would
            // begin before the file's start is held at 0, and one without a start time keeps 0.
            streams_[i].start =
                std::max(0.0, secondsOrZero(st->start_time, st->time_base) - offset);
        }
    }
}

// Picks the source of lengths by demuxer name, since each format states them differently. Stream
// ends are set first, because the file's own length falls back on them when its header gives none.
StreamLengths StreamLengths::ofFile(const AVFormatContext* ctx, const std::string& path,
                                    const HeaderDurations& header, bool output) {
    StreamLengths lengths;
    lengths.setStarts(ctx);
    const bool byBitRate = ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    const double whole = fileLength(ctx);
    // Taken from the durations saved at opening, as ctx->duration may by now hold an estimate.
    const double headerWhole =
        header.file > 0 && header.file != AV_NOPTS_VALUE ? header.file / double(AV_TIME_BASE) : 0;
    std::vector<DeclaredLength>& streams = lengths.streams_;
    if (isFormat(ctx, "matroska,webm")) {
        // Only a tag of the track's own, as its writer means it; the
        // segment's length is the file's.
        const MatroskaWriter writer = matroskaWriter(path);
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const double end = taggedTrackEnd(ctx, ctx->streams[i], writer);
            if (end > 0) {
                // The tagged value is stored as an end already, so the stream's start is not added
                // as lasting() would do.
                streams[i].end = end;
                streams[i].grounds = LengthGrounds::TrackTag;
                streams[i].step = av_q2d(ctx->streams[i]->time_base);
            }
        }
        // Every track counts in the segment's timestamp scale.
        const double scale =
            ctx->nb_streams > 0 ? av_q2d(ctx->streams[0]->time_base) : kMillisecond;
        lengths.file_ = lasting(0, headerWhole, LengthGrounds::FileHeader, scale);
    } else if (isFormat(ctx, "asf")) {
        // Every stream gets the file's play duration: none owes it alone.
        lengths.file_ =
            lasting(0, headerLength(path, "asf"), LengthGrounds::FileProperties, kMillisecond);
    } else if (isFormat(ctx, "wav")) {
        // One stream, as long as the data chunk's size; the demuxer's own
        // figure is measured from the bytes present when the size is none.
        const double length = headerLength(path, "wav");
        // A file in which no stream was found still gets its own length below.
        if (!streams.empty()) {
            streams[0] = lasting(streams[0].start, length, LengthGrounds::DataSize);
        }
        lengths.file_ = lasting(0, length, LengthGrounds::DataSize);
    } else if (isFormat(ctx, "avi")) {
        // For a whole source the streams stay undeclared, and so does the file's length; only the
        // estimate carries a figure.
        if (output || riffCutShort(path)) {
            for (unsigned i = 0; i < ctx->nb_streams; ++i) {
                const AVStream* st = ctx->streams[i];
                if (st->nb_frames > 0) {
                    // The time base is that of one counted unit: 250 frames at 1/25 last 10 s.
                    streams[i] =
                        lasting(streams[i].start, secondsOrZero(st->nb_frames, st->time_base),
                                LengthGrounds::FrameCount);
                }
            }
        }
    } else {
        const double offset = fileStart(ctx);
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* st = ctx->streams[i];
            // Streams that appeared after the header was read have no entry and count as stating
            // nothing.
            const int64_t stated = i < header.streams.size() ? header.streams[i] : AV_NOPTS_VALUE;
            if (stated > 0 && stated != AV_NOPTS_VALUE) {
                streams[i] = lasting(streams[i].start, secondsOrZero(stated, st->time_base),
                                     LengthGrounds::StreamHeader);
                // A stated length wins, so the measured duration is not looked at.
                continue;
            }
            // Measured from the data's timestamps, unless it is the file's
            // own length filled into a stream that measured none.
            const double start = secondsOrZero(st->start_time, st->time_base) - offset;
            const double length = st->duration > 0 ? secondsOrZero(st->duration, st->time_base) : 0;
            // libavformat gives a stream without timings the file's start and duration. In a 60 s
            // file, a stream with start 0 and length 60.001 counts as filled, while one of 59.5 s
            // keeps its own length.
            const bool filled =
                std::fabs(start) < kSameLength && std::fabs(length - whole) < kSameLength;
            // A length derived from the bit rate is a guess, so it declares nothing.
            if (!byBitRate && !filled) {
                streams[i] = lasting(streams[i].start, length, LengthGrounds::Timestamps);
            }
        }
        // Without a header length the measured whole serves, except that a bit-rate figure is
        // passed as 0 and leaves the file undeclared.
        lengths.file_ =
            headerWhole > 0
                ? lasting(0, headerWhole, LengthGrounds::FileHeader, fileHeaderStep(ctx, path))
                : lasting(0, byBitRate ? 0 : whole, LengthGrounds::Timestamps);
    }
    // This also covers AVI, whose branch sets no file length. Grounds and step come along from the
    // stream that ends last.
    if (!lengths.file_.declared()) {
        // The file's length is where its longest stream ends.
        for (const DeclaredLength& s : streams) {
            if (s.end > lengths.file_.end) {
                lengths.file_ = DeclaredLength{0, s.end, s.grounds, s.step};
            }
        }
    }
    // The larger figure is kept, so the estimate never falls below the declared end, even where
    // libavformat found no duration.
    lengths.estimate_ = std::max(whole, lengths.file_.end);
    lengths.guessed_ = byBitRate;
    return lengths;
}

StreamLengths StreamLengths::ofTitle(const AVFormatContext* ctx, double titleLength) {
    StreamLengths lengths;
    lengths.setStarts(ctx);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        // Only pictures are given the title's end; sound and subtitle streams keep a start without
        // a declared length.
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && titleLength > 0) {
            lengths.streams_[i].end = titleLength;
            lengths.streams_[i].grounds = LengthGrounds::TitleInformation;
        }
    }
    lengths.file_ = lasting(0, titleLength, LengthGrounds::TitleInformation);
    lengths.estimate_ = titleLength;
    return lengths;
}

StreamLengths StreamLengths::ofPlayList(const AVFormatContext* ctx, bool declared) {
    StreamLengths lengths;
    lengths.setStarts(ctx);
    const LengthGrounds grounds = declared ? LengthGrounds::PlayList : LengthGrounds::Timestamps;
    // Lengths measured from the clips are not rounded to play list ticks, so they carry no step.
    const double step = declared ? enginebluray::kPlayListTick : 0.0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
            lengths.streams_[i] =
                lasting(lengths.streams_[i].start, secondsOrZero(st->duration, st->time_base),
                        grounds, step);
        }
    }
    lengths.file_ = lasting(0, fileLength(ctx), grounds, step);
    lengths.estimate_ = fileLength(ctx);
    return lengths;
}

const DeclaredLength& StreamLengths::stream(int index) const {
    // A static object, because the function returns a reference that must outlive the call.
    static const DeclaredLength kNone;
    return index >= 0 && index < static_cast<int>(streams_.size()) ? streams_[index] : kNone;
}

double StreamLengths::longest(const std::vector<int>& indexes) const {
    double end = 0;
    for (int index : indexes) {
        // Undeclared and unknown indexes add 0, so a mix of streams is judged by those that
        // declare an end.
        end = std::max(end, stream(index).end);
    }
    return end > 0 ? end : file_.end;
}

// Compressed sound of 1024 samples at 48000 Hz gives about 0.0213 s. The frame size is tested
// first, and a codec with neither a frame size nor a fixed sample width gives 0.
double frameSeconds(const AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->frame_size > 0 && par->sample_rate > 0) {
        return par->frame_size / static_cast<double>(par->sample_rate);
    }
    // Raw samples: each stands on its own.
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0 &&
        av_get_bits_per_sample(par->codec_id) > 0) {
        return 1.0 / par->sample_rate;
    }
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && av_q2d(st->avg_frame_rate) > 0) {
        return 1.0 / av_q2d(st->avg_frame_rate);
    }
    return 0;
}

// The smaller of two limits applies. A 0.04 s frame with a 0.001 s step allows 0.041002 s over a
// long stretch; over a short one the share kMostLost of the stretch takes over. Taking a tick off
// that share keeps the result strictly below it, and a `from` at or past the end allows nothing.
double endAllowance(const DeclaredLength& owed, double frameSeconds, double from) {
    const double within = std::max(0.0, frameSeconds) + owed.step + kTick;
    return std::min(within, std::max(0.0, (owed.end - from) * enginebluray::kMostLost - kTick));
}

// A frame of 0.04 s gives 0.54 s; a negative duration counts as 0, so the fixed share is the least
// returned.
double outputTolerance(double frameSeconds) {
    return kOutputSlack + std::max(0.0, frameSeconds);
}

}  // namespace kovrane
