/*
 * Turns several sound tracks into one, either summed by a filter graph with a limiter or, when two
 * to eight tracks are all mono, laid side by side as channels. A pushed frame passes its track's
 * own converter to the common rate and planar float, then place fits it to a timeline counted in
 * samples, and feed hands it to the graph or to the track's FIFO. Both ways leave through emit,
 * which stamps the result by the samples already sent. A track that has not ended holds joined
 * sound back at the last sample it was fed.
 */
#include "SoundMixer.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/samplefmt.h>
}

#include "ConvertFailure.h"
#include "EngineLog.h"
#include "NumericLocale.h"
#include "SoundFrames.h"

namespace kovrane {

namespace {

// joinedLayout has a layout for each count up to this. A larger value needs new cases there, or
// its default would give eight channels to more tracks and pullJoined would run past the planes.
constexpr int kMaxJoinedChannels = 8;
// The limiter's ceiling, a little under full scale: lossy encoders overshoot
// the peaks they are given.
constexpr const char* kLimiter = "alimiter=limit=0.95:level=0:latency=1";

// A layout the filters can name: the stream's own when it is a native one,
// else the usual one for its channel count (stereo when even that is unknown).
AVChannelLayout nativeLayout(const AVChannelLayout& layout) {
    if (layout.order == AV_CHANNEL_ORDER_NATIVE) {
        // A plain struct copy is enough here: a native layout is a channel mask, while a custom
        // one owns an allocated map.
        return layout;
    }
    // Only the count is kept: a custom or ambisonic order names its channels
    // in a way the mix does not follow either.
    AVChannelLayout named{};
    named.order = AV_CHANNEL_ORDER_UNSPEC;
    named.nb_channels = layout.nb_channels;
    nameChannels(named);
    if (named.order != AV_CHANNEL_ORDER_NATIVE) {
        av_channel_layout_uninit(&named);
        named = AV_CHANNEL_LAYOUT_STEREO;
    }
    return named;
}

// Mono tracks as channels: layouts without a low-frequency channel, track n
// being channel n.
AVChannelLayout joinedLayout(int channels) {
    switch (channels) {
        case 2:
            return AV_CHANNEL_LAYOUT_STEREO;
        case 3:
            return AV_CHANNEL_LAYOUT_SURROUND;
        case 4:
            return AV_CHANNEL_LAYOUT_QUAD;
        case 5:
            return AV_CHANNEL_LAYOUT_5POINT0_BACK;
        case 6:
            return AV_CHANNEL_LAYOUT_HEXAGONAL;
        case 7:
            return AV_CHANNEL_LAYOUT_7POINT0;
        // Only 8 gets here, as planSoundMix joins 2 to kMaxJoinedChannels tracks.
        default:
            return AV_CHANNEL_LAYOUT_OCTAGONAL;
    }
}

StageError mixError(const std::string& label, const std::string& what, int err) {
    return StageError(FailureKind::FilterError, label + ": " + what + ": " + avErrorText(err));
}

}  // namespace

// The highest rate and the widest layout win, the earlier track's layout among equally wide ones:
// 44100 Hz stereo with 48000 Hz 5.1 gives 48000 Hz in 5.1.
SoundMix planSoundMix(const std::vector<const AVCodecParameters*>& tracks) {
    SoundMix mix;
    bool allMono = !tracks.empty();
    int widest = 0;
    mix.layout = AV_CHANNEL_LAYOUT_STEREO;
    for (const AVCodecParameters* par : tracks) {
        mix.sampleRate = std::max(mix.sampleRate, par->sample_rate);
        const int channels = par->ch_layout.nb_channels;
        allMono = allMono && channels == 1;
        if (channels > widest) {
            widest = channels;
            mix.layout = nativeLayout(par->ch_layout);
        }
    }
    if (mix.sampleRate <= 0) {
        mix.sampleRate = kDefaultSampleRate;
    }
    const int count = static_cast<int>(tracks.size());
    // Three mono tracks become three channels; nine are too many and are mixed instead.
    if (allMono && count >= 2 && count <= kMaxJoinedChannels) {
        mix.channelsJoined = true;
        mix.layout = joinedLayout(count);
    }
    return mix;
}

SoundMixer::SoundMixer(const std::vector<const AVCodecParameters*>& tracks, double origin,
                       const std::string& label)
    : mix_(planSoundMix(tracks)), label_(label), tracks_(tracks.size()) {
    if (tracks.size() < 2) {
        throw StageError(FailureKind::Internal, label + ": fewer than two tracks to join");
    }
    // Seconds become samples at the mix's rate: an origin of 0.5 s at 48000 Hz is 24000.
    origin_ = std::llround(origin * mix_.sampleRate);
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    for (Track& t : tracks_) {
        // A joined track fills a single channel, so it is brought down to mono; mixed tracks all
        // take the common layout.
        t.layout = mix_.channelsJoined ? mono : mix_.layout;
        AudioFilterSpec spec;
        spec.sampleRate = mix_.sampleRate;
        spec.layout = t.layout;
        spec.sampleFormats = {AV_SAMPLE_FMT_FLTP};
        spec.sampleRates = {mix_.sampleRate};
        spec.layouts = {t.layout};
        t.format = std::make_unique<FilterGraph>(spec);
        if (mix_.channelsJoined) {
            // kSilenceFrame is only the starting size, since av_audio_fifo_write grows the FIFO as
            // needed. Having a FIFO is also what tells feed that the track is joined, not mixed.
            t.waiting.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, kSilenceFrame));
            if (!t.waiting) {
                throw std::bad_alloc();
            }
        }
    }
    if (!mix_.channelsJoined) {
        buildMixing();
    }
}

