#include "PacketReader.h"

#include "AvmLog.h"
#include "FFmpegError.h"
#include "SeekStart.h"

namespace stelvor {
namespace {

// About a minute of high-definition video, or hours of audio.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// How far back a seek steps to find a key picture (AV_TIME_BASE units).
constexpr int64_t kStepsBack[] = {1 * AV_TIME_BASE, 3 * AV_TIME_BASE, 7 * AV_TIME_BASE,
                                  15 * AV_TIME_BASE};
// Packets read looking for a key picture before the search gives up.
constexpr size_t kKeyLookahead = 4096;

}  // namespace

PacketReader::PacketReader(enginecommon::InputFormatPtr input) : input_(std::move(input)) {}

void PacketReader::setWanted(int streamIndex, bool wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wanted) {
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
    if (!own->second.packets.empty()) {
        enginecommon::PacketPtr packet = std::move(own->second.packets.front());
        own->second.packets.pop_front();
        own->second.bytes -= static_cast<size_t>(packet->size);
        return packet;
    }
    while (enginecommon::PacketPtr packet = readPacket()) {
        if (packet->stream_index == streamIndex) {
            return packet;
        }
        auto other = queues_.find(packet->stream_index);
        if (other != queues_.end()) {
            push(other->second, std::move(packet));
        }
    }
    return nullptr;
}

enginecommon::PacketPtr PacketReader::readPacket() {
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
            endOfFile_ = true;
            break;
        }
        return packet;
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

int PacketReader::wantedVideo() const {
    for (const auto& entry : queues_) {
        const AVStream* st = input_->streams[entry.first];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return entry.first;
        }
    }
    return -1;
}

int PacketReader::place(int64_t target) {
    endOfFile_ = false;
    int result = av_seek_frame(input_.get(), -1, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        result = avformat_seek_file(input_.get(), -1, INT64_MIN, target, INT64_MAX, 0);
    }
    return result;
}

bool PacketReader::placeAtBeginning() {
    endOfFile_ = false;
    return enginecommon::SeekToBeginning(input_.get()) >= 0;
}

PacketReader::KeyPicture PacketReader::readToKeyPicture(int video, int64_t target) {
    const AVRational base = input_->streams[video]->time_base;
    size_t read = 0;
    while (enginecommon::PacketPtr packet = readPacket()) {
        const bool picture = packet->stream_index == video;
        if (picture && (packet->flags & AV_PKT_FLAG_KEY)) {
            const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const bool before =
                stamp == AV_NOPTS_VALUE || av_rescale_q(stamp, base, AV_TIME_BASE_Q) <= target;
            push(queues_[video], std::move(packet));
            return before ? KeyPicture::AtOrBefore : KeyPicture::After;
        }
        // Pictures before the first key picture cannot be decoded.
        auto queue = queues_.find(packet->stream_index);
        if (!picture && queue != queues_.end()) {
            push(queue->second, std::move(packet));
        }
        if (++read >= kKeyLookahead) {
            return KeyPicture::AtOrBefore;
        }
    }
    return KeyPicture::None;
}

bool PacketReader::seek(int64_t target) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropQueued();
    const int result = place(target);
    if (result < 0) {
        const int64_t start = input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
        if (input_->duration != AV_NOPTS_VALUE && target >= start + input_->duration) {
            endOfFile_ = true;
            return true;
        }
        logLine(kLogWarning, std::string("Seeking in \"") + input_->url +
                                 "\" failed: " + ffmpegErrorText(result));
        return false;
    }
    // Formats without an index (transport and program streams) land on any
    // packet at or before the target, often after the key picture the
    // target's picture is decoded from: step back until reading starts at a
    // key picture at or before the target, or from the beginning.
    const int video = wantedVideo();
    if (video < 0) {
        return true;
    }
    const int64_t start = input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
    KeyPicture key = readToKeyPicture(video, target);
    for (int64_t back : kStepsBack) {
        if (key == KeyPicture::AtOrBefore) {
            return true;
        }
        const int64_t aim = target - back;
        if (aim <= start) {
            break;
        }
        dropQueued();
        if (place(aim) < 0) {
            break;
        }
        key = readToKeyPicture(video, target);
    }
    if (key == KeyPicture::AtOrBefore) {
        return true;
    }
    dropQueued();
    if (!placeAtBeginning()) {
        logLine(kLogWarning,
                std::string("Cannot go back to the beginning of \"") + input_->url + "\"");
        return false;
    }
    readToKeyPicture(video, target);
    return true;
}

}  // namespace stelvor
