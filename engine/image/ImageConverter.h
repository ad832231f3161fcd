// The image converter: pictures of any supported pixel format to one pixel
// format and, optionally, one size (libswscale). The result is a frame of the
// converter's own, top-down, holding its own copy of the picture; it stays
// valid until the next Convert or Release.
#pragma once

#include <memory>

#include "AVBased/image.h"
#include "AvHandles.h"
#include "PixelFormatMap.h"
#include "VideoFrame.h"

namespace medabri {

class ImageConverter final : public AVBased::IImageConverter {
public:
    // width x height 0 x 0 keeps each frame's size; a single 0 keeps that
    // side of the frame. Throws ImageFailure ERR_BAD_PARAM for a format
    // libswscale cannot write or a negative size.
    ImageConverter(int pixelFormat, int width, int height);

    void Release() override;
    // ERR_BAD_POINTER for a null frame, ERR_BAD_PARAM for a frame whose
    // format libswscale cannot read or whose planes do not hold its picture.
    AVBased::IRawVideoFrame* Convert(AVBased::IRawVideoFrame* frame) override;

private:
    AVBased::IRawVideoFrame* convert(AVBased::IRawVideoFrame* frame);

    const PixelFormatInfo* target_;
    int width_;
    int height_;
    enginecommon::SwsContextPtr scaler_;
    std::unique_ptr<enginecommon::VideoFrame> output_;
};

}  // namespace medabri
