/*
 * Wraps a decoded picture as a VideoFrame, converting it only when its pixel format has no direct
 * counterpart. A conversion goes through swscale into a newly allocated frame of the same size.
 * The scaler is kept between calls and no lock is taken here, so calls on one object must not
 * overlap.
 */
#include "PictureMaker.h"

#include "BaseException.h"
#include "PixelFormats.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace stelvor {

namespace {

// Takes over the picture; a null result from adopt is reported as a bad pixel format.
std::unique_ptr<enginecommon::VideoFrame> frameOf(enginecommon::FramePtr picture, int pixelFormat) {
    std::unique_ptr<enginecommon::VideoFrame> frame =
        enginecommon::VideoFrame::adopt(pixelFormat, std::move(picture));
    if (!frame) {
        TARVO_THROW(ERR_BAD_PARAM, "Bad pixel format");
    }
    return frame;
}

}  // namespace

std::unique_ptr<enginecommon::VideoFrame> PictureMaker::make(enginecommon::FramePtr picture) {
    const int direct = enginecommon::PixelFormatFromFFmpeg(picture->format);
    if (direct != AVBased::PIXEL_FORMAT_NONE) {
        return frameOf(std::move(picture), direct);
    }
    const int target = enginecommon::ConversionTargetFor(picture->format);
    const AVPixelFormat source = static_cast<AVPixelFormat>(picture->format);
    const char* sourceName = av_get_pix_fmt_name(source);
    if (target == AVBased::PIXEL_FORMAT_NONE) {
        TARVO_THROW(ERR_BAD_FORMAT, (std::string("Pictures in pixel format ") +
                                     (sourceName ? sourceName : "?") + " cannot be handed out")
                                        .c_str());
    }
    const AVPixelFormat targetFormat =
        static_cast<AVPixelFormat>(enginecommon::FFmpegPixelFormatFor(target));
    // sws_getCachedContext reuses the old context if size and formats are unchanged, and otherwise
    // frees it and makes another. Ownership is therefore released first; keeping it would free the
    // context twice.
    scaler_.reset(sws_getCachedContext(scaler_.release(), picture->width, picture->height, source,
                                       picture->width, picture->height, targetFormat, SWS_BILINEAR,
                                       nullptr, nullptr, nullptr));
    if (!scaler_) {
        TARVO_THROW(ERR_BAD_FORMAT, (std::string("Cannot convert pictures in pixel format ") +
                                     (sourceName ? sourceName : "?"))
                                        .c_str());
    }
    enginecommon::FramePtr converted(av_frame_alloc());
    if (!converted) {
        throw std::bad_alloc();
    }
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    converted->format = targetFormat;
    converted->width = picture->width;
    converted->height = picture->height;
    // The properties carry the timestamps over, which sws_scale does not touch as it writes only
    // pixels.
    if (av_frame_get_buffer(converted.get(), 0) < 0 ||
        av_frame_copy_props(converted.get(), picture.get()) < 0) {
        throw std::bad_alloc();
    }
    sws_scale(scaler_.get(), picture->data, picture->linesize, 0, picture->height, converted->data,
              converted->linesize);
    return frameOf(std::move(converted), target);
}

}  // namespace stelvor
