/*
 * Ties the library's pixel-format numbers to FFmpeg's layouts through one constant table. Callers
 * look a format up once with findPixelFormat and pass the entry to the other functions, which hand
 * the geometry work to enginecommon. Nothing here changes at run time, so the lookups share no
 * mutable state.
 */
#include "PixelFormatMap.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "AVBased/rawframe.h"
#include "PictureView.h"
#include "PixelFormats.h"

namespace medabri {

namespace {

using namespace AVBased;

// Several numbers can share one FFmpeg layout, so the table cannot be searched backwards by av
// alone. YUV420P, YUVJ420P and YV12 all map to AV_PIX_FMT_YUV420P and differ only in the two
// flags: fullRange is set for YUVJ420P, swapChroma for YV12. A format added here becomes
// acceptable to every caller that tests findPixelFormat for null.
const PixelFormatInfo FORMATS[] = {
    {PIXEL_FORMAT_YUV420P, AV_PIX_FMT_YUV420P, false, false},
    {PIXEL_FORMAT_YUYV422, AV_PIX_FMT_YUYV422, false, false},
    {PIXEL_FORMAT_RGB24, AV_PIX_FMT_RGB24, false, false},
    {PIXEL_FORMAT_BGR24, AV_PIX_FMT_BGR24, false, false},
    {PIXEL_FORMAT_YUV422P, AV_PIX_FMT_YUV422P, false, false},
    {PIXEL_FORMAT_YUV444P, AV_PIX_FMT_YUV444P, false, false},
    {PIXEL_FORMAT_YUV410P, AV_PIX_FMT_YUV410P, false, false},
    {PIXEL_FORMAT_YUV411P, AV_PIX_FMT_YUV411P, false, false},
    {PIXEL_FORMAT_GRAY8, AV_PIX_FMT_GRAY8, false, false},
    {PIXEL_FORMAT_MONOWHITE, AV_PIX_FMT_MONOWHITE, false, false},
    {PIXEL_FORMAT_MONOBLACK, AV_PIX_FMT_MONOBLACK, false, false},
    {PIXEL_FORMAT_YUVJ420P, AV_PIX_FMT_YUV420P, false, true},
    {PIXEL_FORMAT_YUVJ422P, AV_PIX_FMT_YUV422P, false, true},
    {PIXEL_FORMAT_YUVJ444P, AV_PIX_FMT_YUV444P, false, true},
    {PIXEL_FORMAT_UYVY422, AV_PIX_FMT_UYVY422, false, false},
    {PIXEL_FORMAT_UYYVYY411, AV_PIX_FMT_UYYVYY411, false, false},
    {PIXEL_FORMAT_ARGB, AV_PIX_FMT_ARGB, false, false},
    {PIXEL_FORMAT_RGBA, AV_PIX_FMT_RGBA, false, false},
    {PIXEL_FORMAT_ABGR, AV_PIX_FMT_ABGR, false, false},
    {PIXEL_FORMAT_RGB32, AV_PIX_FMT_BGRA, false, false},
    {PIXEL_FORMAT_YUV440P, AV_PIX_FMT_YUV440P, false, false},
    {PIXEL_FORMAT_YUVA420P, AV_PIX_FMT_YUVA420P, false, false},
    {PIXEL_FORMAT_RGB48BE, AV_PIX_FMT_RGB48BE, false, false},
    {PIXEL_FORMAT_RGB48LE, AV_PIX_FMT_RGB48LE, false, false},
    {PIXEL_FORMAT_RGB565BE, AV_PIX_FMT_RGB565BE, false, false},
    {PIXEL_FORMAT_RGB565LE, AV_PIX_FMT_RGB565LE, false, false},
    {PIXEL_FORMAT_RGB555BE, AV_PIX_FMT_RGB555BE, false, false},
    {PIXEL_FORMAT_RGB555LE, AV_PIX_FMT_RGB555LE, false, false},
    {PIXEL_FORMAT_BGR565BE, AV_PIX_FMT_BGR565BE, false, false},
    {PIXEL_FORMAT_BGR565LE, AV_PIX_FMT_BGR565LE, false, false},
    {PIXEL_FORMAT_BGR555BE, AV_PIX_FMT_BGR555BE, false, false},
    {PIXEL_FORMAT_BGR555LE, AV_PIX_FMT_BGR555LE, false, false},
    {PIXEL_FORMAT_YV12, AV_PIX_FMT_YUV420P, true, false},
    {PIXEL_FORMAT_YV16, AV_PIX_FMT_YUV422P, true, false},
    {PIXEL_FORMAT_YUVA444P, AV_PIX_FMT_YUVA444P, false, false},
};

}  // namespace

// Returns a pointer into the static table: it stays valid for the whole run and must not be freed.
const PixelFormatInfo* findPixelFormat(int format) {
    for (const PixelFormatInfo& info : FORMATS) {
        if (info.format == format) {
            return &info;
        }
    }
    return nullptr;
}

// Goes by the library's number, not by av: YV12 and YUV420P have the same av but store their
// chroma planes in opposite order.
int avPlaneOf(const PixelFormatInfo& format, int plane) {
    return enginecommon::FFmpegPlaneOf(format.format, plane);
}

// Also keyed by the library's number, so that entry i of both tables belongs to the frame's plane
// i. Callers must check for -1 before using it as a size.
int planeGeometry(const PixelFormatInfo& format, int width, int height, int lineBytes[MAX_PLANES],
                  int lines[MAX_PLANES]) {
    return enginecommon::PlaneGeometry(format.format, width, height, lineBytes, lines);
}

// av is enough here, because swapping the U and V planes does not change how many pixels share a
// chroma sample.
int horizontalGrain(const PixelFormatInfo& format) {
    return enginecommon::HorizontalGrain(format.av);
}

int verticalGrain(const PixelFormatInfo& format) {
    return enginecommon::VerticalGrain(format.av);
}

}  // namespace medabri
