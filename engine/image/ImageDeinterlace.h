// The deinterlacer: rebuilds each picture from one of its fields with the
// engine's one deinterlace filter (DeinterlaceFilter of the effect
// registry: libavfilter's edge-directed interpolation, which needs no
// neighbouring frames), so single pictures (snapshots, paused previews)
// come out without combing and look as the converter's output does.
// Formats the filter cannot take directly are converted there and back
// inside the filter graph.
//
// Deinterlace's result is a frame of the deinterlacer's own, valid until the
// next Deinterlace or Release. One thread at a time.
#pragma once

#include <memory>

#include "AVBased/image.h"
#include "PictureFilter.h"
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
    std::unique_ptr<enginecommon::VideoFrame> deinterlace(AVBased::IRawVideoFrame* frame);

    enginecommon::PictureFilter filter_;
    std::unique_ptr<enginecommon::VideoFrame> output_;
};

}  // namespace medabri
