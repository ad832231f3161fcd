/*
 * Turns a raw frame into plane pointers and line sizes that FFmpeg calls can walk from the
 * picture's top line down. ViewPicture refuses unusable frames first, then has planesHold compare
 * the reported size with the planes, trims the size by the two grain functions if it does not fit,
 * and only then fills the view. The view points into the frame's own memory, so it must not
 * outlive that memory.
 */
#include "PictureView.h"

#include <string>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

struct FramePlane {
    uint8_t* data = nullptr;
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
};

// Both sides are in the frame's plane order, so no chroma swap is needed yet. A size PlaneGeometry
// refuses gives -1, which never equals the caller's positive count and so reads as not held.
bool planesHold(int pixelFormat, int width, int height, const FramePlane* planes, int count) {
    int lineBytes[kMaxPlanes] = {};
    int lines[kMaxPlanes] = {};
    if (PlaneGeometry(pixelFormat, width, height, lineBytes, lines) != count) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (lineBytes[i] > planes[i].lineBytes || lines[i] > planes[i].lines) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void fail(int code, const std::string& reason) {
    throw EngineError(code, reason);
}

}  // namespace

int HorizontalGrain(int avFormat) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(avFormat));
    if (desc == nullptr) {
        return 1;
    }
    if (desc->flags & AV_PIX_FMT_FLAG_BITSTREAM) {
        // Several pixels share a byte here; eight of them always fill whole bytes.
        return 8;
    }
    return 1 << desc->log2_chroma_w;
}

int VerticalGrain(int avFormat) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(avFormat));
    return desc == nullptr ? 1 : 1 << desc->log2_chroma_h;
}

PictureView ViewPicture(AVBased::IRawVideoFrame* frame) {
    if (frame == nullptr) {
        fail(ERR_BAD_POINTER, "Bad pointer");
    }
    PictureView view;
    view.pixelFormat = frame->GetPixelFormat();
    view.avFormat = FFmpegPixelFormatFor(view.pixelFormat);
    // The 1 x 1 size and null tables ask for the plane count alone.
    const int count = PlaneGeometry(view.pixelFormat, 1, 1, nullptr, nullptr);
    if (view.avFormat < 0 || count <= 0) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(view.pixelFormat));
    }
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    if (width <= 0 || height <= 0) {
        fail(ERR_BAD_PARAM, "Bad param");
    }
    if (frame->GetPlaneCount() < count) {
        fail(ERR_BAD_PARAM, "The frame has fewer planes than its pixel format");
    }
    FramePlane planes[kMaxPlanes] = {};
    for (int i = 0; i < count; ++i) {
        FramePlane& plane = planes[i];
        plane.data = frame->GetPlane(i, &plane.lineBytes, &plane.pitch, &plane.lines);
        if (plane.data == nullptr) {
            fail(ERR_BAD_POINTER, "Bad pointer");
        }
        if (plane.pitch <= 0) {
            fail(ERR_BAD_PARAM, "Bad param");
        }
    }
    if (!planesHold(view.pixelFormat, width, height, planes, count)) {
        // A 4:2:0 picture 5 pixels wide needs 3 chroma bytes per line; if the plane has 2, 5 - 5 %
        // 2 gives 4, which needs just 2. Both sides are trimmed even when one alone was short, and
        // a side of 1 drops to 0 and is refused.
        width -= width % HorizontalGrain(view.avFormat);
        height -= height % VerticalGrain(view.avFormat);
        if (width <= 0 || height <= 0 ||
            !planesHold(view.pixelFormat, width, height, planes, count)) {
            fail(ERR_BAD_PARAM, "The frame's planes are smaller than its picture");
        }
    }
    view.width = width;
    view.height = height;
    const bool topDown = frame->IsTopDown();
    for (int i = 0; i < count; ++i) {
        const int av = FFmpegPlaneOf(view.pixelFormat, i);
        if (topDown) {
            view.data[av] = planes[i].data;
            view.linesize[av] = planes[i].pitch;
        } else {
            // The picture's top line is the last line of the plane in memory;
            // only the top `lines` lines of the picture are used.
            view.data[av] =
                planes[i].data + static_cast<ptrdiff_t>(planes[i].pitch) * (planes[i].lines - 1);
            // With a pitch of 100 and 10 lines, the pointer is data + 900 and each line down the
            // picture steps back 100 bytes.
            view.linesize[av] = -planes[i].pitch;
        }
    }
    return view;
}

}  // namespace enginecommon
