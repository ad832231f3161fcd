/*
 * Holds one raw picture as a list of planes in the order of its own pixel format, together with
 * attributes such as time stamp and extra data. allocate gets the memory from libavutil and passes
 * it to adopt, which fills the list; picture turns it back into FFmpeg's plane order for the
 * conversion code. Planes are kept in memory order, and topDown_ says whether the first row in
 * memory is the top one, which picture and GetPlane allow for. A cut narrows the size that GetSize
 * and GetPlane report while the pixels stay as they are.
 */
#include "ImageFrame.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "ImageError.h"

namespace medabri {

std::unique_ptr<ImageFrame> ImageFrame::allocate(const PixelFormatInfo& format, int width,
                                                 int height) {
    // Called without output arrays just to test that the format can have this size, before
    // anything is allocated.
    if (planeGeometry(format, width, height, nullptr, nullptr) < 0) {
        fail(ERR_BAD_PARAM, "Bad picture size");
    }
    enginecommon::FramePtr frame(av_frame_alloc());
    if (!frame) {
        fail(ERR_NO_MEMORY, "No enough memory");
    }
    frame->format = format.av;
    frame->width = width;
    frame->height = height;
    // Alignment 0 lets FFmpeg choose, so the pitch can be larger than the bytes a line uses.
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        fail(ERR_NO_MEMORY, "No enough memory");
    }
    return adopt(format, std::move(frame));
}

// Takes over an FFmpeg frame without copying its pixels. The frame must have the format described;
// on failure it is freed with its handle.
std::unique_ptr<ImageFrame> ImageFrame::adopt(const PixelFormatInfo& format,
                                              enginecommon::FramePtr frame) {
    int lineBytes[MAX_PLANES] = {};
    int lines[MAX_PLANES] = {};
    const int count = planeGeometry(format, frame->width, frame->height, lineBytes, lines);
    // The negative count has to be refused before the cast below, which would make it a huge
    // vector size.
    if (count < 0 || frame->format != format.av) {
        fail(ERR_BAD_PARAM, "Bad picture size");
    }
    std::vector<Plane> planes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The format's plane order can differ from FFmpeg's; avPlaneOf gives the FFmpeg index of
        // plane i.
        const int av = avPlaneOf(format, i);
        planes[i].data = frame->data[av];
        planes[i].lineBytes = lineBytes[i];
        planes[i].pitch = frame->linesize[av];
        planes[i].lines = lines[i];
    }
    std::unique_ptr<ImageFrame> result(
        new ImageFrame(format, frame->width, frame->height, true, planes));
    // Moving the handle leaves the buffers where they are, so the plane pointers stay valid for as
    // long as the result lives.
    result->owned_ = std::move(frame);
    return result;
}

// Only the address of format is kept, so the description has to outlive the frame.
ImageFrame::ImageFrame(const PixelFormatInfo& format, int width, int height, bool topDown,
                       std::vector<Plane> planes)
    : format_(&format), width_(width), height_(height), topDown_(topDown), planes_(planes) {}

// Describes the whole picture, any cut ignored, with rows running from top to bottom. The pointers
// refer to this frame's memory and are good only while it exists.
PictureRef ImageFrame::picture() {
    PictureRef picture;
    picture.format = format_;
    picture.width = width_;
    picture.height = height_;
    for (size_t i = 0; i < planes_.size(); ++i) {
        const int av = avPlaneOf(*format_, static_cast<int>(i));
        const Plane& plane = planes_[i];
        if (topDown_) {
            picture.data[av] = plane.data;
            picture.linesize[av] = plane.pitch;
        } else {
            // A bottom-up picture starts at its last row in memory and steps backwards: with a
            // pitch of 100 and 4 lines, data moves on by 300 and the line size is -100.
            picture.data[av] = plane.data + static_cast<ptrdiff_t>(plane.pitch) * (plane.lines - 1);
            picture.linesize[av] = -plane.pitch;
        }
    }
    return picture;
}

