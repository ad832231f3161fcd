/*
 * Wraps picture memory in the raw video frame interface, so that readers see planes, pitches and
 * line counts whether FFmpeg or someone else holds the memory. allocate gets an FFmpeg buffer and
 * hands it to adopt, which checks the layout, turns an upward picture upright and fills in the
 * plane list. cloneFrame builds on allocate, then copies planes and attributes; Clone wraps it to
 * turn exceptions into the thread's error object. Cuts move no memory: they are numbers that
 * GetSize and GetPlane apply when asked.
 */
#include "VideoFrame.h"

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "PixelFormats.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"

namespace enginecommon {

namespace {

// Formats of one plane layout (the "J" full-range formats and their plain
// twins) describe the same memory.
bool sameLayout(int avA, int avB) {
    if (avA == avB) {
        return true;
    }
    // FFmpeg answers null for a format number it does not know, so an unset format matches nothing
    // but itself.
    const AVPixFmtDescriptor* a = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(avA));
    const AVPixFmtDescriptor* b = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(avB));
    if (a == nullptr || b == nullptr || a->nb_components != b->nb_components ||
        a->log2_chroma_w != b->log2_chroma_w || a->log2_chroma_h != b->log2_chroma_h ||
        a->flags != b->flags) {
        return false;
    }
    // The component offsets tell formats apart whose planes have equal sizes: NV12 and NV21 both
    // interleave chroma in plane 1, but U sits at offset 0 in one and at offset 1 in the other.
    for (int i = 0; i < a->nb_components; ++i) {
        const AVComponentDescriptor& ca = a->comp[i];
        const AVComponentDescriptor& cb = b->comp[i];
        if (ca.plane != cb.plane || ca.step != cb.step || ca.offset != cb.offset ||
            ca.depth != cb.depth) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<VideoFrame> VideoFrame::adopt(int pixelFormat, FramePtr picture) {
    if (!picture || !sameLayout(picture->format, FFmpegPixelFormatFor(pixelFormat))) {
        return nullptr;
    }
    // A filter may hand back a picture whose lines run upwards in memory (a
    // negative line size: a vertical flip does that). The readers of raw
    // frames walk lines downwards, so such a picture is copied upright.
    bool upwards = false;
    for (int av = 0; av < AV_NUM_DATA_POINTERS; ++av) {
        upwards = upwards || (picture->data[av] != nullptr && picture->linesize[av] < 0);
    }
    if (upwards) {
        // Format and size must be set before av_frame_get_buffer, which works out the planes from
        // them. av_frame_copy steps through the source by its negative line size, so the top line
        // lands first in the new memory; the properties are copied separately because it moves
        // only picture data.
        FramePtr upright = makeFrame();
        upright->format = picture->format;
        upright->width = picture->width;
        upright->height = picture->height;
        if (av_frame_get_buffer(upright.get(), 0) < 0 ||
            av_frame_copy(upright.get(), picture.get()) < 0 ||
            av_frame_copy_props(upright.get(), picture.get()) < 0) {
            throw std::bad_alloc();
        }
        picture = std::move(upright);
    }
    int lineBytes[kMaxPlanes] = {};
    int lines[kMaxPlanes] = {};
    // The geometry gives the bytes of a line that hold picture, while the line size FFmpeg reports
    // may include padding. Both are kept per plane, as lineBytes and pitch, and a reader must step
    // by pitch.
    const int count = PlaneGeometry(pixelFormat, picture->width, picture->height, lineBytes, lines);
    if (count <= 0) {
        return nullptr;
    }
    std::vector<Plane> planes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The frame's plane order can differ from FFmpeg's: plane 1 of a YV12 frame is V, which
        // FFmpeg keeps in data[2].
        const int av = FFmpegPlaneOf(pixelFormat, i);
        planes[i].data = picture->data[av];
        planes[i].lineBytes = lineBytes[i];
        planes[i].pitch = picture->linesize[av];
        planes[i].lines = lines[i];
    }
    std::unique_ptr<VideoFrame> frame(
        new VideoFrame(pixelFormat, picture->width, picture->height, true, std::move(planes)));
    // Moving the handle leaves the picture memory where it is, so the pointers already stored in
    // the planes stay valid for as long as picture_ is held.
    frame->picture_ = std::move(picture);
    return frame;
}

std::unique_ptr<VideoFrame> VideoFrame::allocate(int pixelFormat, int width, int height) {
    if (PlaneGeometry(pixelFormat, width, height, nullptr, nullptr) <= 0) {
        return nullptr;
    }
    FramePtr picture = makeFrame();
    picture->format = FFmpegPixelFormatFor(pixelFormat);
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
        throw std::bad_alloc();
    }
    return adopt(pixelFormat, std::move(picture));
}

