// The filter stage of one stream: crop, scale (optionally keeping the aspect
// and padding), frame rate and pixel format for video; volume, sample format,
// rate and channel layout for audio; plus any extra libavfilter chain (eq,
// transpose, fades, subtitles, ...) and, for video, watermarks drawn between
// the picture edits and the scaling. The graph is built from the first frame's
// properties and rebuilt when they change mid-stream. When nothing needs
// changing, frames pass through untouched: no graph, no copy, no pixel-format
// round trip. Owned and used by one stage thread.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AvHandles.h"
#include "PictureShape.h"
#include "WatermarkStep.h"

namespace kovrane {

struct VideoFilterSpec {
    // The flip and turn that bring the source's pictures upright
    // (PictureShape.h), before anything else: the crop, the edits and the
    // size are those of the upright picture.
    enginecommon::PictureTurn turn;
    int width = 0;  // 0: keep (after crop); one of them 0 keeps the aspect
    int height = 0;
    // Both sides given: true fits the picture into the frame as it is seen
    // (its pixels' shape counted) and pads, false stretches it over the
    // whole frame.
    bool keepAspectPad = false;
    // The shape of the output frame's pixels when both sides are given.
    AVRational framePixelAspect{1, 1};
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    std::string pre;             // a libavfilter chain between cropping and scaling, "" for none
    // Watermarks drawn after `pre` (null: none), then the chain
    // afterWatermarks, both before scaling. The graph then runs in two parts
    // around the step: cropping and `pre` into a format the watermarks can
    // be drawn on, and everything else after them.
    std::shared_ptr<WatermarkStep> watermarks;
    std::string afterWatermarks;
    AVRational frameRate{0, 1};  // {0,1}: keep the timing of the frames
    // With a frame rate: the time (seconds, in the frames' time line) where
    // the output's first frame belongs, padded with the first picture when
    // the pictures begin later; NaN: where the first picture is.
    double frameRateStart = std::numeric_limits<double>::quiet_NaN();
    // Formats the encoder takes, best first; empty: any.
    std::vector<AVPixelFormat> pixelFormats;
    std::string extra;  // a libavfilter chain, "" for none
    AVRational inputFrameRate{0, 1};
    int threads = 0;  // slice threads of the graph; 0: automatic
};

struct AudioFilterSpec {
    int sampleRate = 0;                         // 0: the input's
    AVChannelLayout layout{};                   // order unspecified with 0 channels: the input's
    std::vector<AVSampleFormat> sampleFormats;  // encoder's; empty: any
    std::vector<int> sampleRates;               // encoder's; empty: any
    std::vector<AVChannelLayout> layouts;       // encoder's; empty: any
    double volume = 1.0;
    std::string extra;
};

// The sound format a graph built from spec gives for input of this rate,
// layout and sample format. The layout is a shallow copy (native orders).
struct AudioTarget {
    int sampleRate = 0;
    AVChannelLayout layout{};
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
};
AudioTarget audioTarget(const AudioFilterSpec& spec, int sampleRate, const AVChannelLayout& layout,
                        AVSampleFormat format);

// The layout as filter options name it ("stereo", "5.1(side)", "3 channels").
std::string layoutText(const AVChannelLayout& layout);

// Gives a layout without channel names (MXF keeps its PCM tracks so) the
// usual layout of its channel count, as the ffmpeg command line guesses it,
// since filters cannot convert sound whose channels have no names. Leaves
// named layouts, and counts without a usual layout, as they are.
void nameChannels(AVChannelLayout& layout);

class FilterGraph {
public:
    using FrameSink = std::function<void(enginecommon::FramePtr)>;

    explicit FilterGraph(const VideoFilterSpec& spec);
    explicit FilterGraph(const AudioFilterSpec& spec);
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Filters frame (null: end of stream, drains the graph) and hands each
    // output frame to sink with time_base set. Throws StageError(FilterError)
    // when the graph cannot be built or fails.
    void push(enginecommon::FramePtr frame, const FrameSink& sink);

    // Ends the input at pts (in the time base of the frames pushed) or where
    // the last frame ends, whichever is later, and drains the graph: a
    // frame-rate filter repeats the last picture up to there.
    void finishAt(int64_t pts, const FrameSink& sink);

    // Sound: whether a graph of this spec can be built for frames of the
    // frame's format (sample format, rate, channel layout); one is built
    // for it and thrown away. True for pictures. Leaves this graph as it is
    // and reads only the spec it was made with, so another thread may ask
    // while the owner filters.
    bool takes(const AVFrame& frame) const;

    // The output's frame rate once the first frame went through; {0,1} when
    // unknown or variable.
    AVRational outputFrameRate() const {
        return tail_ ? tail_->outputFrameRate() : outputFrameRate_;
    }
    // The chain in use, "" while frames pass through untouched.
    std::string description() const;

private:
    struct InputProps {
        int width = 0, height = 0, format = -1;
        AVRational sar{0, 1};
        int sampleRate = 0;
        AVChannelLayout layout{};
    };

    void pushHere(enginecommon::FramePtr frame, const FrameSink& sink);
    void finishHere(int64_t pts, const FrameSink& sink);
    FrameSink throughWatermarks(const FrameSink& sink);
    bool sameInput(const AVFrame& frame) const;
    void configure(const AVFrame& frame);
    std::string videoChain(const AVFrame& frame) const;
    std::string audioChain(const AVFrame& frame) const;
    void build(const AVFrame& frame, const std::string& chain);
    void pull(const FrameSink& sink);
    void close(const FrameSink& sink);
    int64_t frameDuration(const AVFrame& frame) const;

    bool isVideo_;
    VideoFilterSpec video_;
    AudioFilterSpec audio_;
    InputProps input_;
    int firstWidth_ = 0;
    int firstHeight_ = 0;
    bool configured_ = false;
    enginecommon::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::string description_;
    int64_t endPts_ = AV_NOPTS_VALUE;  // where the last frame pushed ends
    AVRational outputFrameRate_{0, 1};
    // With watermarks: this graph is the part before them, tail_ the rest.
    std::shared_ptr<WatermarkStep> watermarks_;
    std::unique_ptr<FilterGraph> tail_;
};

}  // namespace kovrane
