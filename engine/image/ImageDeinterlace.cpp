/*
 * Deinterlaces single frames; both public operations go through deinterlace, which checks the
 * frame and runs the filter. Deinterlace keeps the result in output_ and hands out a pointer to
 * it. DeinterlaceInPlace copies the result back over the frame and drops it, so output_ stays as
 * it was.
 */
#include "ImageDeinterlace.h"

#include "EffectRegistry.h"
#include "EngineError.h"
#include "ImageError.h"
#include "PictureRef.h"

namespace medabri {

std::unique_ptr<enginecommon::VideoFrame> ImageDeinterlace::deinterlace(
    AVBased::IRawVideoFrame* frame) {
    // The library's own checks first, so that formats it does not describe
    // are refused alike everywhere.
    readPicture(frame);
    try {
        return filter_.run(enginecommon::DeinterlaceFilter(true), frame);
    } catch (const enginecommon::EngineError& error) {
        // recordFailure takes a code only from an ImageFailure, so an EngineError let through
        // would lose its own.
        fail(error.code(), error.what());
    }
}

AVBased::IRawVideoFrame* ImageDeinterlace::Deinterlace(AVBased::IRawVideoFrame* frame) {
    return IMAGE_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr), [&] {
        std::unique_ptr<enginecommon::VideoFrame> result = deinterlace(frame);
        // Replaced only after success, so a failed call leaves the previous result valid.
        output_ = std::move(result);
        return static_cast<AVBased::IRawVideoFrame*>(output_.get());
    });
}

bool ImageDeinterlace::DeinterlaceInPlace(AVBased::IRawVideoFrame* frame) {
    return IMAGE_BOUNDARY(false, [&] {
        std::unique_ptr<enginecommon::VideoFrame> result = deinterlace(frame);
        copyPicture(readPicture(frame), pictureOf(*result));
        return true;
    });
}

void ImageDeinterlace::Release() {
    delete this;
}

}  // namespace medabri
