/*
 * Sends one picture at a time through a libavfilter graph. run and runAt both go to runWith, which
 * views the caller's frame, calls build when the kept graph does not fit, has filter push the
 * picture in and pull one out, and wraps the result as a new frame. An empty graph_ is the signal
 * to build afresh, so failures and graphs brought to their end clear it. source_ and sink_ point
 * into that graph and are of use only while it lives.
 */
#include "PictureFilter.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

// A graph serves small runs of single pictures; more slice threads than
// this cost more to start than they save.
constexpr unsigned kMaxFilterThreads = 4;

[[noreturn]] void fail(int code, const std::string& reason) {
    throw EngineError(code, reason);
}

}  // namespace

void PictureFilter::build(const std::string& description, const PictureView& view, bool timed) {
    // The old graph goes first: if a step below throws, graph_ stays empty and the next run builds
    // again instead of using a graph for other settings.
    graph_.reset();
    source_ = nullptr;
    sink_ = nullptr;
    FilterGraphPtr graph(avfilter_graph_alloc());
    if (!graph) {
        throw std::bad_alloc();
    }
    // hardware_concurrency may return 0 when the count is unknown, and 0 threads would mean
    // automatic to libavfilter; so 0 becomes 1, 2 stays 2 and 16 becomes 4.
    graph->nb_threads = static_cast<int>(
        std::max(1u, std::min(kMaxFilterThreads, std::thread::hardware_concurrency())));
    // The time base sets the unit of the pts given to filter: 1500 is 1.5 seconds in a timed
    // graph, while untimed pictures count as 25 a second.
    const std::string args =
        "video_size=" + std::to_string(view.width) + "x" + std::to_string(view.height) +
        ":pix_fmt=" + std::to_string(view.avFormat) +
        (timed ? ":time_base=1/1000" : ":time_base=1/25") + ":pixel_aspect=1/1";
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.c_str(),
                                     nullptr, graph.get()) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                     nullptr, graph.get()) < 0) {
        fail(ERR_UNEXPECTED, "Can't set up a filter graph");
    }
    // Holding the sink to the input's format makes libavfilter convert back at the end when the
    // filters work in another one.
    const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(view.avFormat), AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) <
        0) {
        fail(ERR_UNEXPECTED, "Can't set up a filter graph");
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    FilterInOutPtr outputsHolder(outputs);
    FilterInOutPtr inputsHolder(inputs);
    if (outputs == nullptr || inputs == nullptr) {
        throw std::bad_alloc();
    }
    // The names look crossed because they are seen from the description: its open input is fed by
    // the source's output, and its open output feeds the sink. av_strdup is needed as the lists
    // free their names with libavutil's allocator.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    // Parsing takes the lists over and leaves what it did not use.
    outputsHolder.release();
    inputsHolder.release();
    const int parsed =
        avfilter_graph_parse_ptr(graph.get(), description.c_str(), &inputs, &outputs, nullptr);
    // Taken back before parsed is checked, so the throw below frees the leftovers too.
    outputsHolder.reset(outputs);
    inputsHolder.reset(inputs);
    if (parsed < 0 || avfilter_graph_config(graph.get(), nullptr) < 0) {
        fail(ERR_BAD_PARAM, "The filter \"" + description + "\" cannot take pictures of " +
                                std::to_string(view.width) + "x" + std::to_string(view.height));
    }
    // Members are set once the graph is configured, so the settings runWith compares describe a
    // working graph.
    graph_ = std::move(graph);
    source_ = source;
    sink_ = sink;
    description_ = description;
    avFormat_ = view.avFormat;
    width_ = view.width;
    height_ = view.height;
    timed_ = timed;
}

FramePtr PictureFilter::filter(const PictureView& view, int64_t pts) {
    FramePtr input = makeFrame();
    FramePtr output = makeFrame();
    input->format = view.avFormat;
    input->width = view.width;
    input->height = view.height;
    input->sample_aspect_ratio = AVRational{1, 1};
    input->pts = pts;
    // A single picture carries no field order: take it as top field first,
    // as most interlaced video is.
    input->interlaced_frame = 1;
    input->top_field_first = 1;
    // Only pointers and strides are set, with no buffer reference, so freeing input leaves the
    // caller's pixels alone.
    for (int i = 0; i < kMaxPlanes; ++i) {
        input->data[i] = view.data[i];
        input->linesize[i] = view.linesize[i];
    }
    // The picture is described, not owned: the buffer source copies it.
    if (av_buffersrc_add_frame_flags(source_, input.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        graph_.reset();
        fail(ERR_UNEXPECTED, "The filter \"" + description_ + "\" refused the picture");
    }
    int status = av_buffersink_get_frame(sink_, output.get());
    if (status == AVERROR(EAGAIN)) {
        // A filter that holds each picture back until the next one comes
        // gives it up at the end of the stream; the graph takes no pictures
        // after that, so the next run builds a new one.
        status = av_buffersrc_add_frame(source_, nullptr);
        if (status >= 0) {
            status = av_buffersink_get_frame(sink_, output.get());
        }
        // The output holds its own references to its pixels and outlives the graph. Such a filter
        // costs a new graph for each picture.
        graph_.reset();
        source_ = nullptr;
        sink_ = nullptr;
    }
    if (status < 0) {
        graph_.reset();
        fail(ERR_UNEXPECTED, "The filter \"" + description_ + "\" gave no picture");
    }
    return output;
}

std::unique_ptr<VideoFrame> PictureFilter::run(const std::string& description,
                                               AVBased::IRawVideoFrame* frame) {
    return runWith(description, frame, false, 0);
}

std::unique_ptr<VideoFrame> PictureFilter::runAt(const std::string& description,
                                                 AVBased::IRawVideoFrame* frame, int64_t timeMs) {
    return runWith(description, frame, true, timeMs);
}

std::unique_ptr<VideoFrame> PictureFilter::runWith(const std::string& description,
                                                   AVBased::IRawVideoFrame* frame, bool timed,
                                                   int64_t timeMs) {
    const PictureView view = ViewPicture(frame);
    // Any difference forces a new graph, since the buffer source was set up for one size, format
    // and time base.
    if (!graph_ || description != description_ || view.avFormat != avFormat_ ||
        view.width != width_ || view.height != height_ || timed != timed_) {
        build(description, view, timed);
    }
    // nextPts_ moves on in untimed runs alone and is not reset by build, so untimed pictures enter
    // a graph with rising times.
    FramePtr output = filter(view, timed ? timeMs : nextPts_++);
    std::unique_ptr<VideoFrame> result = VideoFrame::adopt(view.pixelFormat, std::move(output));
    if (!result) {
        fail(ERR_UNEXPECTED, "The filter \"" + description + "\" changed the pixel format");
    }
    result->copyAttributesFrom(frame);
    return result;
}

}  // namespace enginecommon
