// The video and audio threads of a MergeRun: each goes through the stretches
// in order and hands its frames, placed on the output's time line, to its
// encoder.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Decoder.h"
#include "LostPictures.h"
#include "MergeRun.h"
#include "PictureShape.h"
#include "SoundFrames.h"
#include "SoundMixer.h"
#include "StreamTime.h"

namespace kovrane {

namespace {

// A transcoded stream is read this far past the end of its stretch, so
// pictures reordered behind later packets still reach the decoder.
constexpr double kReadPastEndSeconds = 1.0;
// Sound timestamps this close to where the sound should go on count as
// continuous (rounding of the sources' time bases).
constexpr int64_t kSampleSlack = 2;
constexpr AVRational kMicroseconds{1, 1000000};

std::string itemLabel(const char* kind, std::size_t index) {
    return std::string(kind) + " of item " + std::to_string(index + 1);
}

std::string joined(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "," + b;
}

}  // namespace

void MergeRun::videoStage() {
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        videoStretch(i);
        stretches_[i].reader.reset();
    }
}

void MergeRun::videoStretch(std::size_t index) {
    const Segment& seg = job_.segments[index];
    Stretch& s = stretches_[index];
    Reader& reader = *s.reader;
    const AVStream* st = reader.stream(s.video);
    const double start = std::max(0.0, seg.startTime);
    reader.keepOnly({s.video});
    reader.seek(start);
    Decoder decoder(st, Decoder::threadsFor(st->codecpar, job_.threadBudget, &job_.video),
                    itemLabel("video", index), job_.gpuDecoding);
    if (reader.timedByDecoding(s.video)) {
        decoder.timeByDecodingOrder();
    }
    decoder.onFirstDamage([this, &seg, &reader](double seconds) {
        task_.noteDamage(seg.inputPath, seconds - reader.startOffset());
    });

    const double shift = frameShift(index);
    VideoFilterSpec spec;
    spec.turn = enginecommon::StreamTurn(st);
    spec.pre = seg.videoFilters;
    spec.watermarks = s.watermarks;
    spec.afterWatermarks = seg.watermarks.after;
    if (!job_.video.extraFilters.empty()) {
        // A 3D profile's rendering, before the stretches are fitted into
        // the first one's picture, so each is rendered once; after the
        // watermarks, as in a single source's chain.
        std::string& chain = spec.watermarks ? spec.afterWatermarks : spec.pre;
        chain += (chain.empty() ? "" : ",") + job_.video.extraFilters;
    }
    {
        std::lock_guard<std::mutex> lock(shapeMutex_);
        spec.width = width_;
        spec.height = height_;
        // The first stretch sets the picture; the others are fitted into it.
        spec.keepAspectPad = job_.video.keepAspectPad || (sizeFromSource_ && width_ > 0);
        if (sizeFromSource_) {
            spec.framePixelAspect = pixelAspect_;
        }
        spec.pixelFormats = pixelFormat_ != AV_PIX_FMT_NONE
                                ? std::vector<AVPixelFormat>{pixelFormat_}
                                : videoEncoder_->encoder().pixelFormats(job_.video.pixelFormat);
    }
    spec.frameRate = frameRate_;
    spec.frameRateStart = shift;  // the stretch starts with a picture
    spec.inputFrameRate = decoder.frameRate();
    spec.threads = job_.threadBudget;
    FilterGraph graph(spec);

    const double inputOffset = reader.startOffset();
    const double length = s.length;
    bool pastEnd = false;
    double reach = 0;
    int64_t nextPts = AV_NOPTS_VALUE;
    long pictures = 0;
    StreamGaps gaps(start, 0.0);

    // Of the output's frames, a stretch has those from its frame-rate
    // filter's first (which may lie up to half a frame before where it
    // begins, its first picture in it) to the next stretch's first.
    const double first = firstFrame(index);
    const double last = index + 1 < stretches_.size() ? length + firstFrame(index + 1) : length;
    const auto onFiltered = [&](enginecommon::FramePtr out) {
        const double t = seconds(out->pts, out->time_base) - shift;
        if (t >= last - 1e-6 || t < first - 1e-6) {
            return;  // a frame-rate filter's repeat past the stretch
        }
        {
            std::lock_guard<std::mutex> lock(shapeMutex_);
            if (pixelFormat_ == AV_PIX_FMT_NONE) {
                pixelFormat_ = static_cast<AVPixelFormat>(out->format);
            }
            if (width_ <= 0 || height_ <= 0) {
                width_ = out->width;
                height_ = out->height;
                pixelAspect_ = out->sample_aspect_ratio;
            }
        }
        out->pts = std::llround((s.outStart + t) * 1e6);
        out->time_base = kMicroseconds;
        FilteredFrame item{std::move(out),
                           frameRate_.num > 0 ? frameRate_ : graph.outputFrameRate()};
        if (!videoEncoder_->input().push(item)) {
            throw StopRequested();
        }
    };
    double gridOffset = std::numeric_limits<double>::quiet_NaN();
    const auto onDecoded = [&](enginecommon::FramePtr frame) {
        if (pastEnd) {
            return;
        }
        const AVRational tb = frame->time_base;
        if (frame->pts == AV_NOPTS_VALUE) {
            frame->pts = nextPts == AV_NOPTS_VALUE ? 0 : nextPts;
        }
        int64_t duration = frame->pkt_duration;
        if (duration <= 0 && decoder.frameRate().num > 0) {
            duration = av_rescale_q(1, av_inv_q(decoder.frameRate()), tb);
        }
        nextPts = frame->pts + std::max<int64_t>(duration, 1);
        const double t = seconds(frame->pts, tb) - inputOffset - start;
        const double half = duration > 0 ? seconds(duration, tb) / 2 : 0.001;
        if (t + half < -1e-6) {
            return;
        }
        if (t + half >= length) {
            pastEnd = true;
            return;
        }
        ++pictures;
        gaps.frame(start + t, duration > 0 ? seconds(duration, tb) : 0, decoder.damage());
        // The pictures follow the first onto the frame grid, each at the
        // nearest frame (as a single source's re-encode places them).
        if (std::isnan(gridOffset)) {
            gridOffset = offFrameGrid(t, frameRate_);
        }
        frame->pts = std::llround((shift + t - gridOffset) * 1e6);
        frame->pkt_duration = duration > 0 ? av_rescale_q(duration, tb, kMicroseconds) : 0;
        frame->time_base = kMicroseconds;
        graph.push(std::move(frame), onFiltered);
    };

    bool sourceEnded = false;
    while (!pastEnd) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        if (!reader.read(packet.get())) {
            sourceEnded = true;
            break;
        }
        if (packet->stream_index != s.video) {
            continue;
        }
        const AVRational tb = st->time_base;
        if (packet->pts != AV_NOPTS_VALUE) {
            reach =
                std::max(reach, seconds(packet->pts + std::max<int64_t>(packet->duration, 0), tb) -
                                    inputOffset);
        }
        const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (order != AV_NOPTS_VALUE &&
            seconds(order, tb) - inputOffset >= start + length + kReadPastEndSeconds) {
            break;
        }
        decoder.decode(packet.get(), onDecoded);
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    if (!pastEnd) {
        decoder.decode(nullptr, onDecoded);
    }
    // The last picture stays up to the stretch's end.
    graph.finishAt(std::llround((shift + length) * 1e6), onFiltered);
    damage_ += decoder.damage() + reader.corruptPackets() + reader.readErrors();
    reader.refuseChanged();
    if (sourceEnded) {
        checkComplete(reader, s.video, reach, start, start + length);
        reader.refuseCutShort(reach);
    }
    judgeLostPictures(seg.inputPath, pictures, gaps, nullptr);
}

