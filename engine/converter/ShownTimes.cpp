#include "ShownTimes.h"

#include <algorithm>
#include <tuple>

namespace kovrane {

namespace {

// Pictures held back until the earliest of them is known to be shown next:
// more than any H.264 or HEVC stream keeps waiting (its decoded picture
// buffer holds at most 16).
constexpr std::size_t kWindow = 17;

}  // namespace

void ShownTimes::ParserCloser::operator()(AVCodecParserContext* parser) const {
    av_parser_close(parser);
}

bool ShownTimes::applies(const AVStream* stream) {
    const AVCodecParameters* par = stream->codecpar;
    return par->codec_type == AVMEDIA_TYPE_VIDEO &&
           (par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_HEVC) &&
           !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

ShownTimes::ShownTimes(const AVStream* stream)
    : parser_(av_parser_init(stream->codecpar->codec_id)),
      codec_(avcodec_alloc_context3(nullptr)),
      declaredDepth_(std::max(0, stream->codecpar->video_delay)) {
    if (parser_) {
        parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }
    if (codec_ && avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0) {
        codec_.reset();
    }
}

ShownTimes::~ShownTimes() = default;

bool ShownTimes::shownBefore(const Waiting& a, const Waiting& b) {
    return std::tie(a.sequence, a.order, a.serial) < std::tie(b.sequence, b.order, b.serial);
}

void ShownTimes::put(AVPacket* packet) {
    held_.push_back(Held{enginecommon::makePacket(), false});
    Held& held = held_.back();
    av_packet_move_ref(held.packet.get(), packet);
    AVPacket* p = held.packet.get();
    if (p->dts == AV_NOPTS_VALUE || p->size <= 0 || !parser_ || !codec_) {
        // Nothing to place among the pictures: it keeps its own times.
        if (p->pts == AV_NOPTS_VALUE) {
            p->pts = p->dts;
        }
        held.timed = true;
        return;
    }
    if (lastTime_ != AV_NOPTS_VALUE && step_ == 0 && p->dts > lastTime_) {
        step_ = p->dts - lastTime_;
    }
    lastTime_ = p->dts;
    uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(parser_.get(), codec_.get(), &out, &outSize, p->data, p->size, p->pts, p->dts,
                     p->pos);
    const int order = parser_->output_picture_number;
    // A key picture whose count does not go on from the last one's begins
    // a coded sequence, shown after everything before it.
    if (p->flags & AV_PKT_FLAG_KEY) {
        if (keyMet_ && order <= keyOrder_) {
            ++sequence_;
        }
        keyMet_ = true;
        keyOrder_ = order;
    }
    const Waiting picture{sequence_, order, serial_++, &held};
    int later = 0;  // pictures decoded before this one and shown after it
    for (const Waiting& w : waiting_) {
        later += shownBefore(picture, w) ? 1 : 0;
    }
    depth_ = std::max(depth_, later);
    waiting_.push_back(picture);
    times_.push_back(p->dts);
    while (waiting_.size() > kWindow) {
        showNext();
    }
}

void ShownTimes::showNext() {
    const auto next = std::min_element(waiting_.begin(), waiting_.end(), shownBefore);
    next->held->packet->pts = times_.front();
    next->held->timed = true;
    times_.pop_front();
    waiting_.erase(next);
}

bool ShownTimes::take(AVPacket* packet) {
    if (held_.empty() || !held_.front().timed) {
        return false;
    }
    if (!leadFixed_) {
        lead_ =
            static_cast<int64_t>(std::max(declaredDepth_, depth_)) * std::max<int64_t>(step_, 1);
        leadFixed_ = true;
    }
    av_packet_move_ref(packet, held_.front().packet.get());
    held_.pop_front();
    return true;
}

void ShownTimes::finish() {
    while (!waiting_.empty()) {
        showNext();
    }
}

void ShownTimes::restart() {
    held_.clear();
    waiting_.clear();
    times_.clear();
    keyMet_ = false;
    lastTime_ = AV_NOPTS_VALUE;
    // The parser's count goes on from the pictures it saw; a seek lands on
    // a key picture, which sets it anew.
}

}  // namespace kovrane
