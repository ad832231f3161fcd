/*
 * Presents a decoded FFmpeg picture as a raw video frame. The constructor works out the plane
 * layout once from pixel format and size; GetPlane then combines that layout with the picture's
 * own pointers and line sizes. A cut only shrinks the sizes that GetSize and GetPlane report,
 * while the pixels stay where they are. Clone makes a deep copy that its Release deletes.
 */
#include "DecodedVideoFrame.h"

#include <algorithm>
#include <cstring>

#include "BaseException.h"

namespace stelvor {

DecodedVideoFrame::DecodedVideoFrame(enginecommon::FramePtr picture, int pixelFormat, bool heap)
    : picture_(std::move(picture)),
      pixelFormat_(pixelFormat),
      heap_(heap),
      width_(picture_->width),
      height_(picture_->height) {
    planeCount_ =
        enginecommon::ComputePlaneLayout(pixelFormat_, width_, height_, planes_, &packed_);
    // A plane count of 0 means the format has no layout, so no frame object comes into being
    // without at least one plane.
    if (planeCount_ == 0) {
        TARVO_THROW(ERR_BAD_PARAM, "Bad pixel format");
    }
}

DecodedVideoFrame::~DecodedVideoFrame() = default;

void DecodedVideoFrame::GetSize(int* width, int* height) const {
    if (width) {
        *width = width_ - cutRight_;
    }
    if (height) {
        *height = height_ - cutBottom_;
    }
}

int DecodedVideoFrame::GetBufferSize() const {
    int size = 0;
    for (int i = 0; i < planeCount_; ++i) {
        // Uses FFmpeg's line size, padding included, and ignores the cut, so the sum can exceed
        // the visible bytes.
        size += picture_->linesize[i] * planes_[i].lines;
    }
    return size;
}

unsigned char* DecodedVideoFrame::GetPlane(int index, int* lineBytes, int* pitch, int* lines) {
    if (index < 0 || index >= planeCount_ || !lineBytes || !pitch || !lines) {
        return nullptr;
    }
    const enginecommon::PlaneLayout& plane = planes_[index];
    int bytes = plane.lineBytes;
    if (cutRight_ > 0 && plane.pixels > 0) {
        // Multiplies before dividing so that small cuts are not lost: with 4 bytes per 2 pixels, a
        // cut of 3 takes 3 * 4 / 2 = 6 bytes off the line.
        bytes -= cutRight_ * plane.bytes / plane.pixels;
    }
    *lineBytes = std::max(bytes, 0);
    *pitch = picture_->linesize[index];
    // The cut is in picture lines; a subsampled plane can have fewer lines
    // than that, which must not turn into a negative count.
    *lines = std::max(plane.lines - cutBottom_, 0);
    return picture_->data[index];
}

bool DecodedVideoFrame::SetCut(int right, int bottom) {
    // At least one column and one line must remain: a width of 720 takes cuts from 0 to 719. A
    // refused call keeps the earlier cut.
    if (right < 0 || bottom < 0 || right >= width_ || bottom >= height_) {
        return false;
    }
    cutRight_ = right;
    cutBottom_ = bottom;
    return true;
}

void DecodedVideoFrame::Release() {
    if (heap_) {
        delete this;
    }
}

int DecodedVideoFrame::GetValuePair(int* second) const {
    if (second) {
        *second = pairSecond_;
    }
    return pairFirst_;
}

void DecodedVideoFrame::SetValuePair(int first, int second) {
    pairFirst_ = first;
    pairSecond_ = second;
}

AVBased::IRawVideoFrame* DecodedVideoFrame::Clone() {
    return TARVO_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr), [&] {
        enginecommon::FramePtr copy(av_frame_alloc());
        if (!copy) {
            throw std::bad_alloc();
        }
        copy->format = picture_->format;
        copy->width = picture_->width;
        copy->height = picture_->height;
        // The buffer is sized from the format, width and height set above, so they must come
        // first. Alignment 0 lets FFmpeg choose, so the clone's pitch may differ from the
        // original's.
        if (av_frame_get_buffer(copy.get(), 0) < 0 ||
            av_frame_copy(copy.get(), picture_.get()) < 0 ||
            av_frame_copy_props(copy.get(), picture_.get()) < 0) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        auto* clone = new DecodedVideoFrame(std::move(copy), pixelFormat_, true);
        clone->timeStamp_ = timeStamp_;
        clone->realValue_ = realValue_;
        clone->cutRight_ = cutRight_;
        clone->cutBottom_ = cutBottom_;
        clone->valueB_ = valueB_;
        clone->pairFirst_ = pairFirst_;
        clone->pairSecond_ = pairSecond_;
        clone->flagY_ = flagY_;
        clone->flagZ_ = flagZ_;
        clone->extraData_ = extraData_;
        clone->mvcValue_ = mvcValue_;
        return static_cast<AVBased::IRawVideoFrame*>(clone);
    });
}

void DecodedVideoFrame::SetExtraData(const void* data, int length) {
    if (data == nullptr || length < 0) {
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Copies the bytes, so the caller keeps its buffer. This can also move the storage, which ends
    // the validity of a pointer GetExtraData gave out before.
    extraData_.assign(bytes, bytes + length);
}

void DecodedVideoFrame::GetExtraData(void** data, int* length) {
    if (!data || !length) {
        return;
    }
    *data = extraData_.empty() ? nullptr : extraData_.data();
    *length = static_cast<int>(extraData_.size());
}

void* DecodedVideoFrame::QueryInterface(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Each cast must name the interface asked for: the two bases lie at different addresses within
    // the object, and a void pointer no longer carries that adjustment.
    if (std::strcmp(name, AVBased::RAW_VIDEO_INTERFACE_RAW_VIDEO) == 0) {
        return static_cast<AVBased::IRawVideoFrame*>(this);
    }
    if (std::strcmp(name, AVBased::RAW_VIDEO_INTERFACE_MVC) == 0) {
        return static_cast<AVBased::IMVCRawVideoFrame*>(this);
    }
    return nullptr;
}

bool DecodedVideoFrame::SetMVCValue(int value) {
    mvcValue_ = value;
    return true;
}

}  // namespace stelvor
