#include "AviIndex.h"

namespace kovrane {

namespace {

// An index entry gives where its chunk's head begins; the packet's data
// follow the head's four bytes of ID and four of size.
constexpr int64_t kChunkHead = 8;

}  // namespace

AviIndex::AviIndex(const AVFormatContext* ctx) : tracks_(ctx->nb_streams) {
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* st = ctx->streams[i];
        const int count = avformat_index_get_entries_count(st);
        for (int n = 0; n < count; ++n) {
            const AVIndexEntry* entry = avformat_index_get_entry(st, n);
            if (entry != nullptr) {
                tracks_[i].byPosition[entry->pos] = Entry{entry->timestamp, n};
            }
        }
    }
}

long AviIndex::follow(AVPacket* packet) {
    const int index = packet->stream_index;
    if (index < 0 || index >= static_cast<int>(tracks_.size()) || packet->pos < 0) {
        return 0;
    }
    Track& track = tracks_[index];
    auto found = track.byPosition.find(packet->pos - kChunkHead);
    if (found == track.byPosition.end()) {
        found = track.byPosition.find(packet->pos);
    }
    long skipped = 0;
    // A chunk the demuxer hands out in several packets is one entry.
    if (found != track.byPosition.end() && packet->pos != track.lastPos) {
        const Entry& entry = found->second;
        if (track.last >= 0 && entry.number > track.last + 1 && packet->dts != AV_NOPTS_VALUE) {
            skipped = entry.number - track.last - 1;
            track.shift = entry.timestamp - packet->dts;
        }
        track.last = entry.number;
    }
    track.lastPos = packet->pos;
    if (track.shift != 0) {
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts += track.shift;
        }
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts += track.shift;
        }
    }
    return skipped;
}

void AviIndex::restart() {
    for (Track& track : tracks_) {
        track.last = -1;
        track.lastPos = -1;
        track.shift = 0;
    }
}

}  // namespace kovrane
