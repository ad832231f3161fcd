// Several sound tracks of one source made into one sound for one output
// track ("merge into one track", and the track sets of SoundTracks.h).
//
// How they are joined depends on what the tracks are:
// - Two to eight mono tracks (the way MXF and broadcast files keep one
//   channel per track) become the channels of one sound, track n as channel
//   n, in a layout without a low-frequency channel (stereo, 3.0, quad, 5.0,
//   hexagonal, 7.0, octagonal), so that a later downmix to fewer channels
//   keeps every track audible. A track that ends early goes on as silence.
// - Any other set (a track of several channels, or more than eight tracks)
//   is mixed into the layout of the widest track. Each track keeps its full
//   level (libavfilter's amix alone would lower every track by the number of
//   tracks); a look-ahead limiter holds the peaks of the sum under full
//   scale instead, so loud passages do not clip and quiet ones are untouched.
//
// Sync: every track is placed on one time line that starts at `origin`. A
// track that begins late or pauses is filled with silence, one whose frames
// overlap is cut, and the sound lasts as long as the longest track. The
// sound comes out with timestamps counted in samples from origin.
//
// Owned and used by one thread. Throws StageError(FilterError) when the
// filters cannot be built or fail.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AvHandles.h"
#include "FilterGraph.h"

namespace kovrane {

// The sound a SoundMixer makes of tracks of the given formats.
struct SoundMix {
    int sampleRate = 0;           // the highest of the tracks'
    AVChannelLayout layout{};     // native order; a plain value
    bool channelsJoined = false;  // mono tracks as channels; else mixed
};

// What tracks with these stream parameters become (see above).
SoundMix planSoundMix(const std::vector<const AVCodecParameters*>& tracks);

class SoundMixer {
public:
    using FrameSink = std::function<void(enginecommon::FramePtr)>;

    // tracks: the parameters of each track's stream, in track order (at
    // least two). origin: seconds on the time line of the frames pushed
    // where the sound begins. label names the sound in error texts.
    SoundMixer(const std::vector<const AVCodecParameters*>& tracks, double origin,
               const std::string& label);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    const SoundMix& mix() const { return mix_; }
    // Gaps within a track (after its first sound) filled with silence:
    // damage in the source, as the encoder counts it for a single track.
    long holes() const { return holes_; }

    // A decoded frame of a track (pts and time_base set); the joined sound
    // that is ready goes to sink.
    void push(std::size_t track, enginecommon::FramePtr frame, const FrameSink& sink);
    // Whether frames of this format can be made part of the sound of track
    // (FilterGraph::takes).
    bool takes(std::size_t track, const AVFrame& frame) const {
        return tracks_.at(track).format->takes(frame);
    }
    // The track has no more frames.
    void end(std::size_t track, const FrameSink& sink);
    // Every track has ended: the rest of the sound goes to sink.
    void finish(const FrameSink& sink);

private:
    struct Track {
        std::unique_ptr<FilterGraph> format;  // to the mix's rate, sample format, layout
        AVChannelLayout layout{};             // what the track is fed as
        AVFilterContext* source = nullptr;    // mixing: its input of the mixing filters
        enginecommon::AudioFifoPtr waiting;   // joining: its samples not yet out
        int64_t written = 0;                  // samples fed since origin
        bool started = false;                 // its first sound was placed
        bool ended = false;
    };

    void buildMixing();
    void place(std::size_t track, enginecommon::FramePtr frame);
    void feed(Track& t, enginecommon::FramePtr frame);
    void feedSilence(Track& t, int64_t samples);
    void pull(const FrameSink& sink);
    void pullJoined(const FrameSink& sink);
    void emit(enginecommon::FramePtr frame, const FrameSink& sink);

    SoundMix mix_;
    std::string label_;
    int64_t origin_ = 0;  // in samples of the mix's rate
    int64_t emitted_ = 0;
    long holes_ = 0;
    std::vector<Track> tracks_;
    enginecommon::FilterGraphPtr graph_;  // mixing only
    AVFilterContext* sink_ = nullptr;
};

}  // namespace kovrane
