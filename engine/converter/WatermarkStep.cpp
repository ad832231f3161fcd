#include "WatermarkStep.h"

#include <cmath>

#include "ConvertFailure.h"
#include "EngineError.h"
#include "PictureBlend.h"
#include "TextPicture.h"

namespace kovrane {

WatermarkStep::WatermarkStep(const Watermarks& watermarks) : clockStart_(watermarks.clockStart) {
    for (const Watermark& w : watermarks.layers) {
        try {
            const int id = compositor_.addLayer(w.url, w.placement);
            if (compositor_.isText(id)) {
                compositor_.setPicture(id, enginecomposite::DrawHtmlText(w.html));
            }
        } catch (const enginecommon::EngineError& e) {
            throw StageError(FailureKind::BadJob, std::string("Watermark: ") + e.what());
        }
    }
}

void WatermarkStep::apply(AVFrame& frame) {
    const int err = av_frame_make_writable(&frame);
    if (err < 0) {
        throw StageError(FailureKind::FilterError,
                         "Cannot copy a picture for its watermarks: " + avErrorText(err));
    }
    const double seconds =
        frame.pts == AV_NOPTS_VALUE ? 0.0 : frame.pts * av_q2d(frame.time_base);
    const int64_t clockMs = std::llround((clockStart_ + seconds) * 1000.0);
    try {
        compositor_.compose(enginecomposite::TargetOf(frame), clockMs);
    } catch (const enginecommon::EngineError& e) {
        throw StageError(FailureKind::FilterError, std::string("Watermark: ") + e.what());
    }
}

std::shared_ptr<WatermarkStep> makeWatermarkStep(const Watermarks& watermarks) {
    return watermarks.empty() ? nullptr : std::make_shared<WatermarkStep>(watermarks);
}

}  // namespace kovrane
