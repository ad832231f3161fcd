/*
 * Runs decoded pictures or sound through an FFmpeg filter graph and hands the results to a
 * callback. A frame whose shape differs from the last configured input drains the old graph, after
 * which a filter chain is composed as text and a new graph built from it; if nothing needs
 * changing there is no graph and frames pass straight through. With watermarks the work is split:
 * this object's graph feeds the drawing, and a nested tail graph takes the drawn pictures. A null
 * frame or finishAt ends the stream, first here and then in the tail.
 */
#include "FilterGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "ConvertFailure.h"
#include "PictureBlend.h"
#include "PictureShape.h"
#include "NumericLocale.h"

namespace kovrane {

namespace {

std::string rational(AVRational r) {
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

// Empty filters are skipped, so callers can append optional parts without leaving stray commas
// that the graph parser would refuse.
void append(std::string& chain, const std::string& filter) {
    if (filter.empty()) {
        return;
    }
    if (!chain.empty()) {
        chain += ",";
    }
    chain += filter;
}

StageError filterError(const std::string& what, int err) {
    return StageError(FailureKind::FilterError, what + ": " + avErrorText(err));
}

// A pixel shape as filters take it: unknown counts as square.
AVRational pixelShape(AVRational r) {
    return r.num > 0 && r.den > 0 ? r : AVRational{1, 1};
}

// Compares after the unknown shape has become square, so 0/1 and 1/1 count as the same and cause
// no scaling.
bool samePixelShape(AVRational a, AVRational b) {
    return av_cmp_q(pixelShape(a), pixelShape(b)) == 0;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The picture as large as fits into a frame of width x height pixels of
// the given shape, its own shape as seen kept (the scale filter's "dar"
// counts its pixels' shape), centred on black. Even sizes, for 4:2:0
// encoders.
std::string fitFilters(int width, int height, AVRational framePixelAspect) {
    const AVRational shape = pixelShape(framePixelAspect);
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string pixel = number(av_q2d(shape));
    // For a 1920x1080 frame of square pixels this is 1.77777778. A 4:3 picture is narrower, so it
    // gets the full height and a width of 2*round(1080*1.3333/2) = 1440, with 240 black columns on
    // either side; a 2.4:1 picture gets the full width and a height of 800. The min() keeps
    // rounding to even from going past the frame, which pad would reject.
    const std::string frame = number(width * av_q2d(shape) / height);  // as seen
    const std::string wider = "gt(dar\\," + frame + ")";
    return "scale=w='if(" + wider + "\\," + w + "\\,min(" + w + "\\,2*round(" + h +
           "*dar/" + pixel + "/2)))':h='if(" + wider + "\\,min(" + h + "\\,2*round(" + w + "*" +
           pixel + "/dar/2))\\," + h + ")',pad=" + w + ":" + h +
           ":-1:-1:color=black,setsar=" + rational(shape);
}

}  // namespace

std::string layoutText(const AVChannelLayout& layout) {
    char text[128] = {0};
    av_channel_layout_describe(&layout, text, sizeof text);
    return text;
}

AudioTarget audioTarget(const AudioFilterSpec& s, int rate, const AVChannelLayout& inLayout,
                        AVSampleFormat format) {
    // What was asked for, else the input's, moved to the nearest the encoder
    // takes.
    AudioTarget target;
    rate = s.sampleRate > 0 ? s.sampleRate : rate;
    if (!s.sampleRates.empty() &&
        std::find(s.sampleRates.begin(), s.sampleRates.end(), rate) == s.sampleRates.end()) {
        int best = s.sampleRates.front();
        for (int r : s.sampleRates) {
            // The strict comparison keeps the rate listed first on a tie. With 48000, 44100 and
            // 32000 on offer, 96000 becomes 48000.
            if (std::abs(r - rate) < std::abs(best - rate)) {
                best = r;
            }
        }
        rate = best;
    }
    AVChannelLayout layout = s.layout.nb_channels > 0 ? s.layout : inLayout;
    if (!s.layouts.empty()) {
        bool allowed = false;
        const AVChannelLayout* sameCount = nullptr;
        const AVChannelLayout* stereo = nullptr;
        const AVChannelLayout stereoLayout = AV_CHANNEL_LAYOUT_STEREO;
        for (const AVChannelLayout& l : s.layouts) {
            allowed = allowed || av_channel_layout_compare(&l, &layout) == 0;
            if (!sameCount && l.nb_channels == layout.nb_channels) {
                sameCount = &l;
            }
            if (av_channel_layout_compare(&l, &stereoLayout) == 0) {
                stereo = &l;
            }
        }
        if (!allowed) {
            // The same channel count comes first, then stereo, then whatever is listed first: 5.1
            // sound for an encoder of mono and stereo becomes stereo. These are plain struct
            // copies, so a custom layout's channel map still belongs to the spec or the input; the
            // target must neither free it nor outlive them.
            layout = sameCount ? *sameCount : stereo ? *stereo : s.layouts.front();
        }
    }
    // Unlike the rate, the sample format has no nearest match: one that is not listed gives way to
    // the first in the list.
    if (!s.sampleFormats.empty() && std::find(s.sampleFormats.begin(), s.sampleFormats.end(),
                                              format) == s.sampleFormats.end()) {
        format = s.sampleFormats.front();
    }
    target.sampleRate = rate;
    target.layout = layout;
    target.format = format;
    return target;
}

// Gives a layout that has only a channel count FFmpeg's default order for that count, so six
// unnamed channels become 5.1. A count without a native default stays unnamed.
void nameChannels(AVChannelLayout& layout) {
    if (layout.order != AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0) {
        return;
    }
    AVChannelLayout usual{};
    av_channel_layout_default(&usual, layout.nb_channels);
    if (usual.order == AV_CHANNEL_ORDER_NATIVE) {
        av_channel_layout_uninit(&layout);
        layout = usual;
    } else {
        av_channel_layout_uninit(&usual);
    }
}

FilterGraph::FilterGraph(const VideoFilterSpec& spec) : isVideo_(true), video_(spec) {
    if (!spec.watermarks) {
        return;
    }
    // Before the watermarks: cropping and the picture edits, into a format
    // they can be drawn on; after them everything else.
    VideoFilterSpec tail = spec;
    // The head does the turn, the crop and the first edits, so they are cleared here lest they be
    // applied twice. Resetting the watermarks also makes the nested constructor return early,
    // which ends the recursion at one level.
    tail.turn = {};
    tail.cropLeft = tail.cropTop = tail.cropRight = tail.cropBottom = 0;
    tail.pre = spec.afterWatermarks;
    tail.watermarks.reset();
    tail.afterWatermarks.clear();
    tail_ = std::make_unique<FilterGraph>(tail);
    // Only the fields set below differ from the defaults; the requested size, frame rate and extra
    // filters stay with the tail, so watermarks are drawn before any of those are applied.
    VideoFilterSpec head;
    head.turn = spec.turn;
    head.cropLeft = spec.cropLeft;
    head.cropTop = spec.cropTop;
    head.cropRight = spec.cropRight;
    head.cropBottom = spec.cropBottom;
    head.pre = spec.pre;
    const std::vector<AVPixelFormat>& formats = enginecomposite::BlendFormats();
    head.pixelFormats.assign(formats.begin(), formats.end() - 1);  // without the end mark
    head.inputFrameRate = spec.inputFrameRate;
    head.threads = spec.threads;
    video_ = head;
    watermarks_ = spec.watermarks;
}

// Shows the chain in the order frames meet it, such as "crop=...,[watermarks],scale=...". A half
// that runs without a graph adds nothing.
std::string FilterGraph::description() const {
    if (!tail_) {
        return description_;
    }
    return description_ + (description_.empty() ? "" : ",") + "[watermarks]" +
           (tail_->description().empty() ? "" : "," + tail_->description());
}

// The returned callback holds a reference to the caller's sink, so it is good only for the
// duration of the call that made it and must not be stored.
FilterGraph::FrameSink FilterGraph::throughWatermarks(const FrameSink& sink) {
    return [this, &sink](enginecommon::FramePtr frame) {
        watermarks_->apply(*frame);
        tail_->push(std::move(frame), sink);
    };
}

FilterGraph::FilterGraph(const AudioFilterSpec& spec) : isVideo_(false), audio_(spec) {}

FilterGraph::~FilterGraph() {
    // The layout is a deep copy made in configure and may own a channel map, which nothing else
    // frees.
    av_channel_layout_uninit(&input_.layout);
}

// The time base is not compared, so a change of it alone does not rebuild the graph; frames of an
// otherwise unchanged input must keep the one the graph was built with.
bool FilterGraph::sameInput(const AVFrame& frame) const {
    if (isVideo_) {
        return frame.width == input_.width && frame.height == input_.height &&
               frame.format == input_.format &&
               av_cmp_q(frame.sample_aspect_ratio, input_.sar) == 0;
    }
    return frame.format == input_.format && frame.sample_rate == input_.sampleRate &&
           av_channel_layout_compare(&frame.ch_layout, &input_.layout) == 0;
}

std::string FilterGraph::videoChain(const AVFrame& frame) const {
    const VideoFilterSpec& s = video_;
    std::string chain;
    // Everything after the turn sees the upright picture.
    append(chain, enginecommon::TurnFilter(s.turn));
    const bool swap = s.turn.swapsSize();
    // From here width and height follow the picture through the chain, so that filters that would
    // change nothing can be left out. A 1920x1080 frame with a quarter turn starts as 1080x1920.
    int width = swap ? frame.height : frame.width;
    int height = swap ? frame.width : frame.height;
    const AVRational pixelAspect =
        enginecommon::TurnedPixelAspect(frame.sample_aspect_ratio, s.turn);
    if (s.cropLeft || s.cropTop || s.cropRight || s.cropBottom) {
        // The margins are those of the upright picture. A width of 1080 less 5 and 10 is 1065,
        // evened to 1064 below; since x and y stay at the left and top margins, the lost column is
        // on the right.
        width -= s.cropLeft + s.cropRight;
        height -= s.cropTop + s.cropBottom;
        // Most encoders take only even sizes of 4:2:0 pictures: an odd
        // rectangle loses its last column or row.
        width -= width % 2;
        height -= height % 2;
        if (width <= 0 || height <= 0) {
            throw StageError(FailureKind::FilterError, "The crop margins leave no picture");
        }
        append(chain, "crop=w=" + std::to_string(width) + ":h=" + std::to_string(height) +
                          ":x=" + std::to_string(s.cropLeft) + ":y=" + std::to_string(s.cropTop));
    }
    const bool sized = s.width > 0 || s.height > 0;
    // The remembered size is that of the frame as decoded, before the turn, which is why a quarter
    // turn swaps its sides below.
    if (!sized && (frame.width != firstWidth_ || frame.height != firstHeight_)) {
        // The source changed size mid-stream; the encoder keeps the first size.
        const int firstWidth = (swap ? firstHeight_ : firstWidth_) - s.cropLeft - s.cropRight;
        const int firstHeight = (swap ? firstWidth_ : firstHeight_) - s.cropTop - s.cropBottom;
        append(chain, "scale=" + std::to_string(firstWidth) + ":" + std::to_string(firstHeight));
    }
    append(chain, s.pre);
    // An edit chain may change the picture's size (a quarter turn or a crop
    // does), so the size after it is not known here: scale whenever a size
    // is asked for.
    const bool sizeUnknown = !s.pre.empty();
    if (!sized && sizeUnknown) {
        // Most encoders take only even sizes of 4:2:0 pictures: a side of
        // one pixel is stretched to two (as a profile fitted to the source
        // asks), an odd picture loses its last column or row.
        append(chain, "scale=w='max(2\\,iw)':h='max(2\\,ih)'");
        append(chain, "crop=w=trunc(iw/2)*2:h=trunc(ih/2)*2:x=0:y=0");
    } else if (!sized) {
        // Here the size is known, so plain numbers do. A 1x101 picture is scaled to 2x101 and then
        // cropped to 2x100.
        const int wide = std::max(2, width);
        const int high = std::max(2, height);
        if (wide != width || high != height) {
            append(chain, "scale=" + std::to_string(wide) + ":" + std::to_string(high));
        }
        if (wide % 2 || high % 2) {
            append(chain, "crop=w=trunc(iw/2)*2:h=trunc(ih/2)*2:x=0:y=0");
        }
    }
    if (s.width > 0 && s.height > 0) {
        // Added even if the size already matches, because whether bars are needed depends on the
        // shape of the picture as seen.
        if (s.keepAspectPad) {
            append(chain, fitFilters(s.width, s.height, s.framePixelAspect));
        } else if (sizeUnknown || s.width != width || s.height != height ||
                   !samePixelShape(pixelAspect, s.framePixelAspect)) {
            // When it changes proportions, scale adjusts the pixel shape to keep the picture's
            // look; setsar after it overrules that with the shape asked for.
            append(chain, "scale=" + std::to_string(s.width) + ":" + std::to_string(s.height) +
                              ",setsar=" + rational(pixelShape(s.framePixelAspect)));
        }
    } else if (s.width > 0 && (sizeUnknown || s.width != width)) {
        // The -2 lets scale work out the other side from the aspect ratio and round it to an even
        // number: 1920x1080 at a width of 1280 comes out 720 high.
        append(chain, "scale=" + std::to_string(s.width) + ":-2");
    } else if (s.height > 0 && (sizeUnknown || s.height != height)) {
        append(chain, "scale=-2:" + std::to_string(s.height));
    }
    if (s.frameRate.num > 0) {
        std::string fps = "fps=" + rational(s.frameRate);
        // NaN means no fixed start, and fps then begins at the first frame it gets. A set start
        // makes it pad or trim the beginning to that time.
        if (!std::isnan(s.frameRateStart)) {
            char start[48];
            std::snprintf(start, sizeof start, ":start_time=%.6f", s.frameRateStart);
            fps += start;
        }
        append(chain, fps);
    }
    append(chain, s.extra);
    return chain;
}

std::string FilterGraph::audioChain(const AVFrame& frame) const {
    const AudioFilterSpec& s = audio_;
    std::string chain;
    if (s.volume != 1.0) {
        append(chain, "volume=" + std::to_string(s.volume));
    }
    append(chain, s.extra);

    // The target is worked out from the frame as it enters, not as the volume and extra filters
    // leave it.
    const AudioTarget target = audioTarget(s, frame.sample_rate, frame.ch_layout,
                                           static_cast<AVSampleFormat>(frame.format));
    const int rate = target.sampleRate;
    const AVChannelLayout layout = target.layout;
    const AVSampleFormat format = target.format;
    const bool converts = rate != frame.sample_rate || format != frame.format ||
                          av_channel_layout_compare(&layout, &frame.ch_layout) != 0;
    // Other filters may change the rate, format or layout on the way, so aformat closes any chain
    // that is not empty, even where input and target agree. Sound that already fits and has no
    // filters keeps an empty chain and needs no graph.
    if (converts || !chain.empty()) {
        append(chain, std::string("aformat=sample_fmts=") + av_get_sample_fmt_name(format) +
                          ":sample_rates=" + std::to_string(rate) +
                          ":channel_layouts=" + layoutText(layout));
    }
    return chain;
}

void FilterGraph::configure(const AVFrame& frame) {
    // The chain and the graph's arguments carry decimals printed by the C library. In a locale
    // with a decimal comma the comma would read as a filter separator, so this has to live until
    // the graph is built.
    const CNumericLocale numbers;
    // Taken once, and before videoChain reads it, so that later sizes are measured against the
    // first frame.
    if (!configured_) {
        firstWidth_ = frame.width;
        firstHeight_ = frame.height;
    }
    const std::string chain = isVideo_ ? videoChain(frame) : audioChain(frame);
    bool formatAllowed = true;
    if (isVideo_ && !video_.pixelFormats.empty()) {
        formatAllowed =
            std::find(video_.pixelFormats.begin(), video_.pixelFormats.end(),
                      static_cast<AVPixelFormat>(frame.format)) != video_.pixelFormats.end();
    }
    graph_.reset();
    // Both point into the graph just freed.
    source_ = sink_ = nullptr;
    description_.clear();
    if (!chain.empty() || !formatAllowed) {
        // A picture whose only trouble is its pixel format still needs a graph: "null" changes
        // nothing itself, and the conversion comes from the restriction put on the sink.
        build(frame, chain.empty() ? "null" : chain);
    } else if (isVideo_) {
        // Without a graph nothing alters the timing, so the input's rate is also the output's.
        outputFrameRate_ = video_.inputFrameRate;
    }
    // Recorded after the build, so that when it throws, input_ does not claim a shape no graph was
    // made for.
    input_.width = frame.width;
    input_.height = frame.height;
    input_.format = frame.format;
    input_.sar = frame.sample_aspect_ratio;
    input_.sampleRate = frame.sample_rate;
    av_channel_layout_uninit(&input_.layout);
    av_channel_layout_copy(&input_.layout, &frame.ch_layout);
    configured_ = true;
}

void FilterGraph::build(const AVFrame& frame, const std::string& chain) {
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) {
        throw StageError(FailureKind::FilterError, "Out of memory for a filter graph");
    }
    std::string args;
    const AVFilter* sourceFilter;
    const AVFilter* sinkFilter;
    if (isVideo_) {
        graph_->nb_threads = video_.threads;
        // Must be set before the chain is parsed; it also reaches the scale filters FFmpeg inserts
        // by itself to convert formats.
        av_opt_set(graph_.get(), "scale_sws_opts", "flags=bicubic", 0);
        // A zero numerator means unknown whatever its denominator is; 0/1 is the form the source
        // accepts, where 0/0 would not be a valid ratio.
        const AVRational sar =
            frame.sample_aspect_ratio.num ? frame.sample_aspect_ratio : AVRational{0, 1};
        args = "video_size=" + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
               ":pix_fmt=" + std::to_string(frame.format) +
               ":time_base=" + rational(frame.time_base) + ":pixel_aspect=" + rational(sar);
        if (video_.inputFrameRate.num > 0) {
            args += ":frame_rate=" + rational(video_.inputFrameRate);
        }
        sourceFilter = avfilter_get_by_name("buffer");
        sinkFilter = avfilter_get_by_name("buffersink");
    } else {
        // Sound filters run on the filter stage's own thread: a pool of
        // workers would only be started and ended unused.
        graph_->nb_threads = 1;
        args = "time_base=" + rational(frame.time_base) +
               ":sample_rate=" + std::to_string(frame.sample_rate) +
               ":sample_fmt=" + av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame.format)) +
               ":channel_layout=" + layoutText(frame.ch_layout);
        sourceFilter = avfilter_get_by_name("abuffer");
        sinkFilter = avfilter_get_by_name("abuffersink");
    }
    int err = avfilter_graph_create_filter(&source_, sourceFilter, "in", args.c_str(), nullptr,
                                           graph_.get());
    if (err < 0) {
        throw filterError("Cannot create the filter graph's input (" + args + ")", err);
    }
    err = avfilter_graph_create_filter(&sink_, sinkFilter, "out", nullptr, nullptr, graph_.get());
    if (err < 0) {
        throw filterError("Cannot create the filter graph's output", err);
    }
    // Has to come before the graph is configured, since that is when formats are negotiated and
    // converters inserted. The list is passed as an array ended by AV_PIX_FMT_NONE.
    if (isVideo_ && !video_.pixelFormats.empty()) {
        std::vector<AVPixelFormat> formats = video_.pixelFormats;
        formats.push_back(AV_PIX_FMT_NONE);
        err = av_opt_set_int_list(sink_, "pix_fmts", formats.data(), AV_PIX_FMT_NONE,
                                  AV_OPT_SEARCH_CHILDREN);
        if (err < 0) {
            throw filterError("Cannot restrict the filter graph's pixel formats", err);
        }
    }

