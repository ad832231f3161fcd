#include "EncodeChain.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "EngineError.h"
#include "EngineLog.h"
#include "PictureShape.h"
#include "SoundFrames.h"
#include "StageThread.h"
#include "StreamTime.h"

namespace kovrane {

namespace {

// Queue lengths between the stages: enough to ride out jitter between
// threads, small enough that decoded 1080p frames stay a few megabytes.
constexpr std::size_t kVideoPacketQueue = 64;
constexpr std::size_t kAudioPacketQueue = 128;
constexpr std::size_t kVideoFrameQueue = 4;
constexpr std::size_t kAudioFrameQueue = 16;

std::string streamLabel(const AVStream* stream, const std::vector<const AVStream*>& joined) {
    std::string label = av_get_media_type_string(stream->codecpar->codec_type);
    label += joined.empty() ? " stream #" : " streams #";
    label += std::to_string(stream->index);
    for (const AVStream* st : joined) {
        label += "+#" + std::to_string(st->index);
    }
    return label;
}

EncodeStageSetup encodeSetup(const EncodeChainSetup& setup, const std::string& label) {
    EncodeStageSetup s;
    s.type = setup.stream->codecpar->codec_type;
    s.outputIndex = setup.outputIndex;
    s.video = setup.video;
    s.audio = setup.audio;
    s.threads = setup.threads;
    s.globalHeader = setup.globalHeader;
    s.keyEveryBytes = setup.keyEveryBytes;
    s.label = label;
    return s;
}

}  // namespace

EncodeChain::EncodeChain(TaskContext& task, const EncodeChainSetup& setup)
    : task_(task),
      setup_(setup),
      isVideo_(setup.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO),
      label_(streamLabel(setup.stream, setup.joined)),
      toFilter_([this](enginecommon::FramePtr frame) { passDecoded(std::move(frame)); }),
      encoder_(task, encodeSetup(setup, label_)),
      packets_(isVideo_ ? kVideoPacketQueue : kAudioPacketQueue),
      decoded_(isVideo_ ? kVideoFrameQueue : kAudioFrameQueue),
      gaps_(task.timing.rangeStart, isVideo_ ? 0.0 : kSoundHoleSeconds) {
    std::vector<const AVStream*> streams{setup.stream};
    streams.insert(streams.end(), setup.joined.begin(), setup.joined.end());
    std::vector<const AVCodecParameters*> tracks;
    for (const AVStream* st : streams) {
        Source source;
        source.decoder = std::make_unique<Decoder>(
            st, isVideo_ ? Decoder::threadsFor(st->codecpar, setup.threads, setup.video) : 1,
            streams.size() > 1 ? streamLabel(st, {}) : label_, setup.gpuDecoding);
        if (isVideo_ && setup.timedByDecoding) {
            source.decoder->timeByDecodingOrder();
        }
        source.decoder->onFirstDamage([this](double seconds) {
            task_.noteDamage(setup_.source, seconds - task_.timing.inputOffset);
            task_.outputs.setDamaged(setup_.outputIndex);
        });
        sources_.push_back(std::move(source));
        tracks.push_back(st->codecpar);
    }
    if (sources_.size() > 1) {
        if (isVideo_) {
            throw StageError(FailureKind::BadJob, label_ + ": only sound tracks can be joined");
        }
        // The decoded frames are on the range's time line, which starts at 0.
        mixer_ = std::make_unique<SoundMixer>(tracks, 0.0, label_);
    }
    if (isVideo_ && setup.burnSubtitle != nullptr) {
        try {
            subtitles_ = std::make_unique<enginecommon::BitmapSubtitles>(
                setup.burnSubtitle->codecpar, setup.burnSubtitle->time_base, setup.burnForcedOnly);
        } catch (const enginecommon::EngineError& e) {
            throw StageError(FailureKind::CodecError, label_ + ": " + e.what());
        }
    }
    if (isVideo_) {
        filter_ = std::make_unique<FilterGraph>(videoFilterSpec());
    } else {
        filter_ = std::make_unique<FilterGraph>(audioFilterSpec());
        // Asked on the decode thread while the filter thread uses filter_:
        // takes() reads only what the graph was made with. The filter
        // thread lets filter_ go only after the decode thread is done.
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            sources_[i].decoder->checkSoundFormats([this, i](const AVFrame& frame) {
                return mixer_ ? mixer_->takes(i, frame) : filter_->takes(frame);
            });
        }
    }
    stopId_ = task_.onStop([this] {
        packets_.abort();
        decoded_.abort();
    });
}

