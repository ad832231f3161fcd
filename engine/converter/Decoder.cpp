#include "Decoder.h"

#include "ConvertFailure.h"
#include "EngineLog.h"
#include "GpuCodecs.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kovrane {

namespace {

// A decoder whose share of the task's cores is more than one gets this many
// times that share: frames come out unevenly (key frames, bursts of costly
// pictures) and the encoder must never wait on one. A share of one core or
// less is decoded on one thread: frame threads cost processor time of their
// own (100 1080p H.264 frames: 1.8 s on one thread, 2.5 s on three) that the
// encoder beside it would use, and one core keeps ahead of it.
constexpr double kHeadroom = 3.0;

// What decoding one picture costs against a 1080p H.264 one.
double decodeCost(const AVCodecParameters* par) {
    double weight = 1.0;
    switch (par->codec_id) {
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_VP9:
            weight = 2.0;
            break;
        case AV_CODEC_ID_AV1:
            weight = 2.5;
            break;
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
            weight = 0.5;
            break;
        default:
            break;
    }
    return weight * par->width * par->height / (1920.0 * 1080.0);
}

// What encoding one 1080p picture costs against decoding a 1080p H.264 one.
// libx264 at its default preset takes about eight times the decoder's work
// (measured on 8 cores, grainy 1080p at 12 Mbit/s); encoders not listed count 4.
double encoderWeight(const VideoSettings& output) {
    const std::string& name = output.encoder;
    if (name == "libx264" || name == "libx264rgb") {
        static const std::pair<const char*, double> presets[] = {
            {"ultrafast", 1.0}, {"superfast", 1.5}, {"veryfast", 2.5}, {"faster", 4.0},
            {"fast", 5.0},      {"medium", 8.0},    {"slow", 12.0},    {"slower", 20.0},
            {"veryslow", 40.0}, {"placebo", 80.0}};
        for (const auto& option : output.options) {
            if (option.first == "preset") {
                for (const auto& preset : presets) {
                    if (option.second == preset.first) {
                        return preset.second;
                    }
                }
            }
        }
        return 8.0;
    }
    static const std::pair<const char*, double> encoders[] = {
        {"libx265", 40.0},    {"libaom-av1", 60.0}, {"librav1e", 30.0}, {"libsvtav1", 15.0},
        {"libvpx-vp9", 20.0}, {"libvpx", 8.0},      {"mpeg4", 1.0},     {"libxvid", 1.5},
        {"mpeg2video", 1.0},  {"mpeg1video", 1.0},  {"mjpeg", 1.0},     {"h263", 1.0},
        {"h263p", 1.0},       {"msmpeg4", 1.0},     {"msmpeg4v2", 1.0}, {"wmv1", 1.0},
        {"wmv2", 1.0},        {"flv", 1.0},         {"dvvideo", 1.0},   {"rawvideo", 0.1}};
    for (const auto& e : encoders) {
        if (name == e.first) {
            return e.second;
        }
    }
    return 4.0;
}

// Sound of the same sample rate and channel layout.
bool sameSound(const AVFrame& frame, const AVFrame& format) {
    return frame.sample_rate == format.sample_rate &&
           av_channel_layout_compare(&frame.ch_layout, &format.ch_layout) == 0;
}

}  // namespace

int Decoder::threadsFor(const AVCodecParameters* par, int budget, const VideoSettings* output) {
    const int cores = budget > 0 ? budget : std::max(1u, std::thread::hardware_concurrency());
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->width <= 0 || par->height <= 0) {
        return budget;
    }
    const double decode = decodeCost(par);
    double encode = decode * 4.0;
    if (output) {
        double width = output->width > 0 ? output->width : par->width;
        double height = output->height > 0 ? output->height : par->height;
        if (output->width > 0 && output->height <= 0) {
            height = width * par->height / par->width;
        } else if (output->height > 0 && output->width <= 0) {
            width = height * par->width / par->height;
        }
        encode = encoderWeight(*output) * width * height / (1920.0 * 1080.0);
    }
    const double share = cores * decode / (decode + encode);
    if (share <= 1.0 + 1e-9) {
        return 1;
    }
    const int wanted = static_cast<int>(std::ceil(kHeadroom * share - 1e-9));
    return std::min(cores, std::max(1, wanted));
}

