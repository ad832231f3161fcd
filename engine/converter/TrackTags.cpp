#include "TrackTags.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "StreamTime.h"

namespace kovrane {

namespace {

const char* tagOf(const AVStream* st, const char* key) {
    const AVDictionaryEntry* tag = av_dict_get(st->metadata, key, nullptr, 0);
    return tag != nullptr ? tag->value : nullptr;
}

// Whether the track's DURATION is one of the statistics tags the file's own
// writer made: the tags name it as their writer, and DURATION among them.
bool writersStatistics(const AVStream* st, const MatroskaWriter& writer) {
    const char* app = tagOf(st, "_STATISTICS_WRITING_APP");
    const char* names = tagOf(st, "_STATISTICS_TAGS");
    if (app == nullptr || names == nullptr || writer.writingApp.empty() ||
        writer.writingApp != app) {
        return false;
    }
    const std::string listed = std::string(" ") + names + " ";
    return listed.find(" DURATION ") != std::string::npos;
}

}  // namespace

double taggedTrackEnd(const AVFormatContext* ctx, const AVStream* st,
                      const MatroskaWriter& writer) {
    if (ctx->iformat == nullptr || std::strcmp(ctx->iformat->name, "matroska,webm") != 0 ||
        ctx->duration <= 0) {
        return 0;
    }
    // The tag gives a time: "00:01:23.456000000".
    const AVDictionaryEntry* tag =
        av_dict_get(st->metadata, "DURATION", nullptr, AV_DICT_IGNORE_SUFFIX);
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    if (tag == nullptr || std::sscanf(tag->value, "%d:%d:%lf", &hours, &minutes, &seconds) != 3 ||
        hours < 0 || minutes < 0 || seconds < 0) {
        return 0;
    }
    const double start = secondsOrZero(ctx->start_time, AV_TIME_BASE_Q);
    const double stated = hours * 3600.0 + minutes * 60.0 + seconds;
    double end = 0;
    if (writersStatistics(st, writer)) {
        // How long the track lasts from its first timestamp.
        const double first =
            st->start_time == AV_NOPTS_VALUE ? start : secondsOrZero(st->start_time, st->time_base);
        end = first + stated - start;
    } else if (writer.muxingApp.rfind("Lavf", 0) == 0) {
        // Where the track ends, libavformat's own, however the file came.
        end = stated - start;
    } else {
        return 0;
    }
    return std::clamp(end, 0.0, secondsOrZero(ctx->duration, AV_TIME_BASE_Q));
}

}  // namespace kovrane
