#include "EncodeChain.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "EngineLog.h"

namespace kovrane {

namespace {

// Queue lengths between the stages: enough to ride out jitter between
// threads, small enough that decoded 1080p frames stay a few megabytes.
constexpr std::size_t kVideoPacketQueue = 64;
constexpr std::size_t kAudioPacketQueue = 128;
constexpr std::size_t kVideoFrameQueue = 4;
constexpr std::size_t kAudioFrameQueue = 16;
// Size splitting: the longest key-frame interval, and the one used until the
// first encoded frames tell how large frames come out.
constexpr double kMaxKeySeconds = 2.0;
constexpr double kFirstKeySeconds = 0.5;

std::string streamLabel(const AVStream* stream) {
    return std::string(av_get_media_type_string(stream->codecpar->codec_type)) + " stream #" +
           std::to_string(stream->index);
}

int64_t toTicks(double seconds, AVRational base) {
    const int64_t micros = std::llround(seconds * AV_TIME_BASE);
    return av_rescale_q(micros, AV_TIME_BASE_Q, base);
}

}  // namespace

EncodeChain::EncodeChain(TaskContext& task, const EncodeChainSetup& setup)
    : task_(task),
      setup_(setup),
      isVideo_(setup.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO),
      label_(streamLabel(setup.stream)),
      decoder_(setup.stream,
               isVideo_ ? Decoder::threadsFor(setup.stream->codecpar, setup.threads) : 1, label_),
      encoder_(setup.stream->codecpar->codec_type,
               isVideo_ ? setup.video->encoder : setup.audio->encoder, label_),
      packets_(isVideo_ ? kVideoPacketQueue : kAudioPacketQueue),
      decoded_(isVideo_ ? kVideoFrameQueue : kAudioFrameQueue),
      filtered_(isVideo_ ? kVideoFrameQueue : kAudioFrameQueue) {
    if (isVideo_) {
        filter_ = std::make_unique<FilterGraph>(videoFilterSpec());
    } else {
        filter_ = std::make_unique<FilterGraph>(audioFilterSpec());
    }
    task_.onStop([this] {
        packets_.abort();
        decoded_.abort();
        filtered_.abort();
    });
    task_.muxQueue.addProducer();
}

EncodeChain::~EncodeChain() {
    join();
}

VideoFilterSpec EncodeChain::videoFilterSpec() const {
    const VideoSettings& v = *setup_.video;
    VideoFilterSpec spec;
    spec.width = v.width;
    spec.height = v.height;
    spec.keepAspectPad = v.keepAspectPad;
    spec.cropLeft = v.cropLeft;
    spec.cropTop = v.cropTop;
    spec.cropRight = v.cropRight;
    spec.cropBottom = v.cropBottom;
    if (v.frameRateNum > 0 && v.frameRateDen > 0) {
        spec.frameRate = AVRational{v.frameRateNum, v.frameRateDen};
    }
    spec.pixelFormats = encoder_.pixelFormats(v.pixelFormat);
    spec.pre = v.preFilters;
    spec.extra = v.extraFilters;
    spec.inputFrameRate = decoder_.frameRate();
    spec.threads = setup_.threads;
    return spec;
}

AudioFilterSpec EncodeChain::audioFilterSpec() const {
    const AudioSettings& a = *setup_.audio;
    AudioFilterSpec spec;
    spec.sampleRate = a.sampleRate;
    if (!a.channelLayout.empty()) {
        if (av_channel_layout_from_string(&spec.layout, a.channelLayout.c_str()) < 0) {
            throw StageError(FailureKind::BadJob,
                             "Unknown channel layout \"" + a.channelLayout + "\"");
        }
    } else if (a.channels > 0) {
        av_channel_layout_default(&spec.layout, a.channels);
    }
    spec.sampleFormats = encoder_.sampleFormats();
    spec.sampleRates = encoder_.sampleRates();
    spec.layouts = encoder_.channelLayouts();
    spec.volume = a.volume;
    spec.extra = a.extraFilters;
    const TaskTiming& timing = task_.timing;
    const double length = timing.expectedDuration > 0      ? timing.expectedDuration
                          : std::isfinite(timing.rangeEnd) ? timing.rangeEnd - timing.rangeStart
                                                           : 0.0;
    const std::string fades = fadeFilters(a.fadeInSeconds, a.fadeOutSeconds, length);
    if (!fades.empty()) {
        spec.extra += (spec.extra.empty() ? "" : ",") + fades;
    }
    if (a.fadeOutSeconds > 0 && length <= 0) {
        logLine(kLogWarning, label_ + ": no fade-out, the length of the source is unknown");
    }
    return spec;
}

void EncodeChain::start() {
    decodeThread_ = std::thread([this] { task_.runStage("decoder", [this] { decodeStage(); }); });
    filterThread_ = std::thread([this] { task_.runStage("filter", [this] { filterStage(); }); });
    encodeThread_ = std::thread([this] {
        task_.runStage("encoder", [this] { encodeStage(); });
        task_.muxQueue.producerDone();
    });
}

void EncodeChain::join() {
    for (std::thread* t : {&decodeThread_, &filterThread_, &encodeThread_}) {
        if (t->joinable()) {
            t->join();
        }
    }
}

void EncodeChain::decodeStage() {
    const auto sink = [this](enginecommon::FramePtr frame) { takeDecoded(std::move(frame)); };
    enginecommon::PacketPtr packet;
    while (packets_.pop(packet)) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        decoder_.decode(packet.get(), sink);
        packet.reset();
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    decoder_.decode(nullptr, sink);
    if (decoder_.damage() > 0) {
        logLine(kLogWarning, label_ + ": " + std::to_string(decoder_.damage()) +
                                 " damaged packets or frames in the source");
    }
    decoded_.producerDone();
}

void EncodeChain::takeDecoded(enginecommon::FramePtr frame) {
    if (pastEnd_) {
        return;
    }
    const AVRational tb = frame->time_base;
    if (frame->pts == AV_NOPTS_VALUE) {
        frame->pts = nextPts_ == AV_NOPTS_VALUE ? 0 : nextPts_;
    }
    int64_t duration;
    if (isVideo_) {
        duration = frame->pkt_duration;
        const AVRational rate = decoder_.frameRate();
        if (duration <= 0 && rate.num > 0) {
            duration = av_rescale_q(1, av_inv_q(rate), tb);
        }
    } else {
        duration = av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, tb);
    }
    nextPts_ = frame->pts + std::max<int64_t>(duration, 1);

