// Runs a libavfilter video filter description (EffectRegistry.h) over
// single pictures: the picture goes through "buffer → description →
// buffersink" and comes back in its own pixel format, whatever formats the
// filters work in between. The graph is kept while description, pixel
// format and size stay the same, so a run of frames costs one graph.
//
// The editor's preview runs its effects through this, on the same
// descriptions the converter builds its graphs from. One thread at a time;
// failures throw EngineError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AVBased/rawframe.h"
#include "AvHandles.h"
#include "PictureView.h"
#include "VideoFrame.h"

namespace enginecommon {

class PictureFilter {
public:
    PictureFilter() = default;
    PictureFilter(const PictureFilter&) = delete;
    PictureFilter& operator=(const PictureFilter&) = delete;

    // The filtered picture of frame as a new frame (its Release does
    // nothing; the caller owns it), in frame's pixel format, with frame's
    // attributes. ERR_BAD_POINTER / ERR_BAD_PARAM for a frame ViewPicture
    // refuses; ERR_BAD_PARAM when the description does not build a graph
    // for the picture; ERR_UNEXPECTED when the graph gives no picture.
    std::unique_ptr<VideoFrame> run(const std::string& description, AVBased::IRawVideoFrame* frame);
    // The same for filters that depend on the picture's time (burned-in
    // subtitles): the picture enters the graph at timeMs, in milliseconds.
    std::unique_ptr<VideoFrame> runAt(const std::string& description,
                                      AVBased::IRawVideoFrame* frame, int64_t timeMs);

private:
    std::unique_ptr<VideoFrame> runWith(const std::string& description,
                                        AVBased::IRawVideoFrame* frame, bool timed, int64_t timeMs);
    void build(const std::string& description, const PictureView& view, bool timed);
    FramePtr filter(const PictureView& view, int64_t pts);

    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;  // owned by graph_
    AVFilterContext* sink_ = nullptr;    // owned by graph_
    std::string description_;
    int avFormat_ = -1;
    int width_ = 0;
    int height_ = 0;
    bool timed_ = false;  // the graph counts time in milliseconds
    int64_t nextPts_ = 0;
};

}  // namespace enginecommon
