/*
 * Drives one FFmpeg encoder from its lookup by name to its last packet. The codec context is
 * allocated at construction and opened later from the first frame, so the format lists can be
 * asked for before any frame exists. Pictures get a timestamp on the encoder's clock, and sound
 * usually passes through a FIFO that counts samples; both paths end in send(), which hands over
 * one frame and empties the encoder into the sink. A GPU encoder may stand in for the named one
 * until opening succeeds or fails, and software_ being set marks that state for the other methods.
 * A null frame ends the stream, and release() comes after it.
 */
#include "Encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

#include "ConvertFailure.h"
#include "EngineLog.h"
#include "GpuCodecs.h"
#include "SoundFrames.h"

namespace kovrane {

namespace {

// A frame rounded onto a taken tick moves to the next tick when it lies
// less than this (in ticks) before that one; farther back, it repeats the
// taken one's time.
constexpr double kLateTickShare = 0.6;

// Returns the error instead of throwing it, so that the throw stays visible at the place of the
// failure.
StageError codecError(const std::string& what, int err) {
    return StageError(FailureKind::CodecError, what + ": " + avErrorText(err));
}

}  // namespace

// The type is checked as well as the name, so a sound encoder named for a picture stream is
// refused here and not at the first frame. The context is only allocated; its codec_type, set from
// the codec, later decides which way encode() goes.
Encoder::Encoder(AVMediaType type, const std::string& name, const std::string& label)
    : codec_(avcodec_find_encoder_by_name(name.c_str())), label_(label) {
    if (!codec_ || codec_->type != type) {
        throw StageError(FailureKind::EncoderMissing, "The encoder \"" + name + "\" for " + label +
                                                          " is not available in this FFmpeg build");
    }
    ctx_.reset(avcodec_alloc_context3(codec_));
    if (!ctx_) {
        throw StageError(FailureKind::CodecError, "Out of memory for the encoder of " + label);
    }
}

// Has to run before pixelFormats() is asked, because that reads the lists of whatever codec_
// points to. When the GPU encoder is not available, the early return leaves codec_ and ctx_ as the
// constructor made them and software_ null, so everything later behaves as if no GPU had been
// asked for.
void Encoder::tryGpu(const std::string& name, enginecommon::GpuDevice device) {
    const AVCodec* gpu = avcodec_find_encoder_by_name(name.c_str());
    std::string why;
    if (gpu == nullptr || gpu->type != AVMEDIA_TYPE_VIDEO) {
        why = "this FFmpeg build has no such encoder";
    } else if (device != enginecommon::GpuDevice::None) {
        // The reason text doubles as the failure flag: an empty one after this point means that
        // the attempt goes on.
        gpuDevice_ = enginecommon::openGpuDevice(device, &why);
    }
    if (!why.empty()) {
        logLine(kLogWarning, label_ + ": GPU encoding with " + name + " is not available (" + why +
                                 "); encoding with " + codec_->name);
        return;
    }
    enginecommon::CodecContextPtr ctx(avcodec_alloc_context3(gpu));
    if (!ctx) {
        throw StageError(FailureKind::CodecError, "Out of memory for the encoder of " + label_);
    }
    // The named encoder is put aside before codec_ is overwritten. From here on a non-null
    // software_ means that a GPU encoder is in place, also after it has opened.
    software_ = codec_;
    codec_ = gpu;
    ctx_ = std::move(ctx);
}

// The log line comes first because codec_ must still name the GPU encoder there. The new context
// has none of the values set on the old one, so openVideo() runs setUpVideo() again afterwards.
// Clearing gpuSurfaces_ makes encodeVideo() send pictures from memory, and clearing software_
// turns off the choices made for GPU encoders.
void Encoder::leaveGpu(const std::string& why) {
    logLine(kLogWarning, label_ + ": GPU encoding with " + codec_->name + " does not open (" + why +
                             "); encoding with " + software_->name);
    ctx_.reset(avcodec_alloc_context3(software_));
    if (!ctx_) {
        throw StageError(FailureKind::CodecError, "Out of memory for the encoder of " + label_);
    }
    codec_ = software_;
    software_ = nullptr;
    gpuSurfaces_.reset();
    gpuDevice_.reset();
}

std::vector<AVPixelFormat> Encoder::pixelFormats(const std::string& wanted) const {
    std::vector<AVPixelFormat> formats;
    if (codec_->pix_fmts) {
        for (const AVPixelFormat* f = codec_->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
            // A GPU encoder is handed pictures in memory; those it takes on
            // its device's surfaces are uploaded in its memory format.
            if (!(av_pix_fmt_desc_get(*f)->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
                formats.push_back(*f);
            }
        }
    }
    // An encoder that lists nothing but device surfaces ends the loop with an empty list, which
    // callers would read as "accepts anything". NV12 is named instead, as the memory format to
    // upload from.
    if (gpuDevice_ && formats.empty()) {
        formats.push_back(AV_PIX_FMT_NV12);
    }
    if (software_ != nullptr) {
        // Only 4:2:0 pictures are sent to a GPU encoder (the plan's rule).
        return formats;
    }
    if (wanted.empty()) {
        // Like the ffmpeg command line: the JPEG encoder opens with limited
        // range pictures only at a compliance below normal, so it is given
        // its full-range ("yuvj") formats.
        if (codec_->id == AV_CODEC_ID_MJPEG) {
            // Keeps the names that begin with "yuvj": yuvj420p stays, yuv420p goes.
            formats.erase(std::remove_if(formats.begin(), formats.end(),
                                         [](AVPixelFormat f) {
                                             return std::strncmp(av_pix_fmt_desc_get(f)->name,
                                                                 "yuvj", 4) != 0;
                                         }),
                          formats.end());
        }
        return formats;
    }
    const AVPixelFormat format = av_get_pix_fmt(wanted.c_str());
    // An encoder without a format list accepts any format name FFmpeg knows; an unknown name is
    // refused in either case.
    if (format == AV_PIX_FMT_NONE ||
        (!formats.empty() && std::find(formats.begin(), formats.end(), format) == formats.end())) {
        throw StageError(FailureKind::BadJob, "The encoder \"" + std::string(codec_->name) +
                                                  "\" does not take the pixel format \"" + wanted +
                                                  "\"");
    }
    return {format};
}

// The codec's tables have no length but end in a marker: AV_SAMPLE_FMT_NONE here, a zero rate and
// a layout without channels in the two methods below. A missing table gives an empty list, meaning
// no restriction.
std::vector<AVSampleFormat> Encoder::sampleFormats() const {
    std::vector<AVSampleFormat> formats;
    if (codec_->sample_fmts) {
        for (const AVSampleFormat* f = codec_->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
            formats.push_back(*f);
        }
    }
    return formats;
}

std::vector<int> Encoder::sampleRates() const {
    std::vector<int> rates;
    if (codec_->supported_samplerates) {
        for (const int* r = codec_->supported_samplerates; *r; ++r) {
            rates.push_back(*r);
        }
    }
    return rates;
}

std::vector<AVChannelLayout> Encoder::channelLayouts() const {
    std::vector<AVChannelLayout> layouts;
    if (codec_->ch_layouts) {
        for (const AVChannelLayout* l = codec_->ch_layouts; l->nb_channels; ++l) {
            layouts.push_back(*l);
        }
    }
    return layouts;
}

// Both attempts use the same first picture. Only a StageError while setting up or opening leads to
// the fallback; once the GPU encoder is open, a later failure in encode() reaches the caller.
void Encoder::openVideo(const AVFrame& first, AVRational frameRate, const VideoSettings& s,
                        int threads, bool globalHeader) {
    if (software_ != nullptr) {
        try {
            setUpVideo(first, frameRate, s, threads, globalHeader);
            // Stands between the other two calls for a reason: it replaces the pixel format that
            // setUpVideo() took from the picture, and the codec reads the surface pool when it is
            // opened.
            openGpu(first);
            enginecommon::Dictionary options;
            open(options, s.options);
            logLine(kLogInfo, label_ + ": encoding on the GPU with " + codec_->name);
            return;
        } catch (const StageError& e) {
            leaveGpu(e.what());
        }
    }
    setUpVideo(first, frameRate, s, threads, globalHeader);
    enginecommon::Dictionary options;
    open(options, s.options);
}

// The pool of surfaces the pictures are uploaded to, when the encoder takes
// its device's surfaces only.
void Encoder::openGpu(const AVFrame& first) {
    AVPixelFormat surface = AV_PIX_FMT_NONE;
    for (const AVPixelFormat* f = codec_->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f) {
        if (av_pix_fmt_desc_get(*f)->flags & AV_PIX_FMT_FLAG_HWACCEL) {
            surface = *f;
        } else {
            return;  // it takes pictures in memory
        }
    }
    if (!gpuDevice_ || surface == AV_PIX_FMT_NONE) {
        return;
    }
    std::string why;
    gpuSurfaces_ = enginecommon::makeSurfacePool(gpuDevice_.get(), surface, first, &why);
    if (!gpuSurfaces_) {
        // Does not fail the stream: openVideo() catches it and goes on with the software encoder.
        throw StageError(FailureKind::CodecError, why);
    }
    ctx_->pix_fmt = surface;
    // The context gets a reference of its own, while gpuSurfaces_ stays for the uploads in
    // encodeVideo().
    ctx_->hw_frames_ctx = av_buffer_ref(gpuSurfaces_.get());
    if (!ctx_->hw_frames_ctx) {
        throw StageError(FailureKind::CodecError, "out of memory");
    }
}

void Encoder::setUpVideo(const AVFrame& first, AVRational frameRate, const VideoSettings& s,
                         int threads, bool globalHeader) {
    AVCodecContext* c = ctx_.get();
    c->width = first.width;
    c->height = first.height;
    c->pix_fmt = static_cast<AVPixelFormat>(first.format);
    c->sample_aspect_ratio = first.sample_aspect_ratio;
    c->color_range = first.color_range;
    c->color_primaries = first.color_primaries;
    c->color_trc = first.color_trc;
    c->colorspace = first.colorspace;
    c->chroma_sample_location = first.chroma_location;
    // Like the ffmpeg command line: one tick per frame when the rate is known
    // (several encoders demand it), the frames' own base otherwise.
    if (frameRate.num > 0 && frameRate.den > 0) {
        // At 25 pictures a second the time base becomes 1/25, so a picture at 2 s has the
        // timestamp 50. encodeVideo() relies on this when it looks for repeated ticks.
        c->framerate = frameRate;
        c->time_base = av_inv_q(frameRate);
    } else {
        c->time_base = first.time_base;
    }
    // A bit rate wins over a quality. With neither (bit rate 0, quality negative) the encoder
    // keeps its own default rate control.
    if (s.bitRate > 0) {
        c->bit_rate = s.bitRate;
    } else if (s.quality >= 0) {
        // The encoder's private options are probed, since the name of the quality setting differs
        // between encoders. "crf" takes fractions, "qp" whole numbers only (22.5 becomes 23), and
        // the last resort is the fixed quantiser scale in lambda units.
        if (av_opt_find(c->priv_data, "crf", nullptr, 0, 0)) {
            av_opt_set_double(c->priv_data, "crf", s.quality, 0);
        } else if (software_ != nullptr && av_opt_find(c->priv_data, "qp", nullptr, 0, 0)) {
            // GPU encoders: a constant quantiser near the rate factor.
            av_opt_set_int(c->priv_data, "qp", std::lround(s.quality), 0);
        } else {
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = static_cast<int>(FF_QP2LAMBDA * s.quality);
        }
    }
    if (s.gopSize > 0) {
        c->gop_size = s.gopSize;
    }
    c->thread_count = threads;
    if (globalHeader) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
}

void Encoder::openAudio(const AVFrame& first, const AudioSettings& s, int threads,
                        bool globalHeader) {
    AVCodecContext* c = ctx_.get();
    c->sample_fmt = static_cast<AVSampleFormat>(first.format);
    c->sample_rate = first.sample_rate;
    int err = av_channel_layout_copy(&c->ch_layout, &first.ch_layout);
    if (err < 0) {
        throw codecError("Cannot set the channel layout of " + label_, err);
    }
    // One tick per sample, so that timestamps and sample counts can be added and compared directly
    // in encodeAudio().
    c->time_base = AVRational{1, first.sample_rate};
    if (s.bitRate > 0) {
        c->bit_rate = s.bitRate;
    }
    c->thread_count = threads;
    if (globalHeader) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    enginecommon::Dictionary options;
    open(options, s.options);
    // Can be asked only after open(), because the codec sets frame_size while opening. Encoders
    // that take frames of any length get no FIFO, and encodeAudio() passes their frames straight
    // on. The size given is only a start; the FIFO grows when more is written.
    if (c->frame_size > 0 && !(codec_->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
        fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, c->frame_size));
        if (!fifo_) {
            throw StageError(FailureKind::CodecError, "Out of memory for the audio FIFO");
        }
    }
}

// avcodec_open2 removes the options it has used from the dictionary, so what is left afterwards
// was not recognised. Such an option is only logged and does not fail the stream.
void Encoder::open(enginecommon::Dictionary& options, const CodecOptions& extra) {
    for (const auto& option : extra) {
        options.set(option.first.c_str(), option.second.c_str());
    }
    const int err = avcodec_open2(ctx_.get(), codec_, options.address());
    if (err < 0) {
        throw codecError(
            "Cannot open the encoder \"" + std::string(codec_->name) + "\" for " + label_, err);
    }
    const AVDictionaryEntry* unused = nullptr;
    while ((unused = av_dict_get(options.get(), "", unused, AV_DICT_IGNORE_SUFFIX))) {
        logLine(kLogWarning, "Encoder \"" + std::string(codec_->name) + "\" ignored option " +
                                 unused->key + "=" + unused->value);
    }
    // Set only after success, so a failed GPU attempt still counts as not open.
    opened_ = true;
}

// Leaves ctx_ null, so encode(), timeBase() and the format of the stream can no longer be used.
// The hole count is a plain member and stays.
void Encoder::release() {
    fifo_.reset();
    ctx_.reset();
    gpuSurfaces_.reset();
    gpuDevice_.reset();
    opened_ = false;
}

void Encoder::encode(enginecommon::FramePtr frame, const PacketSink& sink) {
    if (ctx_->codec_type == AVMEDIA_TYPE_AUDIO) {
        encodeAudio(std::move(frame), sink);
    } else {
        encodeVideo(std::move(frame), sink);
    }
}

// Keeps the timestamps sent to the encoder strictly rising. A picture without a timestamp skips
// that check and leaves lastVideoPts_ as it was.
void Encoder::encodeVideo(enginecommon::FramePtr frame, const PacketSink& sink) {
    if (!frame) {
        if (droppedFrames_) {
            logLine(kLogInfo, label_ + ": " + std::to_string(droppedFrames_) +
                                  " frames dropped for repeating a timestamp");
        }
        send(nullptr, sink);
        return;
    }
    if (frame->pts != AV_NOPTS_VALUE) {
        // Where the frame falls in ticks of the encoder's clock (one per
        // picture at a known rate). Timestamps rounded coarsely by their
        // container (Matroska's milliseconds) jitter around that grid: a
        // frame rounded onto the tick already taken goes to the next one, as
        // long as it lies closer to that one than to the taken one; only a
        // frame repeating a time is left out, as a constant rate output must.
        const double exact = frame->pts * av_q2d(frame->time_base) / av_q2d(ctx_->time_base);
        int64_t pts = std::llround(exact);
        if (lastVideoPts_ != AV_NOPTS_VALUE && pts <= lastVideoPts_) {
            // Example at 50 pictures a second (20 ms ticks) with tick 10 taken: a picture at 209
            // ms lies at 10.45 and rounds to 10, but is past the limit of 10.4 and moves to tick
            // 11. One at 207 ms lies at 10.35 and is dropped.
            if (exact < lastVideoPts_ + 1 - kLateTickShare) {
                ++droppedFrames_;
                return;
            }
            pts = lastVideoPts_ + 1;
        }
        frame->pts = pts;
        lastVideoPts_ = pts;
    }
    frame->time_base = ctx_->time_base;
    // Encoders with a fixed quantiser scale (AV_CODEC_FLAG_QSCALE) take it
    // from each frame, as the ffmpeg command line hands it over for -q:v; a
    // frame without one is encoded at the smallest quantiser.
    frame->quality = ctx_->global_quality;
    // The decoder's picture types must not force key frames here.
    frame->pict_type = forceKey_ ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    // Cleared only once a picture gets this far. When the picture is dropped above, the request
    // holds for the next one.
    forceKey_ = false;
    if (gpuSurfaces_) {
        enginecommon::FramePtr surface;
        const int err = enginecommon::uploadPicture(gpuSurfaces_.get(), *frame, surface);
        if (err < 0) {
            throw codecError("Cannot hand a picture of " + label_ + " to the GPU", err);
        }
        send(surface.get(), sink);
        return;
    }
    send(frame.get(), sink);
}

// Without a FIFO only the timestamps are converted, and holes are neither looked for nor filled.
// With one, nextAudioPts_ plus the samples waiting in the FIFO tells where the next frame should
// begin.
void Encoder::encodeAudio(enginecommon::FramePtr frame, const PacketSink& sink) {
    if (!fifo_) {
        if (frame) {
            frame->pts = frame->pts == AV_NOPTS_VALUE
                             ? AV_NOPTS_VALUE
                             : av_rescale_q(frame->pts, frame->time_base, ctx_->time_base);
            frame->time_base = ctx_->time_base;
        }
        send(frame.get(), sink);
        return;
    }
    if (!frame) {
        // The loop at the end of this method leaves less than one encoder frame behind, so a
        // single last chunk takes everything.
        const int left = av_audio_fifo_size(fifo_.get());
        if (left > 0) {
            sendAudioChunk(left, true, sink);
        }
        send(nullptr, sink);
        return;
    }
    if (frame->pts != AV_NOPTS_VALUE) {
        const int64_t pts = av_rescale_q(frame->pts, frame->time_base, ctx_->time_base);
        if (nextAudioPts_ == AV_NOPTS_VALUE) {
            nextAudioPts_ = pts;
        } else {
            // Example at 48000 Hz: the FIFO starts at 10240 and holds 300 samples, so 10540 is
            // expected. A frame at 34540 leaves a gap of 24000 samples, or 0.5 s. Gaps up to the
            // limit and overlaps (a negative gap) are not corrected: the samples are simply
            // appended, and the output stays continuous.
            const int64_t expected = nextAudioPts_ + av_audio_fifo_size(fifo_.get());
            const int64_t gap = pts - expected;
            if (gap > static_cast<int64_t>(kSoundHoleSeconds * ctx_->sample_rate)) {
                ++holes_;
                logDamage("sound",
                          label_ + ": a hole of " +
                              std::to_string(gap / double(ctx_->sample_rate)) +
                              " s in the source is filled with silence",
                          holes_);
                // The silence must enter the FIFO before the frame's own samples, which then land
                // at their proper time.
                fillGap(gap);
            }
        }
    } else if (nextAudioPts_ == AV_NOPTS_VALUE) {
        nextAudioPts_ = 0;
    }
    const int err = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(frame->extended_data),
                                        frame->nb_samples);
    if (err < 0) {
        throw codecError("Cannot queue audio samples for " + label_, err);
    }
    // A source frame may fill several encoder frames or none. With a frame size of 1024, 300
    // waiting samples and 2048 new ones give two chunks and leave 300.
    while (av_audio_fifo_size(fifo_.get()) >= ctx_->frame_size) {
        sendAudioChunk(ctx_->frame_size, false, sink);
    }
}

