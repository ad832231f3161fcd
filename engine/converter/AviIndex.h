// The index an AVI file keeps of its chunks, held against the packets its
// demuxer reads. The demuxer times each packet by the chunks of its stream
// it has read so far; where damaged data made it skip chunks (a stretch of
// zeros in the middle of the file, say), every packet after them would come
// early by what it skipped, the hole closed up as if nothing were missing.
// The index gives each chunk its place: a packet whose chunk comes after
// index entries of its stream that were never read is timed by its entry,
// and so are the packets after it, and the entries skipped are counted as
// data lost. A file cut short has no index, and nothing is done.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kovrane {

class AviIndex {
public:
    // The index entries libavformat read from ctx's file.
    explicit AviIndex(const AVFormatContext* ctx);

    // Times packet, the next one read, by its chunk's entry where chunks of
    // its stream were skipped before it (and by the same shift the packets
    // after it); answers how many were skipped.
    long follow(AVPacket* packet);
    // Reading goes on from another place (a seek): the demuxer times the
    // packets by the index from there.
    void restart();

private:
    struct Entry {
        int64_t timestamp = 0;
        long number = 0;  // its place among its stream's entries
    };
    struct Track {
        std::unordered_map<int64_t, Entry> byPosition;
        long last = -1;        // the entry of the last chunk read
        int64_t lastPos = -1;  // where the last packet read lies
        int64_t shift = 0;     // ticks the packets are moved by
    };
    std::vector<Track> tracks_;
};

}  // namespace kovrane
