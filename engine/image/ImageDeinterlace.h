// The deinterlacer: rebuilds each picture from one of its fields with
// libavfilter's edge-directed interpolation ("estdif"), which needs no
// neighbouring frames, so single pictures (snapshots, paused previews) come
// out without combing. Formats the filter cannot take directly are converted
// there and back inside the filter graph.
//
// Deinterlace's result is a frame of the deinterlacer's own, valid until the
// next Deinterlace or Release. One thread at a time.
#pragma once

#include <memory>

#include "AVBased/image.h"
#include "AvHandles.h"
#include "PictureRef.h"
#include "VideoFrame.h"

namespace medabri {

class ImageDeinterlace final : public AVBased::IImageDeinterlace {
public:
    ImageDeinterlace() = default;

    // ERR_BAD_POINTER for a null frame, ERR_BAD_PARAM for a frame whose
    // format cannot be deinterlaced or whose planes do not hold its picture.
    AVBased::IRawVideoFrame* Deinterlace(AVBased::IRawVideoFrame* frame) override;
    // Writes the deinterlaced picture over frame's own; failures as above.
    bool DeinterlaceInPlace(AVBased::IRawVideoFrame* frame) override;
    void Release() override;

private:
    enginecommon::FramePtr filter(const PictureRef& source);
    void buildGraph(const PixelFormatInfo& format, int width, int height);

    enginecommon::FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;  // owned by graph_
    AVFilterContext* sink_ = nullptr;    // owned by graph_
    const PixelFormatInfo* graphFormat_ = nullptr;
    int graphWidth_ = 0;
    int graphHeight_ = 0;
    int64_t nextPts_ = 0;
    std::unique_ptr<enginecommon::VideoFrame> output_;
};

}  // namespace medabri
