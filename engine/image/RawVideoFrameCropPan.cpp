/*
 * Makes a smaller frame out of a larger one by moving plane pointers, without copying pixels.
 * SetMargins stores the four margins, and each Crop applies them to the size of the frame it is
 * given. The result is kept in view_, so the object owns the frame it returns while the pixels
 * stay with the source.
 */
#include "RawVideoFrameCropPan.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "ImageError.h"
#include "PixelFormatMap.h"

namespace medabri {

void RawVideoFrameCropPan::Release() {
    delete this;
}

// All four values are checked before the first is stored, so a refused call keeps the earlier
// margins. Whether they fit a picture is only known in crop.
bool RawVideoFrameCropPan::SetMargins(int left, int top, int right, int bottom) {
    return IMAGE_BOUNDARY(false, [&] {
        if (left < 0 || top < 0 || right < 0 || bottom < 0) {
            fail(ERR_BAD_PARAM, "Bad param");
        }
        left_ = left;
        top_ = top;
        right_ = right;
        bottom_ = bottom;
        return true;
    });
}

AVBased::IRawVideoFrame* RawVideoFrameCropPan::Crop(AVBased::IRawVideoFrame* frame) {
    return IMAGE_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr),
                          [&] { return crop(frame); });
}

AVBased::IRawVideoFrame* RawVideoFrameCropPan::crop(AVBased::IRawVideoFrame* frame) {
    if (frame == nullptr) {
        fail(ERR_BAD_POINTER, "Bad pointer");
    }
    const PixelFormatInfo* format = findPixelFormat(frame->GetPixelFormat());
    if (format == nullptr) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(frame->GetPixelFormat()));
    }
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    // Worked out in 64 bits because two large margins could overflow an int before the test below.
    const int64_t keptWidth = static_cast<int64_t>(width) - left_ - right_;
    const int64_t keptHeight = static_cast<int64_t>(height) - top_ - bottom_;
    if (keptWidth <= 0 || keptHeight <= 0) {
        fail(ERR_BAD_PARAM, "The margins leave nothing of the picture");
    }
    const int viewWidth = static_cast<int>(keptWidth);
    const int viewHeight = static_cast<int>(keptHeight);
    const int across = horizontalGrain(*format);
    const int down = verticalGrain(*format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format->av);
    // Packed formats move the left edge but keep the width. With YUYV422, width 20, left 5 and
    // right 3, the view is 12 pixels wide and covers columns 4 to 15 instead of 5 to 16.
    const bool planar = (desc->flags & AV_PIX_FMT_FLAG_PLANAR) != 0;
    // Packed sample groups cannot be split: start at the group's first pixel.
    const int left = planar ? left_ : left_ - left_ % across;
    const int top = top_;

    int wantBytes[MAX_PLANES] = {};
    int wantLines[MAX_PLANES] = {};
    const int count = planeGeometry(*format, viewWidth, viewHeight, wantBytes, wantLines);
    // Extra planes are tolerated, but a missing one would leave part of the view without memory.
    if (count < 0 || frame->GetPlaneCount() < count) {
        fail(ERR_BAD_PARAM, "Bad param");
    }
    const bool topDown = frame->IsTopDown();
    std::vector<enginecommon::VideoFrame::Plane> planes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
        uint8_t* data = frame->GetPlane(i, &lineBytes, &pitch, &lines);
        if (data == nullptr) {
            fail(ERR_BAD_POINTER, "Bad pointer");
        }
        const int av = avPlaneOf(*format, i);
        // FFmpeg's plane 3 is alpha, which has full resolution and so is offset like luma.
        const bool chroma = planar && (av == 1 || av == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        // Bytes before the left edge: the plane's line size of the columns
        // left of it (rounded to whole chroma samples in chroma planes).
        const int planeLeft = chroma ? left - left % across : left;
        // av_image_get_linesize rounds partial samples up, so planeLeft must already be a multiple
        // of the grain. In YUV420P a left edge of 5 becomes 4 and gives 2 chroma bytes; passing 5
        // would give 3 and skip the sample that covers columns 4 and 5.
        const int offsetBytes =
            planeLeft == 0 ? 0 : av_image_get_linesize(format->av, planeLeft, av);
        const int topLines = chroma ? (top / down) : top;
        if (offsetBytes < 0 || offsetBytes > lineBytes || topLines > lines) {
            fail(ERR_BAD_PARAM, "The frame's planes are smaller than its picture");
        }
        enginecommon::VideoFrame::Plane& plane = planes[i];
        // Limits the view to what is left of the row. A 7-pixel 4:2:0 row with only 3 chroma
        // bytes, cropped by 2 on the left, wants 3 bytes but has 2 after the offset.
        plane.lineBytes = std::min(wantBytes[i], lineBytes - offsetBytes);
        plane.lines = std::min(wantLines[i], lines - topLines);
        plane.pitch = pitch;
        // A bottom-up plane keeps the picture's lower lines first in memory.
        const int firstLine = topDown ? topLines : lines - topLines - plane.lines;
        // For a bottom-up plane of 100 lines with top 10 and 60 lines kept, firstLine is 30, the
        // memory row of the lowest kept line.
        plane.data = data + static_cast<ptrdiff_t>(pitch) * firstLine + offsetBytes;
    }
    // view_ is replaced only after every plane has passed its checks, so a crop that fails earlier
    // leaves the previous view in place.
    view_.reset(
        new enginecommon::VideoFrame(format->format, viewWidth, viewHeight, topDown, planes));
    view_->copyAttributesFrom(frame);
    return view_.get();
}

}  // namespace medabri