// The planes are stored as given and their memory is not taken over; picture_ stays null unless
// adopt sets it afterwards.
VideoFrame::VideoFrame(int pixelFormat, int width, int height, bool topDown,
                       std::vector<Plane> planes)
    : pixelFormat_(pixelFormat),
      width_(width),
      height_(height),
      topDown_(topDown),
      planes_(std::move(planes)) {}

VideoFrame::~VideoFrame() = default;

// Compares the format numbers themselves, so two formats that share one memory layout still count
// as different.
bool VideoFrame::hasLayout(int pixelFormat, int width, int height) const {
    return pixelFormat_ == pixelFormat && width_ == width && height_ == height;
}

void VideoFrame::copyAttributesFrom(AVBased::IRawVideoFrame* source) {
    timeStamp_ = source->GetTimeStamp();
    realValue_ = source->GetRealValue();
    valueB_ = source->GetValueB();
    pairFirst_ = source->GetValuePair(&pairSecond_);
    flagX_ = source->GetFlagX();
    flagY_ = source->GetFlagY();
    flagZ_ = source->GetFlagZ();
    void* extra = nullptr;
    int length = 0;
    source->GetExtraData(&extra, &length);
    if (extra != nullptr && length > 0) {
        // The bytes are copied, so they no longer depend on source once this returns.
        const auto* bytes = static_cast<const unsigned char*>(extra);
        extraData_.assign(bytes, bytes + length);
    } else {
        extraData_.clear();
    }
    // The void pointer must be cast back to exactly the interface that was asked for. A source
    // without the multi-view interface resets the value to 0 rather than leaving the old one.
    auto* mvc = static_cast<AVBased::IMVCRawVideoFrame*>(
        source->QueryInterface(AVBased::RAW_VIDEO_INTERFACE_MVC));
    mvcValue_ = mvc != nullptr ? mvc->GetMVCValue() : 0;
}

void VideoFrame::GetSize(int* width, int* height) const {
    if (width != nullptr) {
        *width = width_ - rightCut_;
    }
    if (height != nullptr) {
        *height = height_ - bottomCut_;
    }
}

// Sums whole planes with their padding and ignores the cuts. Planes of 1920 x 1080, 960 x 540 and
// 960 x 540 (pitch x lines) give 3110400.
int VideoFrame::GetBufferSize() const {
    int64_t total = 0;
    for (const Plane& plane : planes_) {
        total += static_cast<int64_t>(plane.pitch) * plane.lines;
    }
    return static_cast<int>(total);
}

unsigned char* VideoFrame::GetPlane(int index, int* lineBytes, int* pitch, int* lines) {
    if (index < 0 || index >= GetPlaneCount() || lineBytes == nullptr || pitch == nullptr ||
        lines == nullptr) {
        return nullptr;
    }
    const Plane& plane = planes_[index];
    int bytes = plane.lineBytes;
    int visible = plane.lines;
    if (rightCut_ != 0 || bottomCut_ != 0) {
        int cutBytes[kMaxPlanes] = {};
        int cutLines[kMaxPlanes] = {};
        // The cut size goes through PlaneGeometry again so that each plane shrinks by its own
        // share. A count above index shows that the entry was filled in; otherwise the whole plane
        // is reported. The minimum keeps the answer within the plane's real memory.
        if (PlaneGeometry(pixelFormat_, width_ - rightCut_, height_ - bottomCut_, cutBytes,
                          cutLines) > index) {
            bytes = std::min(bytes, cutBytes[index]);
            visible = std::min(visible, cutLines[index]);
        }
    }
    *lineBytes = bytes;
    *pitch = plane.pitch;
    *lines = visible;
    // A bottom-up plane keeps the picture's top line last in memory, so the
    // visible lines are the last ones.
    if (!topDown_ && visible < plane.lines) {
        // With 1088 lines and a bottom cut of 8, the luma plane shows 1080 lines and the pointer
        // skips the first 8 in memory, which are the picture's lowest.
        return plane.data + static_cast<ptrdiff_t>(plane.pitch) * (plane.lines - visible);
    }
    return plane.data;
}