EncodeChain::~EncodeChain() {
    join();
    task_.forgetStop(stopId_);
}

VideoFilterSpec EncodeChain::videoFilterSpec() const {
    const VideoSettings& v = *setup_.video;
    VideoFilterSpec spec;
    spec.turn = enginecommon::StreamTurn(setup_.stream);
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
    spec.pixelFormats = encoder_.encoder().pixelFormats(v.pixelFormat);
    spec.pre = v.preFilters;
    spec.watermarks = setup_.watermarks;
    spec.afterWatermarks = v.watermarks.after;
    spec.extra = v.extraFilters;
    spec.inputFrameRate = sources_.front().decoder->frameRate();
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
    spec.sampleFormats = encoder_.encoder().sampleFormats();
    spec.sampleRates = encoder_.encoder().sampleRates();
    spec.layouts = encoder_.encoder().channelLayouts();
    spec.volume = a.volume;
    spec.extra = a.extraFilters;
    const TaskTiming& timing = task_.timing;
    const double length = timing.expectedDuration > 0      ? timing.expectedDuration
                          : std::isfinite(timing.rangeEnd) ? timing.rangeEnd - timing.rangeStart
                                                           : 0.0;
    if (a.lengthFilters) {
        const std::string chain = a.lengthFilters(length);
        if (!chain.empty()) {
            spec.extra += (spec.extra.empty() ? "" : ",") + chain;
        }
    }
    return spec;
}

void EncodeChain::start() {
    decodeThread_ = std::thread([this] {
        nameStageThread(isVideo_ ? "video-decode" : "sound-decode");
        task_.runStage("decoder", [this] { decodeStage(); });
    });
    filterThread_ = std::thread([this] {
        nameStageThread(isVideo_ ? "video-filter" : "sound-filter");
        task_.runStage("filter", [this] { filterStage(); });
    });
    encoder_.start();
}

void EncodeChain::join() {
    for (std::thread* t : {&decodeThread_, &filterThread_}) {
        if (t->joinable()) {
            t->join();
        }
    }
    encoder_.join();
}

long EncodeChain::damage() const {
    return encoder_.holes() + (mixer_ ? mixer_->holes() : 0) +
           (subtitles_ ? subtitles_->damage() : 0) + decodingDamage();
}

long EncodeChain::decodingDamage() const {
    long total = 0;
    for (const Source& source : sources_) {
        total += source.decoder->damage();
    }
    return total;
}

void EncodeChain::decodeStage() {
    const auto sinkOf = [this](std::size_t index) {
        return
            [this, index](enginecommon::FramePtr frame) { takeDecoded(index, std::move(frame)); };
    };
    std::vector<Decoder::FrameSink> sinks;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        sinks.push_back(sinkOf(i));
    }
    enginecommon::PacketPtr packet;
    while (packets_.pop(packet)) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        if (subtitles_ && packet->stream_index == setup_.burnSubtitle->index) {
            subtitles_->push(packet.get());
            continue;
        }
        std::size_t index = 0;
        while (index < sources_.size() &&
               sources_[index].decoder->streamIndex() != packet->stream_index) {
            ++index;
        }
        if (index < sources_.size()) {
            sources_[index].decoder->decode(packet.get(), sinks[index]);
        }
        packet.reset();
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        Decoder& decoder = *sources_[i].decoder;
        decoder.decode(nullptr, sinks[i]);
        if (mixer_) {
            mixer_->end(i, toFilter_);
        }
        if (decoder.damage() > 0) {
            logLine(kLogWarning, decoder.label() + ": " + std::to_string(decoder.damage()) +
                                     " damaged packets or frames in the source");
        }
    }
    if (mixer_) {
        mixer_->finish(toFilter_);
    }
    decoded_.producerDone();
    for (Source& source : sources_) {
        source.decoder->release();
    }
}

