/*
 * Converts and scales frames with libswscale into one output picture that the converter owns.
 * Convert runs convert inside the error boundary; convert checks the input, renews the output
 * frame and the scaler where the layout changed, sets the colour ranges, scales, and last copies
 * the frame's attributes. The output and the scaler live on between calls, so a run of like frames
 * allocates once, and each conversion overwrites or frees the picture handed out before.
 */
#include "ImageConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "ImageError.h"
#include "PictureRef.h"

namespace medabri {

namespace {

// FFmpeg's default (limited) range is right for every YUV format except the
// full-range ones, which FFmpeg describes by the range setting alone.
void applyRanges(SwsContext* scaler, const PixelFormatInfo& source, const PixelFormatInfo& target) {
    if (!source.fullRange && !target.fullRange) {
        return;
    }
    int* inverseTable = nullptr;
    int* table = nullptr;
    int sourceRange = 0;
    int targetRange = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    // The current tables and picture settings are read so that they can be set again unchanged
    // below, with only the ranges altered. When the scaler cannot give them, its defaults stay.
    if (sws_getColorspaceDetails(scaler, &inverseTable, &sourceRange, &table, &targetRange,
                                 &brightness, &contrast, &saturation) < 0) {
        return;
    }
    // The flag only raises a range to full; without it the range the scaler reported is kept.
    if (source.fullRange) {
        sourceRange = 1;
    }
    if (target.fullRange) {
        targetRange = 1;
    }
    sws_setColorspaceDetails(scaler, inverseTable, sourceRange, table, targetRange, brightness,
                             contrast, saturation);
}

}  // namespace

ImageConverter::ImageConverter(int pixelFormat, int width, int height)
    : target_(findPixelFormat(pixelFormat)), width_(width), height_(height) {
    // The null test comes first because an unknown format has no description to look into. A size
    // of 0 passes the next check, since convert reads it as the frame's own.
    if (target_ == nullptr || !sws_isSupportedOutput(target_->av)) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(pixelFormat));
    }
    if (width < 0 || height < 0) {
        fail(ERR_BAD_PARAM, "Bad param");
    }
}

void ImageConverter::Release() {
    delete this;
}

AVBased::IRawVideoFrame* ImageConverter::Convert(AVBased::IRawVideoFrame* frame) {
    return IMAGE_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr),
                          [&] { return convert(frame); });
}

AVBased::IRawVideoFrame* ImageConverter::convert(AVBased::IRawVideoFrame* frame) {
    const PictureRef source = readPicture(frame);
    // Checked before the output is touched, so a frame refused here leaves the previous result
    // intact.
    if (!sws_isSupportedInput(source.format->av)) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(source.format->format));
    }
    // Each side falls back by itself: a converter made for 640 x 0 turns a 1920 x 1080 frame into
    // 640 x 1080.
    const int width = width_ != 0 ? width_ : source.width;
    const int height = height_ != 0 ? height_ : source.height;
    if (!output_ || !output_->hasLayout(target_->format, width, height)) {
        // Freeing the old picture first avoids holding both at once. If the allocation fails,
        // output_ stays empty and the next call tries again.
        output_.reset();
        output_ = enginecommon::VideoFrame::allocate(target_->format, width, height);
        if (!output_) {
            fail(ERR_BAD_PARAM, "Bad picture size");
        }
    }
    const int flags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
    // sws_getCachedContext takes the old context over and either returns it or frees it for a new
    // one. Hence release rather than get: keeping the old pointer in scaler_ could free it twice.
    SwsContext* scaler =
        sws_getCachedContext(scaler_.release(), source.width, source.height, source.format->av,
                             width, height, target_->av, flags, nullptr, nullptr, nullptr);
    scaler_.reset(scaler);
    if (!scaler_) {
        fail(ERR_BAD_PARAM, "Can't convert between these pixel formats");
    }
    // Set on each call, because a newly made context starts with the default ranges.
    applyRanges(scaler, *source.format, *target_);

    PictureRef target = pictureOf(*output_);
    const int lines = sws_scale(scaler, source.data, source.linesize, 0, source.height, target.data,
                                target.linesize);
    if (lines <= 0) {
        fail(ERR_UNEXPECTED, "Picture conversion failed");
    }
    output_->copyAttributesFrom(frame);
    return output_.get();
}

}  // namespace medabri