// Compares the uncut size; orientation and pitch do not count.
bool ImageFrame::hasLayout(const PixelFormatInfo& format, int width, int height) const {
    return format_->format == format.format && width_ == width && height_ == height;
}

void ImageFrame::copyAttributesFrom(AVBased::IRawVideoFrame* source) {
    timeStamp_ = source->GetTimeStamp();
    realValue_ = source->GetRealValue();
    valueB_ = source->GetValueB();
    pairFirst_ = source->GetValuePair(&pairSecond_);
    flagX_ = source->GetFlagX();
    flagY_ = source->GetFlagY();
    flagZ_ = source->GetFlagZ();
    // Preset so that a source that leaves them alone counts as having no extra data.
    void* extra = nullptr;
    int length = 0;
    source->GetExtraData(&extra, &length);
    if (extra != nullptr && length > 0) {
        const auto* bytes = static_cast<const unsigned char*>(extra);
        extraData_.assign(bytes, bytes + length);
    } else {
        // Otherwise the data of the frame copied before would stay attached to this one.
        extraData_.clear();
    }
    auto* mvc = static_cast<AVBased::IMVCRawVideoFrame*>(
        source->QueryInterface(AVBased::RAW_VIDEO_INTERFACE_MVC));
    // A source that does not offer the MVC interface gives 0, which also replaces an earlier
    // frame's value.
    mvcValue_ = mvc != nullptr ? mvc->GetMVCValue() : 0;
}

int ImageFrame::GetPixelFormat() const {
    return format_->format;
}

void ImageFrame::GetSize(int* width, int* height) const {
    if (width != nullptr) {
        *width = width_ - rightCut_;
    }
    if (height != nullptr) {
        *height = height_ - bottomCut_;
    }
}

// Counts whole planes, with the padding at line ends and any cut rows: pitches 1920, 960 and 960
// with 1080, 540 and 540 lines give 3110400.
int ImageFrame::GetBufferSize() const {
    int64_t total = 0;
    for (const Plane& plane : planes_) {
        total += static_cast<int64_t>(plane.pitch) * plane.lines;
    }
    return static_cast<int>(total);
}

// Gives the plane's start in memory, also for a bottom-up picture, and the part of it left by the
// cut. All three outputs are required; without one, or with a bad index, the result is null and
// nothing is written.
unsigned char* ImageFrame::GetPlane(int index, int* lineBytes, int* pitch, int* lines) {
    if (index < 0 || index >= GetPlaneCount() || lineBytes == nullptr || pitch == nullptr ||
        lines == nullptr) {
        return nullptr;
    }
    const Plane& plane = planes_[index];
    int bytes = plane.lineBytes;
    int visible = plane.lines;
    // The cut is in pixels of the picture, and planes with subsampled colour shrink by less, so
    // planeGeometry works out the bytes and rows of each plane for the smaller size.
    if (rightCut_ != 0 || bottomCut_ != 0) {
        int cutBytes[MAX_PLANES] = {};
        int cutLines[MAX_PLANES] = {};
        if (planeGeometry(*format_, width_ - rightCut_, height_ - bottomCut_, cutBytes, cutLines) >
            index) {
            bytes = std::min(bytes, cutBytes[index]);
            visible = std::min(visible, cutLines[index]);
        }
    }
    *lineBytes = bytes;
    *pitch = plane.pitch;
    *lines = visible;
    // In a bottom-up picture the rows cut from the bottom come first in memory and have to be
    // stepped over: with 1088 lines and 1080 visible, the start moves on by 8 pitches.
    if (!topDown_ && visible < plane.lines) {
        return plane.data + static_cast<ptrdiff_t>(plane.pitch) * (plane.lines - visible);
    }
    return plane.data;
}

// Sets the cut anew from the full size rather than adding to an earlier one; 0, 0 removes it. At
// least one column and one row must remain, and a refused cut leaves the old one in force.
bool ImageFrame::SetCut(int right, int bottom) {
    if (right < 0 || bottom < 0 || right >= width_ || bottom >= height_) {
        return false;
    }
    rightCut_ = right;
    bottomCut_ = bottom;
    return true;
}

