#include "PictureRef.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "ImageError.h"

namespace medabri {

namespace {

struct FramePlane {
    uint8_t* data;
    int lineBytes;
    int pitch;
    int lines;
};

bool planesHold(const PixelFormatInfo& format, int width, int height, const FramePlane* planes,
                int count) {
    int lineBytes[MAX_PLANES] = {};
    int lines[MAX_PLANES] = {};
    if (planeGeometry(format, width, height, lineBytes, lines) != count) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (lineBytes[i] > planes[i].lineBytes || lines[i] > planes[i].lines) {
            return false;
        }
    }
    return true;
}

}  // namespace

PictureRef readPicture(AVBased::IRawVideoFrame* frame) {
    if (frame == nullptr) {
        fail(ERR_BAD_POINTER, "Bad pointer");
    }
    PictureRef picture;
    picture.format = findPixelFormat(frame->GetPixelFormat());
    if (picture.format == nullptr) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(frame->GetPixelFormat()));
    }
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    if (width <= 0 || height <= 0) {
        fail(ERR_BAD_PARAM, "Bad param");
    }
    const int count = av_pix_fmt_count_planes(picture.format->av);
    if (frame->GetPlaneCount() < count) {
        fail(ERR_BAD_PARAM, "The frame has fewer planes than its pixel format");
    }
    FramePlane planes[MAX_PLANES] = {};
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
    if (!planesHold(*picture.format, width, height, planes, count)) {
        const int across = horizontalGrain(*picture.format);
        const int down = verticalGrain(*picture.format);
        width -= width % across;
        height -= height % down;
        if (width <= 0 || height <= 0 ||
            !planesHold(*picture.format, width, height, planes, count)) {
            fail(ERR_BAD_PARAM, "The frame's planes are smaller than its picture");
        }
    }
    picture.width = width;
    picture.height = height;

    int lineBytes[MAX_PLANES] = {};
    int lines[MAX_PLANES] = {};
    planeGeometry(*picture.format, width, height, lineBytes, lines);
    const bool topDown = frame->IsTopDown();
    for (int i = 0; i < count; ++i) {
        const int av = avPlaneOf(*picture.format, i);
        if (topDown) {
            picture.data[av] = planes[i].data;
            picture.linesize[av] = planes[i].pitch;
        } else {
            // The picture's top line is the last line of the plane in memory;
            // only the top `lines` lines of the picture are used.
            picture.data[av] =
                planes[i].data + static_cast<ptrdiff_t>(planes[i].pitch) * (planes[i].lines - 1);
            picture.linesize[av] = -planes[i].pitch;
        }
    }
    return picture;
}

PictureRef pictureOf(enginecommon::VideoFrame& frame) {
    PictureRef picture;
    picture.format = findPixelFormat(frame.GetPixelFormat());
    if (picture.format == nullptr) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(frame.GetPixelFormat()));
    }
    picture.width = frame.width();
    picture.height = frame.height();
    const std::vector<enginecommon::VideoFrame::Plane>& planes = frame.planes();
    for (size_t i = 0; i < planes.size() && i < MAX_PLANES; ++i) {
        const int av = avPlaneOf(*picture.format, static_cast<int>(i));
        const enginecommon::VideoFrame::Plane& plane = planes[i];
        if (frame.IsTopDown()) {
            picture.data[av] = plane.data;
            picture.linesize[av] = plane.pitch;
        } else {
            picture.data[av] = plane.data + static_cast<ptrdiff_t>(plane.pitch) * (plane.lines - 1);
            picture.linesize[av] = -plane.pitch;
        }
    }
    return picture;
}

void copyPicture(const PictureRef& target, const PictureRef& source) {
    const int width = std::min(target.width, source.width);
    const int height = std::min(target.height, source.height);
    int lineBytes[MAX_PLANES] = {};
    int lines[MAX_PLANES] = {};
    const int count = planeGeometry(*source.format, width, height, lineBytes, lines);
    for (int plane = 0; plane < count; ++plane) {
        const int av = avPlaneOf(*source.format, plane);
        av_image_copy_plane(target.data[av], target.linesize[av], source.data[av],
                            source.linesize[av], lineBytes[plane], lines[plane]);
    }
}

}  // namespace medabri