    enginecommon::FilterInOutPtr outputs(avfilter_inout_alloc());
    enginecommon::FilterInOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) {
        throw StageError(FailureKind::FilterError, "Out of memory for a filter graph");
    }
    // The names are seen from outside the chain: "outputs" is the open output of the source, which
    // feeds the chain's first filter, and "inputs" is the open input of the sink, which takes from
    // its last.
    outputs->name = av_strdup("in");
    inputs->name = av_strdup("out");
    if (!outputs->name || !inputs->name) {
        throw StageError(FailureKind::FilterError, "Out of memory for a filter graph");
    }
    outputs->filter_ctx = source_;
    outputs->pad_idx = 0;
    outputs->next = nullptr;
    inputs->filter_ctx = sink_;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    // The parser changes these pointers to whatever is left unlinked, so the owners let go first
    // and both lists are freed by hand, before the error check so that a failure does not leak
    // them.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    err = avfilter_graph_parse_ptr(graph_.get(), chain.c_str(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (err < 0) {
        throw filterError("Cannot parse the filters \"" + chain + "\"", err);
    }
    err = avfilter_graph_config(graph_.get(), nullptr);
    if (err < 0) {
        throw filterError("Cannot configure the filters \"" + chain + "\"", err);
    }
    description_ = chain;
    if (isVideo_) {
        // Known only once the graph is configured, as a filter such as fps may have changed the
        // rate.
        outputFrameRate_ = av_buffersink_get_frame_rate(sink_);
    }
}

