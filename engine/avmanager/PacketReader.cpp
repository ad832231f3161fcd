/*
 * Splits one demuxer's packets into a queue for each wanted stream. A stream counts as wanted
 * while it has an entry in queues_, so setWanted must come before next. A call to next serves the
 * stream's own queue first, then reads the file and files packets of other wanted streams on the
 * way. A seek empties the queues but keeps their entries.
 */
#include "PacketReader.h"

#include "AvmLog.h"
#include "FFmpegError.h"

namespace stelvor {
namespace {

// About a minute of high-definition video, or hours of audio.
constexpr size_t kMaxQueuedBytes = 64u << 20;

}  // namespace

PacketReader::PacketReader(enginecommon::InputFormatPtr input) : input_(std::move(input)) {}

void PacketReader::setWanted(int streamIndex, bool wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wanted) {
        // The lookup alone creates an empty queue; a stream already wanted keeps its packets.
        queues_[streamIndex];
    } else {
        queues_.erase(streamIndex);
    }
}

enginecommon::PacketPtr PacketReader::next(int streamIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto own = queues_.find(streamIndex);
    if (own == queues_.end()) {
        return nullptr;
    }
    // Queued packets lie earlier in the file than anything still to be read, so they must go out
    // first to keep file order.
    if (!own->second.packets.empty()) {
        enginecommon::PacketPtr packet = std::move(own->second.packets.front());
        own->second.packets.pop_front();
        own->second.bytes -= static_cast<size_t>(packet->size);
        return packet;
    }
    while (!endOfFile_) {
        enginecommon::PacketPtr packet(av_packet_alloc());
        if (!packet) {
            throw std::bad_alloc();
        }
        const int read = av_read_frame(input_.get(), packet.get());
        if (read == AVERROR(EAGAIN)) {
            continue;
        }
        if (read < 0) {
            if (read != AVERROR_EOF) {
                logLine(kLogWarning, std::string("Reading \"") + input_->url +
                                         "\" stopped: " + ffmpegErrorText(read));
            }
            // The flag stays set until a seek, so a read error also ends reading for the other
            // streams, once their queues are used up.
            endOfFile_ = true;
            break;
        }
        if (packet->stream_index == streamIndex) {
            return packet;
        }
        // A packet of a stream without a queue is freed at the end of this pass.
        auto other = queues_.find(packet->stream_index);
        if (other != queues_.end()) {
            push(other->second, std::move(packet));
        }
    }
    return nullptr;
}

std::vector<enginecommon::PacketPtr> PacketReader::takeQueued(int streamIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<enginecommon::PacketPtr> taken;
    auto own = queues_.find(streamIndex);
    if (own != queues_.end()) {
        for (auto& packet : own->second.packets) {
            taken.push_back(std::move(packet));
        }
        own->second.packets.clear();
        own->second.bytes = 0;
    }
    return taken;
}

void PacketReader::push(Queue& queue, enginecommon::PacketPtr packet) {
    queue.bytes += static_cast<size_t>(packet->size);
    queue.packets.push_back(std::move(packet));
    // With 63 MiB queued, a 2 MiB packet makes 65 MiB, and the oldest packets go until at most 64
    // MiB remain. The newest packet is kept even if it alone exceeds the bound.
    while (queue.bytes > kMaxQueuedBytes && queue.packets.size() > 1) {
        queue.bytes -= static_cast<size_t>(queue.packets.front()->size);
        queue.packets.pop_front();
        if (!queue.trimmed) {
            queue.trimmed = true;
            logLine(kLogWarning, std::string("Packets of a stream of \"") + input_->url +
                                     "\" that nobody reads are being dropped");
        }
    }
}

void PacketReader::dropQueued() {
    for (auto& entry : queues_) {
        entry.second.packets.clear();
        entry.second.bytes = 0;
    }
}

bool PacketReader::seek(int64_t target) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Done before the seek is tried, so the queued packets are gone even when it fails.
    dropQueued();
    int result = -1;
    const int64_t first = input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
    if (target <= first && !(input_->iformat->flags & AVFMT_NO_BYTE_SEEK)) {
        // The beginning is the first byte: a search by time can land past
        // the first key frame (transport streams), losing its pictures.
        result = av_seek_frame(input_.get(), -1, 0, AVSEEK_FLAG_BYTE);
    }
    // Also taken when no byte seek was tried, as result starts at -1.
    if (result < 0) {
        result = av_seek_frame(input_.get(), -1, target, AVSEEK_FLAG_BACKWARD);
    }
    if (result < 0) {
        // The last attempt accepts a position on either side of the target, so reading may resume
        // after it.
        result = avformat_seek_file(input_.get(), -1, INT64_MIN, target, INT64_MAX, 0);
    }
    if (result >= 0) {
        endOfFile_ = false;
        return true;
    }
    const int64_t start = input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
    // With a start of 1 s and a duration of 10 s, a failed seek to 11 s or later counts as
    // reaching the end, and next then returns null.
    if (input_->duration != AV_NOPTS_VALUE && target >= start + input_->duration) {
        endOfFile_ = true;
        return true;
    }
    logLine(kLogWarning,
            std::string("Seeking in \"") + input_->url + "\" failed: " + ffmpegErrorText(result));
    return false;
}

}  // namespace stelvor
