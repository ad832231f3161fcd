// The watermarks of one picture stream (ConvertJob's Watermarks) drawn over
// each filtered picture by engine/composite's LayerCompositor, the code the
// editor's preview draws them with. Every file is opened and every text
// drawn when the step is made, so a watermark that cannot be shown fails
// the task before its first picture, never midway. Used by one stage
// thread at a time.
#pragma once

#include <memory>

#include "AvHandles.h"
#include "ConvertJob.h"
#include "LayerCompositor.h"

namespace kovrane {

class WatermarkStep {
public:
    // Throws StageError(BadJob) naming the watermark that cannot be shown.
    explicit WatermarkStep(const Watermarks& watermarks);

    // Draws the watermarks due at the frame's time (its pts in its
    // time_base, plus the clock's start) over frame, which is made
    // writable first (a picture shared with a decoder is copied). Throws
    // StageError(FilterError) for a picture format that cannot take them.
    void apply(AVFrame& frame);

private:
    enginecomposite::LayerCompositor compositor_;
    double clockStart_;
};

// The step when there are watermarks, else null.
std::shared_ptr<WatermarkStep> makeWatermarkStep(const Watermarks& watermarks);

}  // namespace kovrane
