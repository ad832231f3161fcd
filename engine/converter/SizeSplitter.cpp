#include "SizeSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "AbandonedEntries.h"
#include "ConvertFailure.h"
#include "EngineLog.h"
#include "StreamTime.h"

namespace kovrane {

namespace {

// Streams whose every packet is a key frame get a cut point this often.
constexpr double kMinSegmentSeconds = 0.5;
// Packets held back for a stream that stops for long (a hole in a copied
// sound, a sound that ends long before the rest of the source is read) go
// out without waiting for it once they take this much memory; the streams'
// stages never run this far apart.
constexpr int64_t kMaxHeldBytes = 256LL * 1024 * 1024;
// Container overhead: a per-file part (headers, index skeleton), a part per
// packet (index entries, block headers) and a share of the payload.
constexpr int64_t kFixedOverhead = 16 * 1024;
constexpr int64_t kPerPacketOverhead = 48;
// MPEG-TS: a PES header and the padding of its last transport packet, plus a
// share of the tables and clock references repeated several times a second.
constexpr int64_t kTsPerPacketOverhead = 260;

}  // namespace

SizeSplitter::SizeSplitter(const std::string& finalPath, const AVOutputFormat* format,
                           int64_t maxBytes, std::vector<AVMediaType> types, int anchor)
    : finalPath_(finalPath),
      format_(format),
      limit_(maxBytes),
      types_(std::move(types)),
      anchor_(anchor),
      anchorAllKeys_(types_[anchor] != AVMEDIA_TYPE_VIDEO),
      latest_(types_.size(), -std::numeric_limits<double>::infinity()),
      ended_(types_.size(), false) {}

SizeSplitter::~SizeSplitter() = default;

int64_t SizeSplitter::estimate(int64_t payload, int64_t packets) const {
    if (std::strcmp(format_->name, "mpegts") == 0) {
        // 4 header bytes in every 188 transport bytes.
        return payload + payload / 45 + packets * kTsPerPacketOverhead + kFixedOverhead;
    }
    return payload + payload / 100 + packets * kPerPacketOverhead + kFixedOverhead;
}

void SizeSplitter::open(const std::vector<OutputStreamParams>& streams) {
    streams_ = streams;
}

void SizeSplitter::write(int stream, enginecommon::PacketPtr packet) {
    const AVRational tb = packet->time_base;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const double time = ts == AV_NOPTS_VALUE ? latest_[stream] : seconds(ts, tb);
    const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : ts;
    if (order != AV_NOPTS_VALUE) {
        latest_[stream] = std::max(latest_[stream], seconds(order, tb));
    }
    const double decoded = order == AV_NOPTS_VALUE ? latest_[stream] : seconds(order, tb);
    int segment = 0;
    if (stream == anchor_) {
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (key &&
            (cuts_.empty() || !anchorAllKeys_ || time - cuts_.back() >= kMinSegmentSeconds)) {
            cuts_.push_back(cuts_.empty() ? std::min(0.0, time) : time);
        }
        segment = cuts_.empty() ? 0 : static_cast<int>(cuts_.size()) - 1;
    }
    heldBytes_ += packet->size;
    if (heldBytes_ > kMaxHeldBytes && !heldTooMuch_) {
        heldTooMuch_ = true;
        logLine(kLogInfo, "The parts of \"" + finalPath_ +
                              "\" go on without waiting for a stream that stopped");
    }
    held_.push_back(Held{stream, std::move(packet), time, decoded, segment});
    flushSegments(false);
}

void SizeSplitter::endStream(int stream) {
    ended_[stream] = true;
    flushSegments(false);
}

bool SizeSplitter::segmentComplete(std::size_t k) const {
    if (cuts_.size() <= k + 1) {
        return false;
    }
    const double end = cuts_[k + 1];
    for (std::size_t s = 0; s < types_.size(); ++s) {
        if (static_cast<int>(s) == anchor_ || types_[s] == AVMEDIA_TYPE_SUBTITLE) {
            continue;
        }
        if (latest_[s] < end && !ended_[s] && heldBytes_ <= kMaxHeldBytes) {
            return false;
        }
    }
    return true;
}

void SizeSplitter::flushSegments(bool final) {
    while (segmentComplete(nextSegment_)) {
        const std::size_t k = nextSegment_;
        const double end = cuts_[k + 1];
        std::vector<Held> segment;
        std::deque<Held> rest;
        for (Held& h : held_) {
            const bool inside =
                h.stream == anchor_ ? h.segment <= static_cast<int>(k) : h.time < end;
            if (inside) {
                heldBytes_ -= h.packet->size;
                segment.emplace_back(std::move(h));
            } else {
                rest.emplace_back(std::move(h));
            }
        }
        held_.swap(rest);
        writeSegment(segment, k == 0 ? 0.0 : cuts_[k]);
        ++nextSegment_;
    }
    if (final && !held_.empty()) {
        std::vector<Held> segment;
        for (Held& h : held_) {
            segment.emplace_back(std::move(h));
        }
        held_.clear();
        heldBytes_ = 0;
        writeSegment(segment,
                     nextSegment_ < cuts_.size() && nextSegment_ > 0 ? cuts_[nextSegment_] : 0.0);
    }
}

void SizeSplitter::writeSegment(std::vector<Held>& segment, double start) {
    if (segment.empty()) {
        return;
    }
    int64_t payload = 0;
    for (const Held& h : segment) {
        payload += h.packet->size;
    }
    const int64_t packets = static_cast<int64_t>(segment.size());
    if (writer_ && partSegments_ > 0 &&
        estimate(partPayload_ + payload, partPackets_ + packets) > limit_) {
        endPart();
    }
    if (!writer_) {
        startPart(files_.empty() ? 0.0 : start);
    }
    if (partSegments_ == 0 && estimate(payload, packets) > limit_) {
        throw StageError(FailureKind::SplitImpossible,
                         "A stretch between two key frames needs about " +
                             std::to_string(estimate(payload, packets)) +
                             " bytes and cannot fit into parts of " + std::to_string(limit_) +
                             " bytes");
    }
    for (Held& h : interleaved(segment)) {
        AVPacket* p = h.packet.get();
        const int64_t shift = toTicks(partOrigin_, p->time_base);
        if (p->pts != AV_NOPTS_VALUE) {
            p->pts -= shift;
        }
        if (p->dts != AV_NOPTS_VALUE) {
            p->dts -= shift;
        }
        writer_->write(h.stream, p);
        given_.back()[h.stream] = true;
    }
    partPayload_ += payload;
    partPackets_ += packets;
    ++partSegments_;
}

// The packets of a segment by their decoding times, each stream's in the
// order it came in (ties: the lower stream first), whatever order the
// streams' stages handed them over in.
std::vector<SizeSplitter::Held> SizeSplitter::interleaved(std::vector<Held>& segment) const {
    std::vector<std::deque<Held*>> streams(types_.size());
    for (Held& h : segment) {
        streams[h.stream].push_back(&h);
    }
    std::vector<Held> result;
    result.reserve(segment.size());
    for (;;) {
        std::deque<Held*>* first = nullptr;
        for (std::deque<Held*>& s : streams) {
            if (!s.empty() && (first == nullptr || s.front()->order < first->front()->order)) {
                first = &s;
            }
        }
        if (first == nullptr) {
            return result;
        }
        result.push_back(std::move(*first->front()));
        first->pop_front();
    }
}

void SizeSplitter::startPart(double origin) {
    const int n = static_cast<int>(files_.size()) + 1;
    // The folder was swept for the first part.
    files_.push_back(std::make_unique<TemporaryOutput>(partPath(finalPath_, n), n == 1));
    writer_ = std::make_unique<Writer>(files_.back()->descriptor(), files_.back()->path(),
                                       files_.back()->finalPath(), format_);
    writer_->open(streams_);
    given_.emplace_back(types_.size(), false);
    partOrigin_ = origin;
    partPayload_ = 0;
    partPackets_ = 0;
    partSegments_ = 0;
}

void SizeSplitter::endPart() {
    writer_->finish();
    const int64_t size = writer_->bytes();
    if (size > limit_) {
        throw StageError(FailureKind::SplitImpossible, "Part " + std::to_string(files_.size()) +
                                                           " came out at " + std::to_string(size) +
                                                           " bytes, over the limit of " +
                                                           std::to_string(limit_) + " bytes");
    }
    logLine(kLogInfo, "Finished part " + std::to_string(files_.size()) + " of \"" + finalPath_ +
                          "\": " + std::to_string(size) + " bytes");
    closedBytes_ += size;
    writer_.reset();
}

void SizeSplitter::finish() {
    flushSegments(true);
    if (writer_) {
        endPart();
    }
}

int64_t SizeSplitter::bytesWritten() const {
    return closedBytes_ + (writer_ ? writer_->bytes() : 0);
}

std::vector<TemporaryOutput*> SizeSplitter::files() {
    std::vector<TemporaryOutput*> result;
    for (auto& f : files_) {
        result.push_back(f.get());
    }
    return result;
}

void SizeSplitter::commit(const ReplaceableFiles& replaceable) {
    if (files_.size() == 1) {
        files_.front()->setFinalPath(finalPath_);
        files_.front()->commit(replaceable);
        finalPath_ = files_.front()->finalPath();
        return;
    }
    // The parts keep one name: when one of theirs is taken, those renamed
    // already go back and the series takes the next free name.
    const std::string asked = finalPath_;
    for (int tries = 1;; ++tries) {
        std::vector<TemporaryOutput*> committed;
        // A series whose names are not all to be had is not begun: a file
        // one part would replace stays when another part's name is taken.
        bool clash = false;
        for (std::size_t k = 0; k < files_.size() && !clash; ++k) {
            clash = !nameAvailable(partPath(finalPath_, static_cast<int>(k) + 1), replaceable);
        }
        const bool noted = !clash && noteSeries();
        try {
            for (std::size_t k = 0; k < files_.size() && !clash; ++k) {
                files_[k]->setFinalPath(partPath(finalPath_, static_cast<int>(k) + 1));
                clash = !files_[k]->tryCommit(replaceable);
                if (!clash) {
                    committed.push_back(files_[k].get());
                }
            }
            if (clash && !takeBack(committed)) {
                throw StageError(FailureKind::OutputError,
                                 "The parts of \"" + finalPath_ +
                                     "\" could not take another name when one of theirs was taken");
            }
            if (clash && tries == kOutputNameTries) {
                throw StageError(FailureKind::OutputError,
                                 "The parts of \"" + asked +
                                     "\" and of the next names after it are taken");
            }
        } catch (const StageError& error) {
            // Half a set of parts is no result: the ones renamed go back,
            // and every finished part is kept where it is, for the user.
            takeBack(committed);
            if (noted) {
                TarvoBased::forgetSeries(finalPath_);
            }
            std::vector<std::string> kept;
            for (auto& f : files_) {
                kept.push_back(f->leaveToUser());
            }
            throw keptForUser(error, kept);
        }
        if (noted) {
            TarvoBased::forgetSeries(finalPath_);
        }
        if (!clash) {
            break;
        }
        finalPath_ = nextOutputName(finalPath_);
    }
    // The files the Overwrite rule gave up go only now that every part has
    // its name.
    for (auto& f : files_) {
        f->dropGivenUp();
    }
}

bool SizeSplitter::noteSeries() const {
    std::vector<TarvoBased::SeriesPart> parts;
    for (std::size_t k = 0; k < files_.size(); ++k) {
        parts.push_back({files_[k]->descriptor(), partPath(finalPath_, static_cast<int>(k) + 1)});
    }
    if (!TarvoBased::noteSeries(finalPath_, parts)) {
        logLine(kLogWarning, "Cannot note the parts of \"" + finalPath_ +
                                 "\" as finished: should the program be killed before each has "
                                 "its name, a sweep takes those left for unfinished ones");
        return false;
    }
    return true;
}

bool SizeSplitter::takeBack(const std::vector<TemporaryOutput*>& committed) {
    bool back = true;
    for (TemporaryOutput* f : committed) {
        back = f->takeBack() && back;
    }
    return back;
}

std::vector<std::string> SizeSplitter::finalPaths() const {
    if (files_.size() == 1) {
        return {finalPath_};
    }
    std::vector<std::string> result;
    for (const auto& f : files_) {
        result.push_back(f->finalPath());
    }
    return result;
}

}  // namespace kovrane