    const TaskTiming& timing = task_.timing;
    const double start = frame->pts * av_q2d(tb) - timing.inputOffset;
    if (isVideo_) {
        const double half = duration > 0 ? duration * av_q2d(tb) / 2 : 0.001;
        if (start + half < timing.rangeStart) {
            return;
        }
        if (start + half >= timing.rangeEnd) {
            pastEnd_ = true;
            return;
        }
    } else if (!trimAudio(*frame, timing.rangeStart, timing.rangeEnd)) {
        return;
    }
    frame->pts -= toTicks(timing.inputOffset + timing.rangeStart, tb);
    if (!decoded_.push(frame)) {
        throw StopRequested();
    }
}

bool EncodeChain::trimAudio(AVFrame& frame, double start, double end) {
    const AVRational tb = frame.time_base;
    const double t0 = frame.pts * av_q2d(tb) - task_.timing.inputOffset;
    const double t1 = t0 + frame.nb_samples / double(frame.sample_rate);
    if (t1 <= start) {
        return false;
    }
    if (t0 >= end) {
        pastEnd_ = true;
        return false;
    }
    const int skip =
        t0 < start ? static_cast<int>(std::lround((start - t0) * frame.sample_rate)) : 0;
    int keep = frame.nb_samples - skip;
    if (t1 > end) {
        keep = std::min(keep, static_cast<int>(std::lround((end - t0) * frame.sample_rate)) - skip);
    }
    if (keep <= 0) {
        return false;
    }
    if (skip == 0) {
        frame.nb_samples = keep;
        return true;
    }
    enginecommon::FramePtr cut = enginecommon::makeFrame();
    cut->format = frame.format;
    cut->sample_rate = frame.sample_rate;
    cut->nb_samples = keep;
    av_channel_layout_copy(&cut->ch_layout, &frame.ch_layout);
    if (av_frame_get_buffer(cut.get(), 0) < 0) {
        throw std::bad_alloc();
    }
    av_samples_copy(cut->extended_data, frame.extended_data, 0, skip, keep,
                    frame.ch_layout.nb_channels, static_cast<AVSampleFormat>(frame.format));
    cut->pts = frame.pts + av_rescale_q(skip, AVRational{1, frame.sample_rate}, tb);
    cut->time_base = tb;
    av_frame_unref(&frame);
    av_frame_move_ref(&frame, cut.get());
    return true;
}

