#include "Decoder.h"

#include "ConvertFailure.h"
#include "EngineLog.h"
#include "StageTuning.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kovrane {

namespace {

// Decoding threads for one 1080p H.264 picture stream.
constexpr double kThreadsPer1080p = 3.0;
constexpr int kMinThreads = 2;

// Decoding cost of a codec against H.264's.
double codecWeight(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_VP9:
            return 2.0;
        case AV_CODEC_ID_AV1:
            return 2.5;
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
            return 0.5;
        default:
            return 1.0;
    }
}

}  // namespace

int Decoder::threadsFor(const AVCodecParameters* par, int budget) {
    const int cores = budget > 0 ? budget : std::max(1u, std::thread::hardware_concurrency());
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->width <= 0 || par->height <= 0) {
        return budget;
    }
    if (tuned("KOVRANE_DT", 0) > 0) {
        return tuned("KOVRANE_DT", 0);
    }
    const double pictures = double(par->width) * par->height / (1920.0 * 1080.0);
    const int wanted =
        static_cast<int>(std::ceil(kThreadsPer1080p * pictures * codecWeight(par->codec_id)));
    return std::min(cores, std::max(kMinThreads, wanted));
}

Decoder::Decoder(const AVStream* stream, int threads, const std::string& label)
    : timeBase_(stream->time_base), streamIndex_(stream->index), label_(label) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        throw StageError(
            FailureKind::CodecError,
            "No decoder for " + label + " (" + avcodec_get_name(stream->codecpar->codec_id) + ")");
    }
    ctx_.reset(avcodec_alloc_context3(codec));
    if (!ctx_) {
        throw StageError(FailureKind::CodecError, "Out of memory for the decoder of " + label);
    }
    int err = avcodec_parameters_to_context(ctx_.get(), stream->codecpar);
    if (err < 0) {
        throw StageError(FailureKind::CodecError,
                         "Cannot set up the decoder of " + label + ": " + avErrorText(err));
    }
    ctx_->pkt_timebase = stream->time_base;
    ctx_->thread_count = threads;
    ctx_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        frameRate_ = av_guess_frame_rate(nullptr, const_cast<AVStream*>(stream), nullptr);
        ctx_->framerate = frameRate_;
    }
    err = avcodec_open2(ctx_.get(), codec, nullptr);
    if (err < 0) {
        throw StageError(FailureKind::CodecError,
                         "Cannot open the decoder of " + label + ": " + avErrorText(err));
    }
}

void Decoder::decode(const AVPacket* packet, const FrameSink& sink) {
    const int err = avcodec_send_packet(ctx_.get(), packet);
    if (err == AVERROR(ENOMEM)) {
        throw StageError(FailureKind::CodecError, "Out of memory decoding " + label_);
    }
    if (err < 0 && err != AVERROR_EOF) {
        countDamage("undecodable packet: " + avErrorText(err));
    }
    receiveAll(sink);
}

void Decoder::receiveAll(const FrameSink& sink) {
    for (;;) {
        enginecommon::FramePtr frame = enginecommon::makeFrame();
        const int err = avcodec_receive_frame(ctx_.get(), frame.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return;
        }
        if (err == AVERROR(ENOMEM)) {
            throw StageError(FailureKind::CodecError, "Out of memory decoding " + label_);
        }
        if (err < 0) {
            countDamage("decoding error: " + avErrorText(err));
            continue;
        }
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) {
            countDamage("damaged frame (error flags " + std::to_string(frame->decode_error_flags) +
                        ")");
        }
        frame->pts = frame->best_effort_timestamp;
        frame->time_base = timeBase_;
        sink(std::move(frame));
    }
}

void Decoder::countDamage(const std::string& what) {
    ++damage_;
    logDamage("decoder", label_ + ": " + what, damage_);
}

}  // namespace kovrane