// Clones carry heap_ and delete themselves here. A frame without it is left to whoever owns it.
void ImageFrame::Release() {
    if (heap_) {
        delete this;
    }
}

int ImageFrame::GetValuePair(int* second) const {
    if (second != nullptr) {
        *second = pairSecond_;
    }
    return pairFirst_;
}

void ImageFrame::SetValuePair(int first, int second) {
    pairFirst_ = first;
    pairSecond_ = second;
}

// The caller owns the clone and ends it with Release.
AVBased::IRawVideoFrame* ImageFrame::Clone() {
    // Clone leaves the error object alone on success, as frames do.
    try {
        return cloneFrame();
    } catch (...) {
        recordFailure(__LINE__, __FILE__);
        return nullptr;
    }
}

// Makes a deep copy with memory of its own. Until the end the copy is held by a unique_ptr, so an
// exception on the way frees it.
ImageFrame* ImageFrame::cloneFrame() const {
    std::unique_ptr<ImageFrame> copy = allocate(*format_, width_, height_);
    // Copied row by row at full size, because the new planes may have another pitch; the cut is
    // carried over separately below.
    for (size_t i = 0; i < planes_.size(); ++i) {
        const Plane& from = planes_[i];
        const Plane& to = copy->planes_[i];
        // Memory order is kept, so the copy keeps the orientation.
        av_image_copy_plane(to.data, to.pitch, from.data, from.pitch,
                            std::min(from.lineBytes, to.lineBytes), std::min(from.lines, to.lines));
    }
    copy->topDown_ = topDown_;
    // Needed for Release to delete the clone, which no smart pointer owns once this method
    // returns.
    copy->heap_ = true;
    copy->timeStamp_ = timeStamp_;
    copy->realValue_ = realValue_;
    copy->rightCut_ = rightCut_;
    copy->bottomCut_ = bottomCut_;
    copy->valueB_ = valueB_;
    copy->pairFirst_ = pairFirst_;
    copy->pairSecond_ = pairSecond_;
    copy->flagY_ = flagY_;
    copy->flagZ_ = flagZ_;
    copy->extraData_ = extraData_;
    copy->mvcValue_ = mvcValue_;
    return copy.release();
}

// A null pointer or negative length changes nothing, while length 0 with a valid pointer empties
// the data. Running out of memory shows only in the error object.
void ImageFrame::SetExtraData(const void* data, int length) {
    if (data == nullptr || length < 0) {
        return;
    }
    try {
        const auto* bytes = static_cast<const unsigned char*>(data);
        extraData_.assign(bytes, bytes + length);
    } catch (...) {
        recordFailure(__LINE__, __FILE__);
    }
}

// Hands out the frame's own storage, not a copy: it is valid until the extra data is set again or
// the frame goes. Without data the result is null and length 0.
void ImageFrame::GetExtraData(void** data, int* length) {
    if (data == nullptr || length == nullptr) {
        return;
    }
    *data = extraData_.empty() ? nullptr : extraData_.data();
    *length = static_cast<int>(extraData_.size());
}

// The pointer loses its type on return, and the interfaces may lie at different addresses within
// the object, so the caller must cast it back to exactly the interface named. Unknown names give
// null.
void* ImageFrame::QueryInterface(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, AVBased::RAW_VIDEO_INTERFACE_RAW_VIDEO) == 0) {
        return static_cast<AVBased::IRawVideoFrame*>(this);
    }
    if (std::strcmp(name, AVBased::RAW_VIDEO_INTERFACE_MVC) == 0) {
        return static_cast<AVBased::IMVCRawVideoFrame*>(this);
    }
    return nullptr;
}

bool ImageFrame::SetMVCValue(int value) {
    mvcValue_ = value;
    return true;
}

}  // namespace medabri
