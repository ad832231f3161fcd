/*
 * Turns a borrowed source frame into a picture that owns its pixels. Each copy views the source,
 * takes a pooled buffer, lays the planes out in it, copies the pixels and wraps the result as a
 * VideoFrame. The pool persists between calls and is replaced when the byte size changes.
 */
#include "PictureCopier.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <new>

#include "PictureView.h"
#include "VideoFrame.h"

namespace lumeran {
namespace {

// Line alignment of the copies (what FFmpeg's own buffers keep).
constexpr int kAlign = 64;

}  // namespace

PictureCopier::~PictureCopier() {
    // The pool goes once the last copy has returned its buffer.
    av_buffer_pool_uninit(&pool_);
}

OwnedFrame PictureCopier::copy(AVBased::IRawVideoFrame* frame) {
    const enginecommon::PictureView view = enginecommon::ViewPicture(frame);
    const AVPixelFormat format = static_cast<AVPixelFormat>(view.avFormat);
    const int size = av_image_get_buffer_size(format, view.width, view.height, kAlign);
    if (size <= 0) {
        throw std::bad_alloc();
    }
    // A pool hands out buffers of one size, so a new size needs a new pool. Copies still out keep
    // the old pool's memory alive until they are released.
    if (pool_ == nullptr || size != poolSize_) {
        av_buffer_pool_uninit(&pool_);
        pool_ = av_buffer_pool_init(static_cast<size_t>(size), nullptr);
        poolSize_ = size;
        if (pool_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    enginecommon::FramePtr picture = enginecommon::makeFrame();
    // This reference owns the pixel memory; dropping it with the frame returns the buffer to the
    // pool.
    picture->buf[0] = av_buffer_pool_get(pool_);
    if (picture->buf[0] == nullptr) {
        throw std::bad_alloc();
    }
    picture->format = format;
    picture->width = view.width;
    picture->height = view.height;
    // Only sets plane pointers and line sizes within the buffer; no pixels move yet.
    if (av_image_fill_arrays(picture->data, picture->linesize, picture->buf[0]->data, format,
                             view.width, view.height, kAlign) < 0) {
        throw std::bad_alloc();
    }
    // Copies line by line, since the source's line sizes may differ from the aligned ones here.
    av_image_copy(picture->data, picture->linesize, const_cast<const uint8_t**>(view.data),
                  view.linesize, format, view.width, view.height);
    std::unique_ptr<enginecommon::VideoFrame> copy =
        enginecommon::VideoFrame::adopt(view.pixelFormat, std::move(picture));
    if (!copy) {
        throw std::bad_alloc();
    }
    copy->copyAttributesFrom(frame);
    copy->setDeletedByRelease(true);
    return OwnedFrame(copy.release());
}

}  // namespace lumeran