Decoder::Decoder(const AVStream* stream, int threads, const std::string& label,
                 enginecommon::GpuDevice gpu)
    : stream_(stream),
      threads_(threads),
      gpu_(stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? gpu
                                                              : enginecommon::GpuDevice::None),
      timeBase_(stream->time_base),
      streamIndex_(stream->index),
      label_(label) {
    if (!avcodec_find_decoder(stream->codecpar->codec_id)) {
        throw StageError(
            FailureKind::CodecError,
            "No decoder for " + label + " (" + avcodec_get_name(stream->codecpar->codec_id) + ")");
    }
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        frameRate_ = av_guess_frame_rate(nullptr, const_cast<AVStream*>(stream), nullptr);
    }
    int err = 0;
    ctx_ = open(&err);
    if (!ctx_) {
        throw StageError(FailureKind::CodecError,
                         "Cannot open the decoder of " + label + ": " + avErrorText(err));
    }
    if (isSound()) {
        // Every decoder opened again from the same parameters declares the same.
        opened_ = enginecommon::makeFrame();
        setSoundShape(*opened_, ctx_->sample_rate, ctx_->ch_layout);
    }
}

enginecommon::CodecContextPtr Decoder::open(int* err) const {
    const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
    const bool video = stream_->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const auto make = [&] {
        enginecommon::CodecContextPtr ctx(avcodec_alloc_context3(codec));
        if (!ctx) {
            throw StageError(FailureKind::CodecError, "Out of memory for the decoder of " + label_);
        }
        const int e = avcodec_parameters_to_context(ctx.get(), stream_->codecpar);
        if (e < 0) {
            throw StageError(FailureKind::CodecError,
                             "Cannot set up the decoder of " + label_ + ": " + avErrorText(e));
        }
        ctx->pkt_timebase = stream_->time_base;
        ctx->thread_count = threads_;
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        if (video) {
            ctx->framerate = frameRate_;
        }
        return ctx;
    };
    return enginecommon::openDecoder(
        make, gpu_, [this](const std::string& why) { logLine(kLogWarning, label_ + ": " + why); },
        err);
}

// The state a damaged packet left goes with the old decoder; the stream's
// own parameters set the new one up as the first was.
void Decoder::restart() {
    int err = 0;
    enginecommon::CodecContextPtr ctx = open(&err);
    if (!ctx) {
        throw StageError(FailureKind::CodecError,
                         "Cannot open the decoder of " + label_ + " again: " + avErrorText(err),
                         true);
    }
    ctx_ = std::move(ctx);
    fresh_ = true;
}

void Decoder::decode(const AVPacket* packet, const FrameSink& sink) {
    send(packet);
    receiveAll(packet, sink);
}

void Decoder::send(const AVPacket* packet) {
    if (packet != nullptr && packet->pts != AV_NOPTS_VALUE) {
        lastPts_ = packet->pts;
    }
    const int64_t decodingTime = packet == nullptr ? AV_NOPTS_VALUE : packet->dts;
    if (decodingOrder_ && decodingTime != AV_NOPTS_VALUE) {
        untakenTimes_.insert(decodingTime);
    }
    const int err = avcodec_send_packet(ctx_.get(), packet);
    if (err == AVERROR(ENOMEM)) {
        // A damaged packet may declare what no memory holds.
        throw StageError(FailureKind::CodecError, "Out of memory decoding " + label_, true);
    }
    if (err < 0 && err != AVERROR_EOF) {
        if (decodingOrder_ && decodingTime != AV_NOPTS_VALUE) {
            // A refused packet gives no picture.
            untakenTimes_.erase(untakenTimes_.find(decodingTime));
        }
        countDamage("undecodable packet: " + avErrorText(err),
                    packet != nullptr ? packet->pts : AV_NOPTS_VALUE);
        if (isSound()) {
            restart();
        }
    }
}

