/*
 * Runs one stream through an FFmpeg decoder using its send and receive calls. Each call of next
 * first asks for a finished frame and feeds another packet only when the decoder wants more input,
 * so one packet may yield no frame or several. At the end of the packets the decoder is drained,
 * and flush must be called before decoding can resume elsewhere.
 */
#include "StreamDecoder.h"

#include "AvmLog.h"
#include "BaseException.h"
#include "FFmpegError.h"
#include "GpuCodecs.h"
#include "GpuProbe.h"

namespace stelvor {

StreamDecoder::StreamDecoder(PacketReader& reader, int streamIndex)
    : reader_(reader), streamIndex_(streamIndex), skipBefore_(AV_NOPTS_VALUE) {
    const AVStream* stream = reader.stream(streamIndex);
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        // One picture's length in stream ticks: 25 pictures per second at a time base of 1/90000
        // gives 3600.
        pictureDuration_ = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
    }
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        TARVO_THROW(ERR_NOT_FOUND, (std::string("No decoder for codec ") +
                                    avcodec_get_name(stream->codecpar->codec_id))
                                       .c_str());
    }
    const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    // A factory instead of a finished context, so that a fresh one can be made if a first attempt
    // at opening fails. It returns null when allocating or filling the context fails.
    const auto make = [stream, codec, video] {
        enginecommon::CodecContextPtr ctx(avcodec_alloc_context3(codec));
        if (ctx && avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) {
            ctx.reset();
        }
        if (ctx) {
            ctx->pkt_timebase = stream->time_base;
            // Pictures use every core; audio decodes fast enough on one thread.
            ctx->thread_count = video ? 0 : 1;
        }
        return ctx;
    };
    const std::string url = reader.input()->url;
    int result = 0;
    context_ = enginecommon::openDecoder(
        make, video ? sourceDecodingDevice() : enginecommon::GpuDevice::None,
        [&url](const std::string& why) { logLine(kLogWarning, "\"" + url + "\": " + why); },
        &result);
    if (!context_) {
        if (result == AVERROR(ENOMEM)) {
            throw std::bad_alloc();
        }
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
            const int copied = enginecommon::downloadPicture(frame);
            // A picture that cannot be fetched counts as damage, and the loop moves on to the next
            // frame instead of ending the stream.
            if (copied < 0) {
                noteDamage(copied);
                continue;
            }
            return frame;
        }
        if (received == AVERROR_EOF) {
            return nullptr;
        }
        if (received != AVERROR(EAGAIN)) {
            noteDamage(received);
            continue;
        }
        // While draining there is nothing left to feed, so a request for more input means the end.
        if (draining_) {
            return nullptr;
        }
        enginecommon::PacketPtr packet = reader_.next(streamIndex_);
        if (!packet) {
            draining_ = true;
            // The null packet starts draining, which brings out the frames the decoder still holds
            // back for reordering.
            avcodec_send_packet(context_.get(), nullptr);
            continue;
        }
        if (skipBefore_ != AV_NOPTS_VALUE) {
            // A packet without a duration falls back to the average one; if that is unknown too,
            // the picture is decoded. With a limit of 10800, a packet at 7200 lasting 3600 ends
            // exactly there and is early, while one at 7201 is not.
            const int64_t duration = packet->duration > 0 ? packet->duration : pictureDuration_;
            const bool early = packet->pts != AV_NOPTS_VALUE && duration > 0 &&
                               packet->pts + duration <= skipBefore_;
            // NONREF drops only pictures no other depends on, so later ones still decode
            // correctly. Early reference pictures therefore still come out of next.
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
    // Without this, a decoder that had reached the end would read no packets after a seek. The
    // skipBefore limit is kept and has to be set separately.
    draining_ = false;
}

void StreamDecoder::skipBefore(int64_t pts) {
    skipBefore_ = context_->codec_type == AVMEDIA_TYPE_VIDEO ? pts : AV_NOPTS_VALUE;
    // next touches skip_frame only while a limit is set, so a leftover NONREF would otherwise go
    // on dropping pictures after the limit is removed.
    context_->skip_frame = AVDISCARD_DEFAULT;
}

}  // namespace stelvor
