#include "ImageDeinterlace.h"

#include <algorithm>
#include <string>
#include <thread>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include "ImageError.h"

namespace medabri {

namespace {

constexpr const char* DEINTERLACE_FILTER = "estdif";
constexpr const char* DEINTERLACE_OPTIONS = "mode=frame:parity=auto:deint=all";
constexpr unsigned MAX_FILTER_THREADS = 4;

AVFilterContext* makeFilter(AVFilterGraph* graph, const char* filterName, const char* name,
                            const char* args) {
    const AVFilter* filter = avfilter_get_by_name(filterName);
    if (filter == nullptr) {
        fail(ERR_UNEXPECTED, std::string("FFmpeg has no filter ") + filterName);
    }
    AVFilterContext* context = nullptr;
    if (avfilter_graph_create_filter(&context, filter, name, args, nullptr, graph) < 0) {
        fail(ERR_BAD_PARAM, std::string("Can't set up the filter ") + filterName);
    }
    return context;
}

}  // namespace

AVBased::IRawVideoFrame* ImageDeinterlace::Deinterlace(AVBased::IRawVideoFrame* frame) {
    return IMAGE_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr), [&] {
        const PictureRef source = readPicture(frame);
        enginecommon::FramePtr result = filter(source);
        output_.reset();
        output_ = enginecommon::VideoFrame::adopt(source.format->format, std::move(result));
        if (!output_) {
            fail(ERR_BAD_PARAM, "Bad picture size");
        }
        output_->copyAttributesFrom(frame);
        return static_cast<AVBased::IRawVideoFrame*>(output_.get());
    });
}

bool ImageDeinterlace::DeinterlaceInPlace(AVBased::IRawVideoFrame* frame) {
    return IMAGE_BOUNDARY(false, [&] {
        const PictureRef target = readPicture(frame);
        enginecommon::FramePtr result = filter(target);
        PictureRef filtered;
        filtered.format = target.format;
        filtered.width = result->width;
        filtered.height = result->height;
        for (int i = 0; i < MAX_PLANES; ++i) {
            filtered.data[i] = result->data[i];
            filtered.linesize[i] = result->linesize[i];
        }
        copyPicture(target, filtered);
        return true;
    });
}

void ImageDeinterlace::Release() {
    delete this;
}

void ImageDeinterlace::buildGraph(const PixelFormatInfo& format, int width, int height) {
    graph_.reset();
    source_ = nullptr;
    sink_ = nullptr;
    enginecommon::FilterGraphPtr graph(avfilter_graph_alloc());
    if (!graph) {
        fail(ERR_NO_MEMORY, "No enough memory");
    }
    // A graph lives for one picture (see filter), and starting many slice
    // threads for each costs more than they save.
    graph->nb_threads = static_cast<int>(
        std::max(1u, std::min(MAX_FILTER_THREADS, std::thread::hardware_concurrency())));
    const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                             ":pix_fmt=" + std::to_string(format.av) +
                             ":time_base=1/25:pixel_aspect=1/1";
    AVFilterContext* source = makeFilter(graph.get(), "buffer", "in", args.c_str());
    AVFilterContext* deinterlace =
        makeFilter(graph.get(), DEINTERLACE_FILTER, "deinterlace", DEINTERLACE_OPTIONS);
    AVFilterContext* sink = makeFilter(graph.get(), "buffersink", "out", nullptr);
    const AVPixelFormat outputFormats[] = {format.av, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink, "pix_fmts", outputFormats, AV_PIX_FMT_NONE,
                            AV_OPT_SEARCH_CHILDREN) < 0 ||
        avfilter_link(source, 0, deinterlace, 0) < 0 ||
        avfilter_link(deinterlace, 0, sink, 0) < 0 ||
        avfilter_graph_config(graph.get(), nullptr) < 0) {
        fail(ERR_BAD_PARAM,
             "Can't deinterlace pictures of pixel format " + std::to_string(format.format));
    }
    graph_ = std::move(graph);
    source_ = source;
    sink_ = sink;
    graphFormat_ = &format;
    graphWidth_ = width;
    graphHeight_ = height;
}

enginecommon::FramePtr ImageDeinterlace::filter(const PictureRef& picture) {
    if (!graph_ || graphFormat_ != picture.format || graphWidth_ != picture.width ||
        graphHeight_ != picture.height) {
        buildGraph(*picture.format, picture.width, picture.height);
    }
    // The picture is described, not owned: the buffer source copies it.
    enginecommon::FramePtr input(av_frame_alloc());
    enginecommon::FramePtr output(av_frame_alloc());
    if (!input || !output) {
        fail(ERR_NO_MEMORY, "No enough memory");
    }
    input->format = picture.format->av;
    input->width = picture.width;
    input->height = picture.height;
    input->interlaced_frame = 1;
    input->top_field_first = 1;
    input->pts = nextPts_++;
    for (int i = 0; i < MAX_PLANES; ++i) {
        input->data[i] = picture.data[i];
        input->linesize[i] = picture.linesize[i];
    }
    if (av_buffersrc_add_frame_flags(source_, input.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        graph_.reset();
        fail(ERR_UNEXPECTED, "The deinterlace filter refused the picture");
    }
    int status = av_buffersink_get_frame(sink_, output.get());
    if (status == AVERROR(EAGAIN)) {
        // The filter holds each picture back until the next one comes: end
        // the stream to get it. The graph takes no pictures after that, so
        // the next call builds a new one.
        status = av_buffersrc_add_frame(source_, nullptr);
        if (status >= 0) {
            status = av_buffersink_get_frame(sink_, output.get());
        }
        graph_.reset();
        source_ = nullptr;
        sink_ = nullptr;
    }
    if (status < 0) {
        graph_.reset();
        fail(ERR_UNEXPECTED, "The deinterlace filter gave no picture");
    }
    if (output->width != picture.width || output->height != picture.height ||
        output->format != picture.format->av) {
        fail(ERR_UNEXPECTED, "The deinterlace filter changed the picture's layout");
    }
    return output;
}

}  // namespace medabri
