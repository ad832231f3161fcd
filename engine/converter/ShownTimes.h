// The presentation times of an AVI's reordered H.264 and HEVC pictures. An
// AVI times its chunks alone, one a tick, in the order the pictures are
// decoded: the pictures are shown at those times in the order their picture
// order counts give, the n-th picture shown at the n-th packet's decoding
// time (as a decoder shows them, Decoder::timeByDecodingOrder). The
// demuxer's own guess from the decoding times misplaces pictures that are
// shown before pictures decoded ahead of them, so a copy that ends or
// begins by the pictures' times would lose or double pictures. Packets go
// in and come out in decoding order, each with its presentation time; the
// decoding times stay as they were (a copy moves them back by
// decodingLead() where its container keeps presentation times).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "AvHandles.h"

namespace kovrane {

class ShownTimes {
public:
    // Whether the pictures of stream are ordered by picture order counts
    // that the codec's parser reads (H.264, HEVC).
    static bool applies(const AVStream* stream);

    // stream: a video stream that applies().
    explicit ShownTimes(const AVStream* stream);
    ~ShownTimes();
    ShownTimes(const ShownTimes&) = delete;
    ShownTimes& operator=(const ShownTimes&) = delete;

    // Takes packet over (it is left empty), the next one in decoding order.
    void put(AVPacket* packet);
    // Moves the earliest packet in decoding order whose presentation time
    // is known into packet; false when there is none yet.
    bool take(AVPacket* packet);
    // The data ended: every packet put is given its time.
    void finish();
    // After a seek: the packets held go and the order starts afresh.
    void restart();

    // Ticks of the stream's time base by which the decoding times of the
    // packets taken must move back so that no picture is decoded after it
    // is shown: the reorder depth the stream declares, or the deepest met
    // before the first packet was taken, in pictures. Fixed from the first
    // packet taken on.
    int64_t decodingLead() const { return lead_; }

private:
    struct Held {
        enginecommon::PacketPtr packet;
        bool timed = false;
    };
    // A picture waiting for its presentation time: its place in the order
    // shown, and its packet.
    struct Waiting {
        int64_t sequence;
        int order;
        int64_t serial;
        Held* held;
    };
    static bool shownBefore(const Waiting& a, const Waiting& b);
    void showNext();

    struct ParserCloser {
        void operator()(AVCodecParserContext* parser) const;
    };
    std::unique_ptr<AVCodecParserContext, ParserCloser> parser_;
    enginecommon::CodecContextPtr codec_;
    int declaredDepth_ = 0;
    std::deque<Held> held_;         // in decoding order
    std::vector<Waiting> waiting_;  // pictures not shown yet
    std::deque<int64_t> times_;     // decoding times no picture took yet
    int64_t sequence_ = 0;          // coded sequences met: each restarts the order count
    bool keyMet_ = false;
    int keyOrder_ = 0;  // the order count of the last key picture
    int64_t serial_ = 0;
    int depth_ = 0;     // the deepest reordering met, in pictures
    int64_t step_ = 0;  // the first step between decoding times
    int64_t lastTime_ = AV_NOPTS_VALUE;
    int64_t lead_ = 0;
    bool leadFixed_ = false;
};

}  // namespace kovrane