SoundMixer::~SoundMixer() = default;

// Builds one abuffer per track, then amix, the limiter and a final aformat into sink_. Used only
// when the tracks are not joined, so sources and sink stay unset otherwise.
void SoundMixer::buildMixing() {
    const CNumericLocale numbers;
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) {
        throw std::bad_alloc();
    }
    graph_->nb_threads = 1;
    const std::string rate = std::to_string(mix_.sampleRate);
    const std::string layout = layoutText(mix_.layout);
    const std::size_t count = tracks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // These must agree with what the track's converter delivers and with the 1/rate time base
        // that feed stamps on frames.
        const std::string args = "time_base=1/" + rate + ":sample_rate=" + rate +
                                 ":sample_fmt=fltp:channel_layout=" + layoutText(tracks_[i].layout);
        const std::string name = "in" + std::to_string(i);
        const int err =
            avfilter_graph_create_filter(&tracks_[i].source, avfilter_get_by_name("abuffer"),
                                         name.c_str(), args.c_str(), nullptr, graph_.get());
        if (err < 0) {
            throw mixError(label_, "cannot create the input of track " + std::to_string(i + 1),
                           err);
        }
    }
    int err = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out",
                                           nullptr, nullptr, graph_.get());
    if (err < 0) {
        throw mixError(label_, "cannot create the output of the mixed sound", err);
    }

    std::string pads;
    for (std::size_t i = 0; i < count; ++i) {
        pads += "[in" + std::to_string(i) + "]";
    }
    // With normalize=0 the tracks are summed at full level: peaks of 0.8 in two tracks can add up
    // to 1.6, which the limiter then brings down. The aformat after it restores planar float and
    // the planned rate and layout.
    const std::string chain = pads + "amix=inputs=" + std::to_string(count) + ":normalize=0," +
                              kLimiter + ",aformat=sample_fmts=fltp:sample_rates=" + rate +
                              ":channel_layouts=" + layout + "[out]";

    // Names are as the chain sees its surroundings: outputs are the sources feeding its open
    // inputs, inputs is the sink taking its result. Going from the last track to the first leaves
    // in0 at the head of the list.
    enginecommon::FilterInOutPtr outputs;
    for (std::size_t i = count; i-- > 0;) {
        enginecommon::FilterInOutPtr io(avfilter_inout_alloc());
        if (!io) {
            throw std::bad_alloc();
        }
        // The name must come from FFmpeg's allocator, because freeing the list frees it too.
        io->name = av_strdup(("in" + std::to_string(i)).c_str());
        if (!io->name) {
            throw std::bad_alloc();
        }
        io->filter_ctx = tracks_[i].source;
        io->pad_idx = 0;
        io->next = outputs.release();
        outputs = std::move(io);
    }
    enginecommon::FilterInOutPtr inputs(avfilter_inout_alloc());
    if (!inputs) {
        throw std::bad_alloc();
    }
    inputs->name = av_strdup("out");
    if (!inputs->name) {
        throw std::bad_alloc();
    }
    inputs->filter_ctx = sink_;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    // The parser frees or rewrites both lists, so the holders let go first; otherwise the entries
    // would be freed twice.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    err = avfilter_graph_parse_ptr(graph_.get(), chain.c_str(), &in, &out, nullptr);
    // What the parser left unlinked goes with the holders.
    inputs.reset(in);
    outputs.reset(out);
    if (err < 0) {
        throw mixError(label_, "cannot parse the filters \"" + chain + "\"", err);
    }
    err = avfilter_graph_config(graph_.get(), nullptr);
    if (err < 0) {
        throw mixError(label_, "cannot configure the filters \"" + chain + "\"", err);
    }
}

