/*
 * Rewinds a demuxer by byte position where its format suits that, otherwise by time.
 */
#include "SeekStart.h"

namespace enginecommon {

int SeekToBeginning(AVFormatContext* input) {
    const int flags = input->iformat->flags;
    if ((flags & AVFMT_TS_DISCONT) && !(flags & AVFMT_NO_BYTE_SEEK)) {
        const int result = av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE);
        if (result >= 0) {
            return result;
        }
    }
    // Also reached when the byte seek fails; start as upper bound forbids landing later.
    const int64_t start = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
    return avformat_seek_file(input, -1, INT64_MIN, start, start, 0);
}

}  // namespace enginecommon