// The stretch's edits see its group's time line. That line is moved by
// less than a frame so that a frame-rate filter places its frames on the
// output's own frame grid, and stretches join without a lost or doubled
// frame.
double MergeRun::frameShift(std::size_t index) const {
    const Stretch& s = stretches_[index];
    double phase = 0;
    if (frameRate_.num > 0) {
        const double groupStart = s.outStart - s.groupOffset;
        const double rate = av_q2d(frameRate_);
        phase = groupStart - std::floor(groupStart * rate + 1e-9) / rate;
    }
    return s.groupOffset + phase;
}

// Where the frame-rate filter puts the stretch's first frame, from where the
// stretch begins: the frame nearest its shifted start, as the filter rounds
// the start it is given (in microseconds) to its frames.
double MergeRun::firstFrame(std::size_t index) const {
    if (frameRate_.num <= 0 || frameRate_.den <= 0) {
        return 0;
    }
    const double shift = frameShift(index);
    const int64_t frame = av_rescale_q_rnd(std::llround(shift * 1e6), kMicroseconds,
                                           av_inv_q(frameRate_), AV_ROUND_NEAR_INF);
    return frame / av_q2d(frameRate_) - shift;
}

void MergeRun::audioStage() {
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        audioStretch(i);
    }
}

void MergeRun::audioStretch(std::size_t index) {
    const Segment& seg = job_.segments[index];
    const Stretch& s = stretches_[index];
    // Whole samples from the output's start, so the stretches join exactly.
    const int64_t first = std::llround(s.outStart * sampleRate_);
    const int64_t target = std::llround((s.outStart + s.length) * sampleRate_) - first;
    samplesOut_ = 0;
    soundBegun_ = false;

    AudioFilterSpec spec;
    spec.sampleRate = sampleRate_;
    av_channel_layout_copy(&spec.layout, &layout_);
    spec.sampleFormats = {sampleFormat_};
    spec.sampleRates = {sampleRate_};
    spec.layouts = {layout_};
    spec.extra = joined(seg.audioFilters,
                        seg.audioLengthFilters ? seg.audioLengthFilters(s.groupLength) : "");
    FilterGraph graph(spec);
    av_channel_layout_uninit(&spec.layout);

    if (!seg.audioPath.empty()) {
        // A looped file plays again from its start where its sound ended.
        double offset = 0;
        while (offset < s.length) {
            bool ended = false;
            const double reached = audioPass(seg.audioPath, 0, {}, StreamChoice::best(), {}, 0.0,
                                             offset, target, &ended, graph, index, s.length);
            if (!seg.audioLoop || !ended || reached <= offset) {
                break;
            }
            offset = reached;
        }
    } else if (!s.audio.empty()) {
        bool ended = false;
        audioPass(seg.inputPath, seg.inputTitle, seg.inputClips, seg.audioStream, seg.audioJoined,
                  std::max(0.0, seg.startTime), 0.0, target, &ended, graph, index, s.length);
    }
    graph.push(nullptr,
               [&](enginecommon::FramePtr out) { emitAudio(std::move(out), index, target); });
    if (samplesOut_ < target) {
        emitSilence(index, target - samplesOut_);
    }
}