// The converter may keep samples back, so one call can place no frame, one or several. Empty
// frames and those of an ended track are dropped.
void SoundMixer::push(std::size_t track, enginecommon::FramePtr frame, const FrameSink& sink) {
    Track& t = tracks_.at(track);
    if (t.ended || !frame || frame->nb_samples <= 0) {
        return;
    }
    t.format->push(std::move(frame),
                   [this, track](enginecommon::FramePtr out) { place(track, std::move(out)); });
    pull(sink);
}

void SoundMixer::end(std::size_t track, const FrameSink& sink) {
    Track& t = tracks_.at(track);
    if (t.ended) {
        return;
    }
    t.format->push(nullptr,
                   [this, track](enginecommon::FramePtr out) { place(track, std::move(out)); });
    // Set after the flush, whose last frames still count into written. From here on pullJoined
    // stops waiting for this track. A second call returns early, which lets finish go over all
    // tracks.
    t.ended = true;
    if (t.source) {
        // A null frame marks the end of this input, so that amix goes on with the others instead
        // of waiting for it.
        const int err = av_buffersrc_add_frame_flags(t.source, nullptr, 0);
        if (err < 0) {
            throw mixError(label_, "cannot end track " + std::to_string(track + 1), err);
        }
    }
    pull(sink);
}

void SoundMixer::finish(const FrameSink& sink) {
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        end(i, sink);
    }
    pull(sink);
}

// Puts a frame of the track where its timestamp says, relative to what the
// track has been fed: a gap is filled with silence and an overlap cut.
// Differences under 10 ms are timestamp rounding (Matroska counts whole
// milliseconds) and are not acted on.
void SoundMixer::place(std::size_t track, enginecommon::FramePtr frame) {
    Track& t = tracks_[track];
    const AVRational samples{1, mix_.sampleRate};
    const int64_t tolerance = mix_.sampleRate / 100;
    // A frame without a usable timestamp follows straight on from the last one.
    int64_t at = t.written;
    if (frame->pts != AV_NOPTS_VALUE && frame->time_base.num > 0) {
        at = av_rescale_q(frame->pts, frame->time_base, samples) - origin_;
    }
    // A small difference is ignored but not forgotten: written does not take it over, so drift
    // that adds up past the tolerance (480 samples at 48000 Hz) is corrected then.
    if (at > t.written + tolerance) {
        const int64_t gap = at - t.written;
        // At 48000 Hz only a gap above 2400 samples counts as a hole. Shorter gaps, and a track
        // that merely starts late, are filled without a report.
        if (t.started && gap > kSoundHoleSeconds * mix_.sampleRate) {
            ++holes_;
            logDamage("sound",
                      label_ + ": a hole of " + std::to_string(gap / double(mix_.sampleRate)) +
                          " s in track " + std::to_string(track + 1) + " is filled with silence",
                      holes_);
        }
        feedSilence(t, gap);
    } else if (at < t.written - tolerance) {
        // With 9600 samples fed, a frame of 1024 at 9000 loses its first 600 and keeps 424. One
        // lying wholly in the past is dropped, and so is sound from before the origin.
        const int64_t skip = t.written - at;
        if (skip >= frame->nb_samples) {
            return;
        }
        frame =
            soundSlice(*frame, static_cast<int>(skip), frame->nb_samples - static_cast<int>(skip));
    }
    t.started = true;
    feed(t, std::move(frame));
}

void SoundMixer::feed(Track& t, enginecommon::FramePtr frame) {
    // The track's own timestamps end here: frames are numbered without gaps from what was fed,
    // which place has already made match the source.
    frame->pts = origin_ + t.written;
    frame->time_base = AVRational{1, mix_.sampleRate};
    // Counted before the frame is handed on, because the buffer source takes its reference and
    // leaves it empty.
    t.written += frame->nb_samples;
    if (t.waiting) {
        if (av_audio_fifo_write(t.waiting.get(), reinterpret_cast<void**>(frame->extended_data),
                                frame->nb_samples) < frame->nb_samples) {
            throw std::bad_alloc();
        }
        return;
    }
    const int err = av_buffersrc_add_frame_flags(t.source, frame.get(), 0);
    if (err < 0) {
        throw mixError(label_, "the mixing filters refused a frame", err);
    }
}

