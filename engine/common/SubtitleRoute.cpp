#include "SubtitleRoute.h"

namespace enginecommon {

namespace {

// A container without a codec list holds its own subtitle format.
bool holds(const AVOutputFormat* container, AVCodecID codec) {
    const int answer = avformat_query_codec(container, codec, FF_COMPLIANCE_NORMAL);
    return answer == 1 || (answer == AVERROR_PATCHWELCOME && container->subtitle_codec == codec);
}

}  // namespace

SubtitleRoute SubtitleRouteInto(const AVOutputFormat* container, AVCodecID codec) {
    SubtitleRoute route;
    if (!container || codec == AV_CODEC_ID_NONE) {
        return route;
    }
    if (holds(container, codec)) {
        route.kind = SubtitleRoute::Copy;
        return route;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    if (!descriptor || !(descriptor->props & AV_CODEC_PROP_TEXT_SUB)) {
        return route;  // pictures are not redrawn into another picture format
    }
    // The text formats in the order a container is best served by them.
    static const AVCodecID kTextFormats[] = {AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_ASS,
                                             AV_CODEC_ID_SUBRIP, AV_CODEC_ID_WEBVTT};
    for (AVCodecID text : kTextFormats) {
        const AVCodec* encoder = avcodec_find_encoder(text);
        if (encoder && holds(container, text)) {
            route.kind = SubtitleRoute::Convert;
            route.encoder = encoder->name;
            return route;
        }
    }
    return route;
}

}  // namespace enginecommon