// One reading of a sound source from start: its frames go through graph
// placed at itemOffset + (source time - start) on the stretch's time line,
// cut at the stretch's length; several tracks (choice and joined) are first
// made one sound. *ended: the source's data ran out (rather than the
// stretch). Answers where on the stretch's time line its sound ended.
double MergeRun::audioPass(const std::string& path, int discTitle,
                           const enginebluray::ClipList& clips, const StreamChoice& choice,
                           const std::vector<StreamChoice>& joined, double start, double itemOffset,
                           int64_t target, bool* ended, FilterGraph& graph, std::size_t index,
                           double length) {
    const std::unique_ptr<Reader> opened = Reader::open(path, clips, &task_.control, discTitle);
    Reader& reader = *opened;
    const std::vector<int> streams = reader.resolveJoined(choice, joined, AVMEDIA_TYPE_AUDIO);
    if (streams.empty()) {
        throw StageError(FailureKind::NoStream, "The sound file \"" + path + "\" holds no sound");
    }
    struct Track {
        std::unique_ptr<Decoder> decoder;
        double reach = 0;
        bool pastEnd = false;
        // Where the track's sound goes on, in samples of rate on the
        // stretch's time line (none before its first frame).
        int64_t next = AV_NOPTS_VALUE;
        int rate = 0;
    };
    std::vector<Track> tracks;
    std::vector<const AVCodecParameters*> formats;
    for (int stream : streams) {
        Track t;
        t.decoder = std::make_unique<Decoder>(reader.stream(stream), 1, itemLabel("sound", index));
        tracks.push_back(std::move(t));
        formats.push_back(reader.stream(stream)->codecpar);
    }
    reader.keepOnly(streams);
    reader.seek(start);
    const double inputOffset = reader.startOffset();
    const double origin = stretches_[index].groupOffset + itemOffset;
    std::unique_ptr<SoundMixer> mixer;
    if (tracks.size() > 1) {
        mixer = std::make_unique<SoundMixer>(formats, origin, itemLabel("sound", index));
    }
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        tracks[k].decoder->checkSoundFormats([&mixer, &graph, k](const AVFrame& frame) {
            return mixer ? mixer->takes(k, frame) : graph.takes(frame);
        });
        tracks[k].decoder->onFirstDamage([this, &path, inputOffset](double seconds) {
            task_.noteDamage(path, seconds - inputOffset);
        });
    }
    const auto onFiltered = [&](enginecommon::FramePtr out) {
        emitAudio(std::move(out), index, target);
    };
    const auto onJoined = [&](enginecommon::FramePtr out) {
        graph.push(std::move(out), onFiltered);
    };
    double soundEnd = itemOffset;
    const auto onDecoded = [&](std::size_t k, enginecommon::FramePtr frame) {
        Track& track = tracks[k];
        if (track.pastEnd || frame->sample_rate <= 0) {
            return;
        }
        const double t0 = seconds(frame->pts, frame->time_base) - inputOffset - start;
        const double t1 = t0 + double(frame->nb_samples) / frame->sample_rate;
        if (t1 <= 0) {
            return;
        }
        soundEnd = std::max(soundEnd, itemOffset + t1);
        if (itemOffset + t0 >= length) {
            track.pastEnd = true;
            return;
        }
        // Samples before the range start go; emitAudio cuts at the end.
        int skip = t0 < 0 ? static_cast<int>(std::lround(-t0 * frame->sample_rate)) : 0;
        skip = std::min(skip, frame->nb_samples);
        if (skip > 0) {
            if (frame->nb_samples - skip <= 0) {
                return;
            }
            frame = soundSlice(*frame, skip, frame->nb_samples - skip);
        }
        // A track's frames follow each other sample for sample, as a single
        // source's encoder takes them: a timestamp that strays from where
        // the sound goes on by less than a hole is its time base's
        // rounding (Matroska counts whole milliseconds, 44 samples at 44.1
        // kHz), not a jump.
        int64_t at = std::llround((origin + std::max(0.0, t0)) * frame->sample_rate);
        if (track.next != AV_NOPTS_VALUE && track.rate == frame->sample_rate &&
            std::llabs(at - track.next) < kSoundHoleSeconds * frame->sample_rate) {
            at = track.next;
        }
        track.next = at + frame->nb_samples;
        track.rate = frame->sample_rate;
        frame->pts = at;
        frame->time_base = AVRational{1, frame->sample_rate};
        if (mixer) {
            mixer->push(k, std::move(frame), onJoined);
        } else {
            graph.push(std::move(frame), onFiltered);
        }
    };
    std::vector<Decoder::FrameSink> sinks;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        sinks.push_back([&onDecoded, k](enginecommon::FramePtr f) { onDecoded(k, std::move(f)); });
    }
    const auto allPastEnd = [&tracks] {
        for (const Track& t : tracks) {
            if (!t.pastEnd) {
                return false;
            }
        }
        return true;
    };
    *ended = false;
    while (!allPastEnd() && samplesOut_ < target) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        if (!reader.read(packet.get())) {
            *ended = true;
            break;
        }
        const auto found = std::find(streams.begin(), streams.end(), packet->stream_index);
        if (found == streams.end()) {
            continue;
        }
        Track& track = tracks[found - streams.begin()];
        if (packet->pts != AV_NOPTS_VALUE) {
            const AVRational tb = reader.stream(packet->stream_index)->time_base;
            track.reach = std::max(
                track.reach,
                seconds(packet->pts + std::max<int64_t>(packet->duration, 0), tb) - inputOffset);
        }
        track.decoder->decode(packet.get(), sinks[found - streams.begin()]);
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    if (*ended) {
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            tracks[k].decoder->decode(nullptr, sinks[k]);
        }
    }
    if (mixer) {
        mixer->finish(onJoined);
        damage_ += mixer->holes();
    }
    for (const Track& t : tracks) {
        damage_ += t.decoder->damage();
    }
    damage_ += reader.corruptPackets() + reader.readErrors();
    reader.refuseChanged();
    if (*ended) {
        double reach = 0;
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            checkComplete(reader, streams[k], tracks[k].reach, start,
                          start + (length - itemOffset));
            reach = std::max(reach, tracks[k].reach);
        }
        reader.refuseCutShort(reach);
    }
    return soundEnd;
}