// Tries the sound's parameters on a separate graph without sending samples, so this object's own
// graph and state are untouched. Pictures are accepted unchecked; for sound, a StageError while
// configuring means no, while running out of memory is passed on.
bool FilterGraph::takes(const AVFrame& frame) const {
    if (isVideo_) {
        return true;
    }
    if (frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) {
        return false;
    }
    enginecommon::FramePtr shape = enginecommon::makeFrame();
    shape->format = frame.format;
    shape->sample_rate = frame.sample_rate;
    shape->time_base = AVRational{1, frame.sample_rate};
    if (av_channel_layout_copy(&shape->ch_layout, &frame.ch_layout) < 0) {
        throw std::bad_alloc();
    }
    nameChannels(shape->ch_layout);
    FilterGraph probe(audio_);
    try {
        probe.configure(*shape);
    } catch (const StageError&) {
        return false;
    }
    return true;
}

void FilterGraph::push(enginecommon::FramePtr frame, const FrameSink& sink) {
    if (!tail_) {
        pushHere(std::move(frame), sink);
        return;
    }
    // Noted now because the frame is moved away on the next line.
    const bool end = !frame;
    pushHere(std::move(frame), throughWatermarks(sink));
    // The tail may end only after the head has been drained, since draining can still send
    // pictures through the watermarks into it.
    if (end) {
        tail_->push(nullptr, sink);
    }
}

