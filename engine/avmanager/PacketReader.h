// The demuxing side of a source: reads packets of an opened media file and
// hands each wanted stream its own, in file order.
//
// The video and audio sides of a source read from their own threads; a
// packet read for one side while the other is wanted waits in that side's
// queue. A queue that nobody drains is cut from its oldest end at a bound,
// so a caller that reads only one stream cannot make memory grow without
// limit. All operations lock the reader; they throw only std::bad_alloc and
// CBaseException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "AvHandles.h"

namespace stelvor {

class PacketReader {
public:
    explicit PacketReader(enginecommon::InputFormatPtr input);

    // The opened file; its streams and codec parameters may be read from any
    // thread, its reading state only through this reader.
    const AVFormatContext* input() const { return input_.get(); }
    AVStream* stream(int index) const { return input_->streams[index]; }

    // Keeps (or stops keeping) the packets of a stream; stopping drops what
    // is queued for it.
    void setWanted(int streamIndex, bool wanted);

    // The next packet of a wanted stream; null at the end of the file (or
    // after a read error, which is logged).
    enginecommon::PacketPtr next(int streamIndex);
    // The packets of a wanted stream read so far while other streams were
    // read, without reading further (for sparse streams that follow the
    // others, such as subtitles).
    std::vector<enginecommon::PacketPtr> takeQueued(int streamIndex);

    // Positions reading at or before target (AV_TIME_BASE units, the file's
    // own time) and drops every queued packet. A target past the end of the
    // file leaves the reader at its end. False when the file cannot seek.
    bool seek(int64_t target);

private:
    struct Queue {
        std::deque<enginecommon::PacketPtr> packets;
        size_t bytes = 0;
        bool trimmed = false;
    };

    void push(Queue& queue, enginecommon::PacketPtr packet);
    void dropQueued();

    std::mutex mutex_;
    enginecommon::InputFormatPtr input_;
    std::map<int, Queue> queues_;
    bool endOfFile_ = false;
};

}  // namespace stelvor
