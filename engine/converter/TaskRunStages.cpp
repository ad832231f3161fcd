// The reader and writer stages of a TaskRun: packets from the source to the
// stages that take them, and from the writer queue into the output files.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineLog.h"
#include "MuxStage.h"
#include "StreamTime.h"
#include "TaskRun.h"

namespace kovrane {

namespace {

// A transcoded stream is read this far past the end of the range, so frames
// reordered behind later packets still reach the decoder.
constexpr double kReadPastEndSeconds = 1.0;

}  // namespace

void TaskRun::readerStage() {
    for (enginecommon::PacketPtr& packet : primed_) {
        if (!dispatch(std::move(packet))) {
            return;
        }
    }
    primed_.clear();
    for (;;) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        if (!reader_->read(packet.get())) {
            sourceEnded_ = true;
            return;
        }
        if (!dispatch(std::move(packet))) {
            return;
        }
    }
}

// Hands one packet to its stream's stage. False when every chosen stream is
// past the end of the range, so reading can stop.
bool TaskRun::dispatch(enginecommon::PacketPtr packet) {
    Route& route = routes_[packet->stream_index];
    if (route.kind == Route::None || route.done) {
        return true;
    }
    ++route.packets;
    const AVStream* st = reader_->stream(packet->stream_index);
    const AVRational tb = st->time_base;
    const TaskTiming& timing = task_.timing;
    const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const double length = seconds(std::max<int64_t>(packet->duration, 0), tb);
    if (packet->pts != AV_NOPTS_VALUE) {
        const double end = seconds(packet->pts, tb) + length - timing.inputOffset;
        reach_ = std::max(reach_, end);
        route.readEnd = std::max(route.readEnd, end);
    }
    const double orderTime =
        order == AV_NOPTS_VALUE ? timing.rangeStart : seconds(order, tb) - timing.inputOffset;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
        noteSound(route, *packet, tb, orderTime);
    }
    if (packet->stream_index == soundInput_ && packet->pts != AV_NOPTS_VALUE &&
        orderTime < timing.rangeEnd) {
        soundPackets_->frame(seconds(packet->pts, tb) - timing.inputOffset,
                             seconds(std::max<int64_t>(packet->duration, 0), tb), 0);
    }

    const double shown =
        packet->pts != AV_NOPTS_VALUE ? seconds(packet->pts, tb) - timing.inputOffset : orderTime;
    if (route.kind == Route::Encode) {
        if (orderTime >= timing.rangeEnd + kReadPastEndSeconds) {
            route.done = true;
        } else if (!route.chain->input().push(packet)) {
            throw StopRequested();
        }
    } else if (route.kind == Route::Copy && std::isfinite(timing.rangeEnd)) {
        copyToEnd(route, std::move(packet), tb, orderTime);
    } else if (orderTime >= timing.rangeEnd) {
        route.done = true;
        task_.endStream(route.outputIndex);
    } else {
        forward(route, std::move(packet), tb, orderTime);
    }
    // A copied picture shown from the copy's first key picture to the
    // range's end is owed, whether or not the copy took it.
    if (route.kind == Route::Copy && route.anchor && route.started &&
        shown >= route.firstTime - 1e-6 && shown < timing.rangeEnd) {
        ++route.rangePictures;
    }
    return !pastEverything();
}

// A copy ends with the packets shown before the end of the range and those
// they are decoded from: a picture shown after the end that is decoded
// before one shown within the range waits until such a one comes, and the
// pictures shown between it and the range's last picture come with it, so
// that the copy's pictures run on without a hole. The rest is left out.
void TaskRun::copyToEnd(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                        double orderTime) {
    const TaskTiming& timing = task_.timing;
    const bool stamped = packet->pts != AV_NOPTS_VALUE;
    const double shown = stamped ? seconds(packet->pts, timeBase) - timing.inputOffset : orderTime;
    if (shown < timing.rangeEnd) {
        for (enginecommon::PacketPtr& held : route.pastEnd) {
            const int64_t order = held->dts != AV_NOPTS_VALUE ? held->dts : held->pts;
            forwardCopy(route, std::move(held), timeBase,
                        seconds(order, timeBase) - timing.inputOffset);
        }
        route.pastEnd.clear();
        forwardCopy(route, std::move(packet), timeBase, orderTime);
    } else if (stamped && route.lastPts != AV_NOPTS_VALUE && packet->pts < route.lastPts) {
        forwardCopy(route, std::move(packet), timeBase, orderTime);
    } else if (orderTime >= timing.rangeEnd) {
        route.done = true;
        route.pastEnd.clear();
        task_.endStream(route.outputIndex);
    } else {
        route.pastEnd.push_back(std::move(packet));
    }
}

void TaskRun::forwardCopy(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                          double orderTime) {
    if (packet->pts != AV_NOPTS_VALUE &&
        (route.lastPts == AV_NOPTS_VALUE || packet->pts > route.lastPts)) {
        route.lastPts = packet->pts;
    }
    forward(route, std::move(packet), timeBase, orderTime);
}