// One buffer of silence serves the whole gap: each frame fed is a new
// reference to it, nothing writes into it.
void SoundMixer::feedSilence(Track& t, int64_t samples) {
    if (samples <= 0) {
        return;
    }
    enginecommon::FramePtr silence = enginecommon::makeFrame();
    silence->format = AV_SAMPLE_FMT_FLTP;
    silence->sample_rate = mix_.sampleRate;
    silence->nb_samples = static_cast<int>(std::min<int64_t>(samples, kSilenceFrame));
    av_channel_layout_copy(&silence->ch_layout, &t.layout);
    if (av_frame_get_buffer(silence.get(), 0) < 0) {
        throw std::bad_alloc();
    }
    av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, t.layout.nb_channels,
                           AV_SAMPLE_FMT_FLTP);
    const int size = silence->nb_samples;
    while (samples > 0) {
        const int n = static_cast<int>(std::min<int64_t>(samples, size));
        enginecommon::FramePtr frame(av_frame_clone(silence.get()));
        if (!frame) {
            throw std::bad_alloc();
        }
        // Only the clone's count is shortened, the shared buffer stays whole: a gap of 2500 goes
        // out as 1024, 1024 and 452.
        frame->nb_samples = n;
        samples -= n;
        feed(t, std::move(frame));
    }
}

void SoundMixer::pull(const FrameSink& sink) {
    if (mix_.channelsJoined) {
        pullJoined(sink);
        return;
    }
    for (;;) {
        enginecommon::FramePtr out = enginecommon::makeFrame();
        const int err = av_buffersink_get_frame(sink_, out.get());
        // Either the graph needs more input first or everything has come out; neither is an error.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return;
        }
        if (err < 0) {
            throw mixError(label_, "the mixing filters failed", err);
        }
        emit(std::move(out), sink);
    }
}

// Channel n of the joined sound is track n. Sound goes out as far as every
// track that goes on has reached; a track that ended is silent after its
// end, and once all have ended the sound lasts to the longest one's end.
void SoundMixer::pullJoined(const FrameSink& sink) {
    // -1 means that no track goes on. Zero cannot serve for that, since a track still waiting for
    // its first frame has 0 written and must hold everything back.
    int64_t until = -1;
    int64_t longest = 0;
    for (const Track& t : tracks_) {
        longest = std::max(longest, t.written);
        if (!t.ended) {
            until = until < 0 ? t.written : std::min(until, t.written);
        }
    }
    if (until < 0) {
        until = longest;
    }
    // With two tracks going on, fed 5000 and 3000 samples, and nothing sent yet, this sends 1024,
    // 1024 and 952; the other 2000 wait in the first track's FIFO.
    while (emitted_ < until) {
        const int n = static_cast<int>(std::min<int64_t>(until - emitted_, kSilenceFrame));
        enginecommon::FramePtr out = enginecommon::makeFrame();
        out->format = AV_SAMPLE_FMT_FLTP;
        out->sample_rate = mix_.sampleRate;
        out->nb_samples = n;
        av_channel_layout_copy(&out->ch_layout, &mix_.layout);
        if (av_frame_get_buffer(out.get(), 0) < 0) {
            throw std::bad_alloc();
        }
        // Every FIFO begins at sample emitted_, because each round takes n samples from each track
        // or all that an ended one has left. Reading unequal amounts from tracks that go on would
        // shift the channels against each other.
        for (std::size_t k = 0; k < tracks_.size(); ++k) {
            AVAudioFifo* waiting = tracks_[k].waiting.get();
            void* plane = out->extended_data[k];
            const int got =
                av_audio_fifo_read(waiting, &plane, std::min(n, av_audio_fifo_size(waiting)));
            // A failed read counts as nothing read, so the whole plane becomes silence rather than
            // staying uninitialised.
            const int have = std::max(got, 0);
            av_samples_set_silence(&out->extended_data[k], have, n - have, 1, AV_SAMPLE_FMT_FLTP);
        }
        emit(std::move(out), sink);
    }
}

// The sound is counted in samples from origin, whatever the filters made of
// the tracks' timestamps.
void SoundMixer::emit(enginecommon::FramePtr frame, const FrameSink& sink) {
    frame->pts = origin_ + emitted_;
    frame->time_base = AVRational{1, mix_.sampleRate};
    // Must come before the frame is moved into the sink; pullJoined also relies on it to advance
    // its loop.
    emitted_ += frame->nb_samples;
    sink(std::move(frame));
}

}  // namespace kovrane
