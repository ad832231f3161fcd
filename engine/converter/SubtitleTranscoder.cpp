/*
 * Decodes each subtitle packet into an event and encodes that event again in the output format.
 * The constructor opens the decoder first, because the encoder is set up from what the open
 * decoder reports: its header and its picture size. After that each convert call stands for one
 * packet and gives back one packet or null. A packet that cannot be decoded is counted and
 * skipped, while a failing encoder ends the work with an exception.
 */
#include "SubtitleTranscoder.h"

#include <cstring>
#include <vector>

#include "ConvertFailure.h"
#include "EngineLog.h"

namespace kovrane {

namespace {

// Room for one encoded subtitle event.
constexpr int kMaxSubtitleBytes = 1 << 20;

bool isText(AVCodecID id) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    return d && (d->props & AV_CODEC_PROP_TEXT_SUB);
}

// Frees the decoded event's rectangles on each way out of convert, the early returns and the
// throws included. It starts zeroed, so freeing it before anything was decoded does no harm.
struct SubtitleHolder {
    AVSubtitle sub{};
    ~SubtitleHolder() { avsubtitle_free(&sub); }
};

}  // namespace

SubtitleTranscoder::SubtitleTranscoder(const AVStream* stream, const std::string& encoderName,
                                       bool globalHeader)
    : label_("subtitle stream #" + std::to_string(stream->index)) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    // The name may belong to an encoder of sound or pictures, which would be found but is no use
    // here.
    if (!encoder || encoder->type != AVMEDIA_TYPE_SUBTITLE) {
        throw StageError(
            FailureKind::EncoderMissing,
            "The subtitle encoder \"" + encoderName + "\" is not available in this FFmpeg build");
    }
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        throw StageError(FailureKind::CodecError, "No decoder for " + label_);
    }
    // FFmpeg's codecs do not turn text into pictures or back, so a mixed pair is turned down
    // before either codec is opened.
    if (isText(stream->codecpar->codec_id) != isText(encoder->id)) {
        throw StageError(FailureKind::BadJob,
                         std::string("Cannot turn ") +
                             (isText(stream->codecpar->codec_id) ? "text" : "picture") +
                             " subtitles (" + decoder->name + ") into " + encoder->name);
    }
    decoder_.reset(avcodec_alloc_context3(decoder));
    encoder_.reset(avcodec_alloc_context3(encoder));
    if (!decoder_ || !encoder_) {
        throw StageError(FailureKind::CodecError, "Out of memory for " + label_);
    }
    avcodec_parameters_to_context(decoder_.get(), stream->codecpar);
    // With this set, the decoder can give the event's pts in AV_TIME_BASE_Q; without it the pts
    // stays unset and convert has to work it out from the packet.
    decoder_->pkt_timebase = stream->time_base;
    int err = avcodec_open2(decoder_.get(), decoder, nullptr);
    if (err < 0) {
        throw StageError(FailureKind::CodecError,
                         "Cannot open the decoder of " + label_ + ": " + avErrorText(err));
    }
    // Text encoders take their styles from the decoder's header.
    if (decoder_->subtitle_header_size > 0) {
        // Allocated with FFmpeg's allocator because the encoder's context owns the header and
        // frees it. The extra zeroed byte ends the text for code that reads it as a C string; the
        // stated size leaves it out.
        encoder_->subtitle_header =
            static_cast<uint8_t*>(av_mallocz(decoder_->subtitle_header_size + 1));
        if (!encoder_->subtitle_header) {
            throw StageError(FailureKind::CodecError, "Out of memory for " + label_);
        }
        std::memcpy(encoder_->subtitle_header, decoder_->subtitle_header,
                    decoder_->subtitle_header_size);
        encoder_->subtitle_header_size = decoder_->subtitle_header_size;
    }
    encoder_->time_base = AV_TIME_BASE_Q;
    encoder_->width = decoder_->width;
    encoder_->height = decoder_->height;
    if (globalHeader) {
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    err = avcodec_open2(encoder_.get(), encoder, nullptr);
    if (err < 0) {
        throw StageError(FailureKind::CodecError, "Cannot open the subtitle encoder \"" +
                                                      encoderName + "\": " + avErrorText(err));
    }
}

enginecommon::PacketPtr SubtitleTranscoder::convert(const AVPacket* packet) {
    SubtitleHolder holder;
    int got = 0;
    const int err =
        avcodec_decode_subtitle2(decoder_.get(), &holder.sub, &got, const_cast<AVPacket*>(packet));
    if (err < 0) {
        ++damage_;
        logDamage("decoder", label_ + ": undecodable subtitle: " + avErrorText(err), damage_);
        return nullptr;
    }
    if (!got || holder.sub.num_rects == 0) {
        return nullptr;
    }
    AVSubtitle& sub = holder.sub;
    if (sub.pts == AV_NOPTS_VALUE) {
        // This fallback relies on the caller having set packet->time_base.
        sub.pts = av_rescale_q(packet->pts, packet->time_base, AV_TIME_BASE_Q);
    }
    // The event's own start offset goes into its timestamp.
    sub.pts += av_rescale_q(sub.start_display_time, AVRational{1, 1000}, AV_TIME_BASE_Q);
    // Both display times are milliseconds counted from pts, so moving pts on by the start shortens
    // the end by as much. With pts at 10 s, start 500 and end 2500, the event begins at 10.5 s and
    // its end becomes 2000. The start must be 0 afterwards, as avcodec_encode_subtitle refuses an
    // event with another value.
    sub.end_display_time -= sub.start_display_time;
    sub.start_display_time = 0;
    std::vector<uint8_t> buffer(kMaxSubtitleBytes);
    const int size = avcodec_encode_subtitle(encoder_.get(), buffer.data(),
                                             static_cast<int>(buffer.size()), &sub);
    if (size < 0) {
        throw StageError(FailureKind::CodecError,
                         "The subtitle encoder failed on " + label_ + ": " + avErrorText(size));
    }
    enginecommon::PacketPtr out = enginecommon::makePacket();
    if (av_new_packet(out.get(), size) < 0) {
        throw StageError(FailureKind::CodecError, "Out of memory for a subtitle");
    }
    std::memcpy(out->data, buffer.data(), size);
    // Subtitles are not reordered, so decoding and showing times are the same.
    out->pts = out->dts = sub.pts;
    out->duration = av_rescale_q(sub.end_display_time, AVRational{1, 1000}, AV_TIME_BASE_Q);
    out->time_base = AV_TIME_BASE_Q;
    return out;
}

}  // namespace kovrane