void FilterGraph::pushHere(enginecommon::FramePtr frame, const FrameSink& sink) {
    if (frame && !isVideo_) {
        // Done before the comparison, so that input_ holds the named layout and later unnamed
        // frames of the same sound match it instead of rebuilding the graph each time.
        nameChannels(frame->ch_layout);
    }
    if (frame && (!configured_ || !sameInput(*frame))) {
        if (graph_) {
            close(sink);  // flush what the old graph holds before replacing it
        }
        configure(*frame);
    }
    if (!graph_) {
        if (frame) {
            sink(std::move(frame));
        }
        return;
    }
    if (!frame) {
        close(sink);
        return;
    }
    // Read before the frame is handed over: without a flag to keep its reference, the source takes
    // the frame's contents and leaves it blank.
    endPts_ = frame->pts + frameDuration(*frame);
    const int err = av_buffersrc_add_frame_flags(source_, frame.get(), 0);
    if (err < 0) {
        throw filterError("The filter graph refused a frame", err);
    }
    pull(sink);
}

void FilterGraph::finishAt(int64_t pts, const FrameSink& sink) {
    if (!tail_) {
        finishHere(pts, sink);
        return;
    }
    finishHere(pts, throughWatermarks(sink));
    tail_->finishAt(pts, sink);
}