// A copied or converted-on-the-way packet, moved to the output's time zero.
void TaskRun::forward(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                      double orderTime) {
    const TaskTiming& timing = task_.timing;
    if (route.anchor && !route.started && !(packet->flags & AV_PKT_FLAG_KEY)) {
        return;  // a copy cannot begin before its first key frame
    }
    const double time = packet->pts != AV_NOPTS_VALUE
                            ? seconds(packet->pts, timeBase) - timing.inputOffset
                            : orderTime;
    // Sound that ends within the range is of it; a copy from the source's
    // start holds what lies before its first timestamp too (hidden by an
    // edit list, or an encoder's delay). A subtitle shown since before the
    // range is left to the pictures it belongs to.
    if (!route.anchor) {
        const bool sound = task_.outputs.type(route.outputIndex) == AVMEDIA_TYPE_AUDIO;
        const double end = time + seconds(std::max<int64_t>(packet->duration, 0), timeBase);
        if (sound ? !fromSourceStart() && end <= timing.rangeStart + 1e-6
                  : time < timing.rangeStart - 1e-6) {
            return;
        }
    }
    // Pictures decoded after the first key frame but shown before it (an
    // open group of pictures) are decoded from pictures the copy lacks.
    if (route.anchor && route.started && time < route.firstTime - 1e-6) {
        return;
    }
    if (!route.started) {
        route.firstTime = time;
    }
    route.started = true;
    const double duration = seconds(std::max<int64_t>(packet->duration, 0), timeBase);
    if (route.kind == Route::Copy) {
        copiedBefore_ = std::max(copiedBefore_, timing.rangeStart - time);
        if (route.anchor) {
            route.copiedPictures.emplace_back(time, duration);
        }
    }
    route.lastEnd = std::max(route.lastEnd, time + duration);
    if (route.kind == Route::Copy) {
        const int readErrors = reader_->readErrors();
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) || readErrors > readErrorsSeen_) {
            copiedDamageAt_ = copiedDamage_ == 0 ? time : copiedDamageAt_;
            ++copiedDamage_;
        }
        readErrorsSeen_ = readErrors;
    }
    if (route.soundFormat) {
        route.soundFormat->check(*packet, time);
    }
    packet->time_base = timeBase;
    if (route.kind == Route::Subtitle) {
        packet = route.subtitles->convert(packet.get());
        if (!packet) {
            return;
        }
    }
    // An AVI's reordered pictures come with the times they are shown at,
    // some before their decoding times: a container that keeps
    // presentation times takes the decoding times moved back before them;
    // an AVI keeps decoding times alone, as they were.
    const int64_t lead =
        route.kind == Route::Copy ? reader_->decodingLead(packet->stream_index) : 0;
    if (lead > 0 && packet->pts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE) {
        if (std::strcmp(format_->name, "avi") == 0) {
            packet->pts = packet->dts;
        } else {
            packet->dts = std::min(packet->dts - lead, packet->pts);
        }
    }
    const int64_t shift = toTicks(timing.inputOffset + timing.rangeStart, packet->time_base);
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts -= shift;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts -= shift;
    }
    ++route.forwarded;
    MuxPacket item{route.outputIndex, std::move(packet)};
    if (!task_.muxQueue.push(item)) {
        throw StopRequested();
    }
}

// A sound packet read: the longest time one stands for and, of a copy, the
// packets of the range it must hold (those shown before the range's end that
// end after its start, or every one of a copy from the source's start).
void TaskRun::noteSound(Route& route, const AVPacket& packet, AVRational timeBase,
                        double orderTime) {
    const TaskTiming& timing = task_.timing;
    const double length = seconds(std::max<int64_t>(packet.duration, 0), timeBase);
    if (packet.pts != AV_NOPTS_VALUE) {
        const double step = route.lastReadPts != AV_NOPTS_VALUE && packet.pts > route.lastReadPts
                                ? seconds(packet.pts - route.lastReadPts, timeBase)
                                : 0.0;
        route.longestSound = std::max(route.longestSound, length > 0 ? length : step);
        route.lastReadPts = packet.pts;
    }
    const double shown = packet.pts != AV_NOPTS_VALUE
                             ? seconds(packet.pts, timeBase) - timing.inputOffset
                             : orderTime;
    if (route.kind == Route::Copy && shown < timing.rangeEnd &&
        (fromSourceStart() || shown + length > timing.rangeStart + 1e-6)) {
        ++route.rangePackets;
    }
}

bool TaskRun::pastEverything() const {
    if (!std::isfinite(task_.timing.rangeEnd)) {
        return false;
    }
    for (const Route& r : routes_) {
        // Subtitles drawn into the pictures may have no packet after the
        // range; they never keep the reading going.
        if (r.kind != Route::None && !r.burn && !r.done) {
            return false;
        }
    }
    return true;
}

void TaskRun::writerStage() {
    MuxStage mux(task_, *target_, progress_, job_.inputPath, false, streamDurations_);
    mux.run();
}

}  // namespace kovrane