void Decoder::receiveAll(const AVPacket* packet, const FrameSink& sink) {
    bool decodedAgain = false;
    for (;;) {
        enginecommon::FramePtr frame = enginecommon::makeFrame();
        int err = avcodec_receive_frame(ctx_.get(), frame.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return;
        }
        if (err == AVERROR(ENOMEM)) {
            throw StageError(FailureKind::CodecError, "Out of memory decoding " + label_, true);
        }
        if (err < 0) {
            countDamage("decoding error: " + avErrorText(err), AV_NOPTS_VALUE);
            if (isSound()) {
                restart();
                return;
            }
            continue;
        }
        if (decodingOrder_ && !untakenTimes_.empty()) {
            frame->best_effort_timestamp = *untakenTimes_.begin();
            untakenTimes_.erase(untakenTimes_.begin());
        }
        err = enginecommon::downloadPicture(frame);
        if (err < 0) {
            countDamage("picture not copied from the GPU: " + avErrorText(err),
                        frame->best_effort_timestamp);
            continue;
        }
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) {
            countDamage(
                "damaged frame (error flags " + std::to_string(frame->decode_error_flags) + ")",
                frame->best_effort_timestamp);
        }
        if (isSound()) {
            const SoundVerdict verdict = judgeSound(*frame, packet != nullptr && !decodedAgain);
            if (verdict == SoundVerdict::DecodeAgain) {
                restart();
                decodedAgain = true;
                send(packet);
                continue;
            }
            if (verdict == SoundVerdict::Drop) {
                char layout[128] = {0};
                av_channel_layout_describe(&frame->ch_layout, layout, sizeof layout);
                countDamage(std::string("sound in a format the output cannot be made from (") +
                                layout + ", " + std::to_string(frame->sample_rate) + " Hz)",
                            frame->best_effort_timestamp);
                restart();
                return;
            }
        }
        frame->pts = frame->best_effort_timestamp;
        frame->time_base = timeBase_;
        sink(std::move(frame));
    }
}

Decoder::SoundVerdict Decoder::judgeSound(const AVFrame& frame, bool canDecodeAgain) {
    if (!soundFormat_) {
        // The first frame is judged against what the decoder declared when
        // it opened (the stream's parameters and its own header): a damaged
        // first packet may declare another channel configuration, which
        // would otherwise become the stream's format. A fresh decoder gave
        // it, so decoding it again changes nothing.
        if (soundCheck_ && !sameSound(frame, *opened_) && !soundCheck_(frame)) {
            return SoundVerdict::Drop;
        }
    } else if (frame.format == soundFormat_->format && sameSound(frame, *soundFormat_)) {
        fresh_ = false;
        return SoundVerdict::Take;
    } else if (soundCheck_) {
        if (!fresh_ && canDecodeAgain) {
            return SoundVerdict::DecodeAgain;
        }
        if (!soundCheck_(frame)) {
            return SoundVerdict::Drop;
        }
    }
    // The first frame tells the stream's format; a change a fresh decoder
    // confirms, in a format the output can be made from, is the stream's.
    if (!soundFormat_) {
        soundFormat_ = enginecommon::makeFrame();
    }
    soundFormat_->format = frame.format;
    setSoundShape(*soundFormat_, frame.sample_rate, frame.ch_layout);
    fresh_ = false;
    return SoundVerdict::Take;
}

void Decoder::setSoundShape(AVFrame& to, int sampleRate, const AVChannelLayout& layout) const {
    to.sample_rate = sampleRate;
    av_channel_layout_uninit(&to.ch_layout);
    if (av_channel_layout_copy(&to.ch_layout, &layout) < 0) {
        throw StageError(FailureKind::CodecError, "Out of memory decoding " + label_);
    }
}

void Decoder::countDamage(const std::string& what, int64_t pts) {
    ++damage_;
    // Without a time of its own, the damage is placed at the last packet sent.
    pts = pts != AV_NOPTS_VALUE ? pts : lastPts_;
    if (!damagePlaced_ && pts != AV_NOPTS_VALUE) {
        damagePlaced_ = true;
        if (damageNote_) {
            damageNote_(pts * av_q2d(timeBase_));
        }
    }
    logDamage("decoder", label_ + ": " + what, damage_);
}

}  // namespace kovrane
