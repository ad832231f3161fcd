#include "StreamDecoder.h"

#include "AvmLog.h"
#include "BaseException.h"
#include "FFmpegError.h"

namespace stelvor {

StreamDecoder::StreamDecoder(PacketReader& reader, int streamIndex)
    : reader_(reader), streamIndex_(streamIndex), skipBefore_(AV_NOPTS_VALUE) {
    const AVStream* stream = reader.stream(streamIndex);
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        pictureDuration_ = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
    }
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        TARVO_THROW(ERR_NOT_FOUND, (std::string("No decoder for codec ") +
                                    avcodec_get_name(stream->codecpar->codec_id))
                                       .c_str());
    }
    context_.reset(avcodec_alloc_context3(codec));
    if (!context_) {
        throw std::bad_alloc();
    }
    int result = avcodec_parameters_to_context(context_.get(), stream->codecpar);
    if (result >= 0) {
        context_->pkt_timebase = stream->time_base;
        // Pictures use every core; audio decodes fast enough on one thread.
        context_->thread_count = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? 0 : 1;
        result = avcodec_open2(context_.get(), codec, nullptr);
    }
    if (result < 0) {
        TARVO_THROW(ERR_BAD_FORMAT, (std::string("The ") + codec->name +
                                     " decoder refuses the stream: " + ffmpegErrorText(result))
                                        .c_str());
    }
}

enginecommon::FramePtr StreamDecoder::next() {
    enginecommon::FramePtr frame(av_frame_alloc());
    if (!frame) {
        throw std::bad_alloc();
    }
    for (;;) {
        const int received = avcodec_receive_frame(context_.get(), frame.get());
        if (received >= 0) {
            return frame;
        }
        if (received == AVERROR_EOF) {
            return nullptr;
        }
        if (received != AVERROR(EAGAIN)) {
            noteDamage(received);
            continue;
        }
        if (draining_) {
            return nullptr;
        }
        enginecommon::PacketPtr packet = reader_.next(streamIndex_);
        if (!packet) {
            draining_ = true;
            avcodec_send_packet(context_.get(), nullptr);
            continue;
        }
        if (skipBefore_ != AV_NOPTS_VALUE) {
            const int64_t duration = packet->duration > 0 ? packet->duration : pictureDuration_;
            const bool early = packet->pts != AV_NOPTS_VALUE && duration > 0 &&
                               packet->pts + duration <= skipBefore_;
            context_->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        }
        const int sent = avcodec_send_packet(context_.get(), packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            noteDamage(sent);
        }
    }
}

void StreamDecoder::noteDamage(int error) {
    ++damaged_;
    // The first damage and then every hundredth: a badly damaged file must
    // not flood the log.
    if (damaged_ == 1 || damaged_ % 100 == 0) {
        logLine(kLogWarning, "Decoding error " + std::to_string(damaged_) + " in stream " +
                                 std::to_string(streamIndex_) + " of \"" + reader_.input()->url +
                                 "\": " + ffmpegErrorText(error));
    }
}

void StreamDecoder::flush() {
    avcodec_flush_buffers(context_.get());
    draining_ = false;
}

void StreamDecoder::skipBefore(int64_t pts) {
    skipBefore_ = context_->codec_type == AVMEDIA_TYPE_VIDEO ? pts : AV_NOPTS_VALUE;
    context_->skip_frame = AVDISCARD_DEFAULT;
}

}  // namespace stelvor