// Places filtered sound right after what the stretch already holds: a gap
// becomes silence, an overlap and anything past the stretch's end go.
void MergeRun::emitAudio(enginecommon::FramePtr frame, std::size_t index, int64_t target) {
    const Stretch& s = stretches_[index];
    const int64_t at =
        std::llround((seconds(frame->pts, frame->time_base) - s.groupOffset) * sampleRate_);
    const int64_t jump = at - samplesOut_;
    if (soundBegun_ && samplesOut_ < target && at < target && std::llabs(jump) > kSampleSlack &&
        std::llabs(jump) < kSoundHoleSeconds * sampleRate_) {
        // Sound that goes on does not stray by less than a hole: that is no
        // source's gap but sound put at the wrong place.
        SoundBreaks& breaks = stretchBreaks_[index];
        if (breaks.count++ == 0) {
            breaks.firstAt = s.outStart + double(samplesOut_) / sampleRate_;
        }
    }
    if (at > samplesOut_ + kSampleSlack) {
        emitSilence(index, std::min(at, target) - samplesOut_);
    }
    const int64_t skip = at < samplesOut_ - kSampleSlack ? samplesOut_ - at : 0;
    const int64_t keep = std::min<int64_t>(frame->nb_samples - skip, target - samplesOut_);
    if (keep <= 0) {
        return;
    }
    if (skip > 0 || keep < frame->nb_samples) {
        frame = soundSlice(*frame, static_cast<int>(skip), static_cast<int>(keep));
    }
    frame->pts = std::llround(s.outStart * sampleRate_) + samplesOut_;
    frame->time_base = AVRational{1, sampleRate_};
    samplesOut_ += keep;
    soundBegun_ = true;
    FilteredFrame item{std::move(frame), AVRational{0, 1}};
    if (!audioEncoder_->input().push(item)) {
        throw StopRequested();
    }
}

void MergeRun::emitSilence(std::size_t index, int64_t samples) {
    const Stretch& s = stretches_[index];
    while (samples > 0) {
        const int n = static_cast<int>(std::min<int64_t>(samples, kSilenceFrame));
        enginecommon::FramePtr frame = enginecommon::makeFrame();
        frame->format = sampleFormat_;
        frame->sample_rate = sampleRate_;
        frame->nb_samples = n;
        av_channel_layout_copy(&frame->ch_layout, &layout_);
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            throw std::bad_alloc();
        }
        av_samples_set_silence(frame->extended_data, 0, n, layout_.nb_channels, sampleFormat_);
        frame->pts = std::llround(s.outStart * sampleRate_) + samplesOut_;
        frame->time_base = AVRational{1, sampleRate_};
        samplesOut_ += n;
        samples -= n;
        FilteredFrame item{std::move(frame), AVRational{0, 1}};
        if (!audioEncoder_->input().push(item)) {
            throw StopRequested();
        }
    }
}

}  // namespace kovrane
