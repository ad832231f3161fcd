/*
 * Maps libavformat streams to the media libraries' stream types and gives each stream of a file an
 * id. The ids come from the container or, failing that, from the stream positions, and they are
 * unique within the file either way.
 */
#include "StreamIds.h"

#include <set>

#include "AVBased/avbase_types.h"

namespace stelvor {

int streamTypeOf(const AVStream* stream) {
    switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // Cover art is stored as a video stream but is a still image, so it must not be taken
            // for the movie's picture.
            if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
                return AVBased::STREAM_TYPE_NONE;
            }
            return AVBased::STREAM_TYPE_VIDEO;
        case AVMEDIA_TYPE_AUDIO:
            return AVBased::STREAM_TYPE_AUDIO;
        case AVMEDIA_TYPE_SUBTITLE:
            return AVBased::STREAM_TYPE_SUBTITLE;
        default:
            return AVBased::STREAM_TYPE_NONE;
    }
}

const char* streamKindName(int type) {
    switch (type) {
        case AVBased::STREAM_TYPE_VIDEO:
            return "video";
        case AVBased::STREAM_TYPE_AUDIO:
            return "audio";
        default:
            return "subtitle";
    }
}

std::vector<int> streamIds(const AVFormatContext* input) {
    const int count = static_cast<int>(input->nb_streams);
    std::vector<int> ids(count);
    std::set<int> seen;
    // Demuxers that show their ids (transport and program streams, MP4, ...)
    // take them from the file; others may leave arbitrary numbers there.
    bool ownIds = (input->iformat->flags & AVFMT_SHOW_IDS) != 0;
    // One unusable or repeated id rejects them all, since mixing ids with positions could clash:
    // 256 and 257 are kept, but 256 and 256 become 0 and 1.
    for (int i = 0; i < count && ownIds; ++i) {
        const int id = input->streams[i]->id;
        const bool usable = id > 0 && id < AVBased::STREAM_ID_COPY_BIT;
        ownIds = usable && seen.insert(id).second;
    }
    for (int i = 0; i < count; ++i) {
        ids[i] = ownIds ? input->streams[i]->id : i;
    }
    return ids;
}

}  // namespace stelvor
