#include "TrackTags.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kovrane {

double taggedTrackEnd(const AVFormatContext* ctx, const AVStream* st) {
    if (ctx->iformat == nullptr || std::strcmp(ctx->iformat->name, "matroska,webm") != 0 ||
        ctx->duration <= 0) {
        return 0;
    }
    // The tag gives where the track's last frame ends: "00:01:23.456000000".
    const AVDictionaryEntry* tag =
        av_dict_get(st->metadata, "DURATION", nullptr, AV_DICT_IGNORE_SUFFIX);
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    if (tag == nullptr || std::sscanf(tag->value, "%d:%d:%lf", &hours, &minutes, &seconds) != 3 ||
        hours < 0 || minutes < 0 || seconds < 0) {
        return 0;
    }
    const double start = ctx->start_time == AV_NOPTS_VALUE
                             ? 0.0
                             : ctx->start_time / static_cast<double>(AV_TIME_BASE);
    const double end = hours * 3600.0 + minutes * 60.0 + seconds - start;
    return std::clamp(end, 0.0, ctx->duration / static_cast<double>(AV_TIME_BASE));
}

}  // namespace kovrane