void EncodeChain::takeDecoded(std::size_t index, enginecommon::FramePtr frame) {
    Source& source = sources_[index];
    if (source.pastEnd) {
        return;
    }
    const AVRational tb = frame->time_base;
    if (frame->pts == AV_NOPTS_VALUE) {
        frame->pts = source.nextPts == AV_NOPTS_VALUE ? 0 : source.nextPts;
    }
    int64_t duration;
    if (isVideo_) {
        duration = frame->pkt_duration;
        const AVRational rate = source.decoder->frameRate();
        if (duration <= 0 && rate.num > 0) {
            duration = av_rescale_q(1, av_inv_q(rate), tb);
        }
    } else {
        duration = av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, tb);
    }
    source.nextPts = frame->pts + std::max<int64_t>(duration, 1);

    const TaskTiming& timing = task_.timing;
    const double start = frame->pts * av_q2d(tb) - timing.inputOffset;
    if (isVideo_) {
        const double half = duration > 0 ? duration * av_q2d(tb) / 2 : 0.001;
        if (start + half < timing.rangeStart) {
            return;
        }
        if (start + half >= timing.rangeEnd) {
            source.pastEnd = true;
            return;
        }
        ++pictures_;
    } else if (!trimAudio(*frame, timing.rangeStart, timing.rangeEnd, source.pastEnd)) {
        return;
    }
    if (index == 0) {
        gaps_.frame(start, duration * av_q2d(tb), source.decoder->damage());
    }
    if (subtitles_ && !subtitles_->draw(frame.get(), frame->pts * av_q2d(tb))) {
        throw StageError(FailureKind::CodecError,
                         label_ + ": subtitles cannot be drawn into pictures of the format " +
                             av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format)));
    }
    frame->pts -= toTicks(timing.inputOffset + timing.rangeStart, tb) + onRateGrid(start, tb);
    if (mixer_) {
        mixer_->push(index, std::move(frame), toFilter_);
    } else {
        passDecoded(std::move(frame));
    }
}

// Pictures made at a fixed rate are placed on its grid of picture times, each
// at the nearest: the pictures of a source at that rate whose first lies
// between two of its times (a stream that begins a few milliseconds after
// the sound) land on it whole, the first on its nearest time and every one
// after as far on, so that a step a little longer than a picture (files
// appended one after the other) takes no picture twice. Ticks of tb to take
// from the picture's time; 0 for sound and for pictures timed as they come.
int64_t EncodeChain::onRateGrid(double start, AVRational tb) {
    const VideoSettings* v = setup_.video;
    if (!isVideo_ || v == nullptr || v->frameRateNum <= 0 || v->frameRateDen <= 0) {
        return 0;
    }
    if (gridOffset_ == AV_NOPTS_VALUE) {
        const AVRational rate{v->frameRateNum, v->frameRateDen};
        gridOffset_ = toTicks(offFrameGrid(start - task_.timing.rangeStart, rate), tb);
    }
    return gridOffset_;
}

void EncodeChain::passDecoded(enginecommon::FramePtr frame) {
    if (!decoded_.push(frame)) {
        throw StopRequested();
    }
}

bool EncodeChain::trimAudio(AVFrame& frame, double start, double end, bool& pastEnd) {
    const AVRational tb = frame.time_base;
    const double t0 = frame.pts * av_q2d(tb) - task_.timing.inputOffset;
    const double t1 = t0 + frame.nb_samples / double(frame.sample_rate);
    if (t1 <= start) {
        return false;
    }
    if (t0 >= end) {
        pastEnd = true;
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
    enginecommon::FramePtr cut = soundSlice(frame, skip, keep);
    cut->pts = frame.pts + av_rescale_q(skip, AVRational{1, frame.sample_rate}, tb);
    cut->time_base = tb;
    av_frame_unref(&frame);
    av_frame_move_ref(&frame, cut.get());
    return true;
}

void EncodeChain::filterStage() {
    const auto sink = [this](enginecommon::FramePtr frame) {
        FilteredFrame item{std::move(frame), filter_->outputFrameRate()};
        if (!encoder_.input().push(item)) {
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
    encoder_.input().producerDone();
    filter_.reset();
}

}  // namespace kovrane
