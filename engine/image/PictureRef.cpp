/*
 * Turns frames into sets of plane pointers that FFmpeg can work on, and copies pixels between two
 * such sets. readPicture goes through the frame interface and takes its checked view from
 * ViewPicture, while pictureOf reads the planes of a VideoFrame directly. Both only borrow the
 * frame's memory, so a PictureRef must not be used after its frame is gone.
 */
#include "PictureRef.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "EngineError.h"
#include "ImageError.h"
#include "PictureView.h"

namespace medabri {

PictureRef readPicture(AVBased::IRawVideoFrame* frame) {
    // A null frame skips this check and is left to ViewPicture.
    if (frame != nullptr && findPixelFormat(frame->GetPixelFormat()) == nullptr) {
        fail(ERR_BAD_PARAM, "Unsupported pixel format " + std::to_string(frame->GetPixelFormat()));
    }
    enginecommon::PictureView view;
    try {
        view = enginecommon::ViewPicture(frame);
    } catch (const enginecommon::EngineError& error) {
        // Callers see one exception type, with the engine's code and text unchanged.
        fail(error.code(), error.what());
    }
    PictureRef picture;
    picture.format = findPixelFormat(view.pixelFormat);
    picture.width = view.width;
    picture.height = view.height;
    for (int i = 0; i < MAX_PLANES; ++i) {
        picture.data[i] = view.data[i];
        picture.linesize[i] = view.linesize[i];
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
        // In YV12 the frame's plane 1 holds V, so it goes to data[2].
        const int av = avPlaneOf(*picture.format, static_cast<int>(i));
        const enginecommon::VideoFrame::Plane& plane = planes[i];
        if (frame.IsTopDown()) {
            picture.data[av] = plane.data;
            picture.linesize[av] = plane.pitch;
        } else {
            // The top line is last in memory: with 480 lines of pitch 640, data moves on by 640 *
            // 479 and a line size of -640 steps back from there.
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
    // A refused size gives -1, so the loop copies nothing and raises no error. Both sides use the
    // source's plane order, hence the need for equal formats.
    const int count = planeGeometry(*source.format, width, height, lineBytes, lines);
    for (int plane = 0; plane < count; ++plane) {
        const int av = avPlaneOf(*source.format, plane);
        av_image_copy_plane(target.data[av], target.linesize[av], source.data[av],
                            source.linesize[av], lineBytes[plane], lines[plane]);
    }
}

}  // namespace medabri