// Both cuts are measured from the whole size and replace earlier ones instead of adding to them.
// At least one column and one line must remain; a refused call leaves the old cuts in force.
bool VideoFrame::SetCut(int right, int bottom) {
    if (right < 0 || bottom < 0 || right >= width_ || bottom >= height_) {
        return false;
    }
    rightCut_ = right;
    bottomCut_ = bottom;
    return true;
}

// With the flag set, the frame must have been made with new and have no other owner, and the
// pointer is dead after the call.
void VideoFrame::Release() {
    if (deletedByRelease_) {
        delete this;
    }
}

int VideoFrame::GetValuePair(int* second) const {
    if (second != nullptr) {
        *second = pairSecond_;
    }
    return pairFirst_;
}

void VideoFrame::SetValuePair(int first, int second) {
    pairFirst_ = first;
    pairSecond_ = second;
}

AVBased::IRawVideoFrame* VideoFrame::Clone() {
    ITarvoException* error = GetTarvoException();
    try {
        std::unique_ptr<VideoFrame> copy = cloneFrame();
        if (!copy) {
            error->Set(ERR_BAD_PARAM, "Bad param", __LINE__, __FILE__);
            return nullptr;
        }
        error->Clear();
        // Ownership leaves the unique_ptr here; the caller gives the frame back through Release.
        return copy.release();
    } catch (const std::bad_alloc&) {
        error->Set(ERR_NO_MEMORY, "No enough memory", __LINE__, __FILE__);
    } catch (const std::exception& e) {
        error->Set(ERR_STD_EXCEPTION, e.what(), __LINE__, __FILE__);
    }
    return nullptr;
}

// Allocates the whole size, hidden columns and lines included, because the cuts are carried over
// as numbers below.
std::unique_ptr<VideoFrame> VideoFrame::cloneFrame() const {
    std::unique_ptr<VideoFrame> copy = allocate(pixelFormat_, width_, height_);
    if (!copy) {
        return nullptr;
    }
    const size_t count = std::min(planes_.size(), copy->planes_.size());
    for (size_t i = 0; i < count; ++i) {
        const Plane& from = planes_[i];
        const Plane& to = copy->planes_[i];
        if (from.data == nullptr || to.data == nullptr) {
            continue;
        }
        // Memory order is kept, so the copy keeps the orientation.
        av_image_copy_plane(to.data, to.pitch, from.data, from.pitch,
                            std::min(from.lineBytes, to.lineBytes), std::min(from.lines, to.lines));
    }
    // A frame over someone else's planes has no FFmpeg properties or palette to pass on.
    if (picture_) {
        if (av_frame_copy_props(copy->picture_.get(), picture_.get()) < 0) {
            throw std::bad_alloc();
        }
        const AVPixFmtDescriptor* desc =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture_->format));
        if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_PAL) != 0 &&
            picture_->data[1] != nullptr && copy->picture_->data[1] != nullptr) {
            // Palette formats keep their colour table in data[1]; without it the copied pixel
            // indexes would have no colours.
            std::memcpy(copy->picture_->data[1], picture_->data[1], AVPALETTE_SIZE);
        }
    }
    // allocate returns a top-down frame that Release leaves alone, so both settings are replaced:
    // the first to match the copied line order, the second so that the caller can delete the
    // clone.
    copy->topDown_ = topDown_;
    copy->deletedByRelease_ = true;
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
    return copy;
}

// A null pointer keeps the data already stored, while a length of 0 with a valid pointer empties
// it.
void VideoFrame::SetExtraData(const void* data, int length) {
    if (data == nullptr || length < 0) {
        return;
    }
    try {
        const auto* bytes = static_cast<const unsigned char*>(data);
        extraData_.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        GetTarvoException()->Set(ERR_NO_MEMORY, "No enough memory", __LINE__, __FILE__);
    }
}

// The pointer handed out leads into the frame's own vector, so it holds only until the extra data
// is set again or the frame is deleted.
void VideoFrame::GetExtraData(void** data, int* length) {
    if (data == nullptr || length == nullptr) {
        return;
    }
    *data = extraData_.empty() ? nullptr : extraData_.data();
    *length = static_cast<int>(extraData_.size());
}

// Each interface is cast to its own base before it becomes void*, since the two bases lie at
// different addresses in the object. The caller must cast back to the interface it named.
void* VideoFrame::QueryInterface(const char* name) {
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

bool VideoFrame::SetMVCValue(int value) {
    mvcValue_ = value;
    return true;
}

}  // namespace enginecommon