void FilterGraph::finishHere(int64_t pts, const FrameSink& sink) {
    if (!graph_) {
        return;
    }
    // The end can only move later. If the last frame ended at 900, a pts of 1000 extends it to
    // 1000 and one of 800 leaves it at 900.
    if (endPts_ == AV_NOPTS_VALUE || pts > endPts_) {
        endPts_ = pts;
    }
    close(sink);
}

// The end of the input is where the last frame ends, not where it starts:
// a frame-rate change must still fill the last frame's span.
void FilterGraph::close(const FrameSink& sink) {
    // endPts_ is in the source's time base. The push flag runs the graph at once, so that the
    // frames it was holding back are ready for pull.
    const int err = av_buffersrc_close(source_, endPts_, AV_BUFFERSRC_FLAG_PUSH);
    if (err < 0) {
        throw filterError("Cannot drain the filter graph", err);
    }
    pull(sink);
}

int64_t FilterGraph::frameDuration(const AVFrame& frame) const {
    if (!isVideo_) {
        // 1024 samples at 48000 Hz in a time base of 1/1000 last 21 units.
        return av_rescale_q(frame.nb_samples, AVRational{1, frame.sample_rate}, frame.time_base);
    }
    if (frame.pkt_duration > 0) {
        return frame.pkt_duration;
    }
    if (video_.inputFrameRate.num > 0) {
        // Without a duration of its own a picture lasts one frame at the input's rate: at 25 per
        // second in 1/90000 that is 3600. If the rate is unknown too, the result is 0 and the
        // stream ends where its last picture starts.
        return av_rescale_q(1, av_inv_q(video_.inputFrameRate), frame.time_base);
    }
    return 0;
}

// One input may yield no frame or several, so this goes on until the graph wants more input or has
// ended. Frames are stamped with the sink's time base, because filters may have changed it from
// the input's and a pts means nothing without it.
void FilterGraph::pull(const FrameSink& sink) {
    const AVRational timeBase = av_buffersink_get_time_base(sink_);
    for (;;) {
        enginecommon::FramePtr out = enginecommon::makeFrame();
        const int err = av_buffersink_get_frame(sink_, out.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) {
            return;
        }
        if (err < 0) {
            throw filterError("The filter graph failed", err);
        }
        out->time_base = timeBase;
        sink(std::move(out));
    }
}

}  // namespace kovrane