// Writes the silence in pieces of at most one second from a single buffer, so a long hole needs no
// silent frame of its full length. At 48000 Hz, 120000 samples go in as 48000, 48000 and 24000.
void Encoder::fillGap(int64_t samples) {
    enginecommon::FramePtr silence = enginecommon::makeFrame();
    silence->format = ctx_->sample_fmt;
    silence->nb_samples = static_cast<int>(std::min<int64_t>(samples, ctx_->sample_rate));
    av_channel_layout_copy(&silence->ch_layout, &ctx_->ch_layout);
    while (samples > 0) {
        const int n = static_cast<int>(std::min<int64_t>(samples, silence->nb_samples));
        // Allocated and silenced in the first round only; later rounds write the same samples
        // again.
        if (!silence->buf[0]) {
            const int err = av_frame_get_buffer(silence.get(), 0);
            if (err < 0) {
                throw codecError("Out of memory for silence", err);
            }
            av_samples_set_silence(silence->extended_data, 0, silence->nb_samples,
                                   ctx_->ch_layout.nb_channels, ctx_->sample_fmt);
        }
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(silence->extended_data), n);
        samples -= n;
    }
}

void Encoder::sendAudioChunk(int samples, bool last, const PacketSink& sink) {
    enginecommon::FramePtr chunk = enginecommon::makeFrame();
    const bool mayBeShort =
        codec_->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    // An encoder that cannot take a short last frame gets a full one: with 300 samples left of
    // 1024, the remaining 724 are silence.
    chunk->nb_samples = (last && !mayBeShort) ? ctx_->frame_size : samples;
    chunk->format = ctx_->sample_fmt;
    chunk->sample_rate = ctx_->sample_rate;
    av_channel_layout_copy(&chunk->ch_layout, &ctx_->ch_layout);
    int err = av_frame_get_buffer(chunk.get(), 0);
    if (err < 0) {
        throw codecError("Out of memory for an audio frame", err);
    }
    if (chunk->nb_samples > samples) {
        av_samples_set_silence(chunk->extended_data, samples, chunk->nb_samples - samples,
                               ctx_->ch_layout.nb_channels, ctx_->sample_fmt);
    }
    err = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk->extended_data), samples);
    if (err < 0) {
        throw codecError("Cannot take audio samples for " + label_, err);
    }
    chunk->pts = nextAudioPts_;
    chunk->time_base = ctx_->time_base;
    // Advances by the samples taken from the FIFO, without the padding, so that it keeps naming
    // the FIFO's first sample.
    nextAudioPts_ += samples;
    send(chunk.get(), sink);
}