void EncodeChain::filterStage() {
    const auto sink = [this](enginecommon::FramePtr frame) {
        FilteredFrame item{std::move(frame), filter_->outputFrameRate()};
        if (!filtered_.push(item)) {
            throw StopRequested();
        }
    };
    enginecommon::FramePtr frame;
    while (decoded_.pop(frame)) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        filter_->push(std::move(frame), sink);
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    filter_->push(nullptr, sink);
    filtered_.producerDone();
}

void EncodeChain::encodeStage() {
    const auto sink = [this](enginecommon::PacketPtr packet) {
        if (isVideo_) {
            bytesPerFrame_ = bytesPerFrame_ > 0 ? 0.9 * bytesPerFrame_ + 0.1 * packet->size
                                                : static_cast<double>(packet->size);
        }
        MuxPacket item{setup_.outputIndex, std::move(packet)};
        if (!task_.muxQueue.push(item)) {
            throw StopRequested();
        }
    };
    FilteredFrame item;
    while (filtered_.pop(item)) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        if (!encoder_.isOpen()) {
            if (isVideo_) {
                VideoSettings settings = *setup_.video;
                const AVRational rate = item.frameRate;
                if (setup_.keyEveryBytes > 0 && rate.num > 0) {
                    const int most = std::max(1, static_cast<int>(kMaxKeySeconds * av_q2d(rate)));
                    settings.gopSize =
                        settings.gopSize > 0 ? std::min(settings.gopSize, most) : most;
                }
                encoder_.openVideo(*item.frame, rate, settings, setup_.threads,
                                   setup_.globalHeader);
            } else {
                encoder_.openAudio(*item.frame, *setup_.audio, 1, setup_.globalHeader);
            }
            task_.outputs.setReady(setup_.outputIndex, encoder_.context());
        }
        if (isVideo_ && setup_.keyEveryBytes > 0) {
            placeKeyFrame(item.frameRate);
        }
        encoder_.encode(std::move(item.frame), sink);
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    if (encoder_.isOpen()) {
        encoder_.encode(nullptr, sink);
    }
}

// Key frames often enough that the stretch between two of them stays well
// inside one part of a size split.
void EncodeChain::placeKeyFrame(AVRational frameRate) {
    const double fps = frameRate.num > 0 ? av_q2d(frameRate) : 25.0;
    int interval;
    if (bytesPerFrame_ > 0) {
        interval = static_cast<int>(setup_.keyEveryBytes / bytesPerFrame_);
        interval = std::min(interval, static_cast<int>(kMaxKeySeconds * fps));
    } else {
        interval = static_cast<int>(kFirstKeySeconds * fps);
    }
    if (framesSinceKey_ >= std::max(1, interval)) {
        encoder_.forceKeyFrame();
        framesSinceKey_ = 0;
    }
    ++framesSinceKey_;
}

}  // namespace kovrane