// Takes out every packet that is ready before returning, so the encoder has room for the next
// frame and a refusal is a real error. One frame may yield no packet or several. After a null
// frame the loop runs until the encoder reports its end. An exception thrown by the sink passes
// through to the caller of encode().
void Encoder::send(const AVFrame* frame, const PacketSink& sink) {
    int err = avcodec_send_frame(ctx_.get(), frame);
    if (err < 0 && err != AVERROR_EOF) {
        throw codecError("The encoder of " + label_ + " refused a frame", err);
    }
    for (;;) {
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        err = avcodec_receive_packet(ctx_.get(), packet.get());
        // EAGAIN means that the encoder wants more input, EOF that it is fully drained; both end
        // the round normally.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return;
        }
        if (err < 0) {
            throw codecError("The encoder of " + label_ + " failed", err);
        }
        packet->time_base = ctx_->time_base;
        // Some encoders leave durations out; the muxer then gives the last
        // frame none and an MP4 edit list would hide it.
        if (packet->duration <= 0 && ctx_->codec_type == AVMEDIA_TYPE_VIDEO &&
            ctx_->framerate.num > 0) {
            // One picture's length in encoder ticks, which is 1 when the time base is the inverse
            // of the frame rate.
            packet->duration = av_rescale_q(1, av_inv_q(ctx_->framerate), ctx_->time_base);
        }
        sink(std::move(packet));
    }
}

}  // namespace kovrane
