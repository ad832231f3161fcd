/*
 * Maps pixel formats between the media libraries and FFmpeg through one table, and derives plane
 * layouts from FFmpeg's own descriptors. PlaneGeometry first translates the format, then lets
 * FFmpeg judge the size and compute the line sizes, and reorders the result through FFmpegPlaneOf
 * so that it matches the frame's planes. ConversionTargetFor tries the table first and falls back
 * on descriptor properties. The shared state is constant, so the functions need no call order.
 */
#include "PixelFormats.h"

#include "AVBased/rawframe.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace enginecommon {
namespace {

using namespace AVBased;

// One row serves both directions of lookup. Two rows may share an avFormat, so a round trip can
// change the format: YV12 goes to AV_PIX_FMT_YUV420P and comes back as YUV420P.
struct FormatPair {
    int pixelFormat;
    AVPixelFormat avFormat;
};

// YV12 and YV16 come last so that the FFmpeg-to-AVBased direction finds the
// plain planar formats first.
const FormatPair kFormatPairs[] = {
    {PIXEL_FORMAT_YUV420P, AV_PIX_FMT_YUV420P},     {PIXEL_FORMAT_YUYV422, AV_PIX_FMT_YUYV422},
    {PIXEL_FORMAT_RGB24, AV_PIX_FMT_RGB24},         {PIXEL_FORMAT_BGR24, AV_PIX_FMT_BGR24},
    {PIXEL_FORMAT_YUV422P, AV_PIX_FMT_YUV422P},     {PIXEL_FORMAT_YUV444P, AV_PIX_FMT_YUV444P},
    {PIXEL_FORMAT_YUV410P, AV_PIX_FMT_YUV410P},     {PIXEL_FORMAT_YUV411P, AV_PIX_FMT_YUV411P},
    {PIXEL_FORMAT_GRAY8, AV_PIX_FMT_GRAY8},         {PIXEL_FORMAT_MONOWHITE, AV_PIX_FMT_MONOWHITE},
    {PIXEL_FORMAT_MONOBLACK, AV_PIX_FMT_MONOBLACK}, {PIXEL_FORMAT_PAL8, AV_PIX_FMT_PAL8},
    {PIXEL_FORMAT_YUVJ420P, AV_PIX_FMT_YUVJ420P},   {PIXEL_FORMAT_YUVJ422P, AV_PIX_FMT_YUVJ422P},
    {PIXEL_FORMAT_YUVJ444P, AV_PIX_FMT_YUVJ444P},   {PIXEL_FORMAT_UYVY422, AV_PIX_FMT_UYVY422},
    {PIXEL_FORMAT_UYYVYY411, AV_PIX_FMT_UYYVYY411}, {PIXEL_FORMAT_ARGB, AV_PIX_FMT_ARGB},
    {PIXEL_FORMAT_RGBA, AV_PIX_FMT_RGBA},           {PIXEL_FORMAT_ABGR, AV_PIX_FMT_ABGR},
    {PIXEL_FORMAT_RGB32, AV_PIX_FMT_BGRA},          {PIXEL_FORMAT_YUV440P, AV_PIX_FMT_YUV440P},
    {PIXEL_FORMAT_YUVA420P, AV_PIX_FMT_YUVA420P},   {PIXEL_FORMAT_RGB48BE, AV_PIX_FMT_RGB48BE},
    {PIXEL_FORMAT_RGB48LE, AV_PIX_FMT_RGB48LE},     {PIXEL_FORMAT_RGB565BE, AV_PIX_FMT_RGB565BE},
    {PIXEL_FORMAT_RGB565LE, AV_PIX_FMT_RGB565LE},   {PIXEL_FORMAT_RGB555BE, AV_PIX_FMT_RGB555BE},
    {PIXEL_FORMAT_RGB555LE, AV_PIX_FMT_RGB555LE},   {PIXEL_FORMAT_BGR565BE, AV_PIX_FMT_BGR565BE},
    {PIXEL_FORMAT_BGR565LE, AV_PIX_FMT_BGR565LE},   {PIXEL_FORMAT_BGR555BE, AV_PIX_FMT_BGR555BE},
    {PIXEL_FORMAT_BGR555LE, AV_PIX_FMT_BGR555LE},   {PIXEL_FORMAT_YUVA444P, AV_PIX_FMT_YUVA444P},
    {PIXEL_FORMAT_YV12, AV_PIX_FMT_YUV420P},        {PIXEL_FORMAT_YV16, AV_PIX_FMT_YUV422P},
};

}  // namespace

int PlaneGeometry(int pixelFormat, int width, int height, int lineBytes[kMaxPlanes],
                  int lines[kMaxPlanes]) {
    const AVPixelFormat av = static_cast<AVPixelFormat>(FFmpegPixelFormatFor(pixelFormat));
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(av);
    // A format missing from the table became AV_PIX_FMT_NONE above, which has no descriptor, so it
    // ends here too.
    if (desc == nullptr || width <= 0 || height <= 0 ||
        av_image_check_size(width, height, 0, nullptr) < 0) {
        return -1;
    }
    int linesizes[kMaxPlanes] = {};
    if (av_image_fill_linesizes(linesizes, av, width) < 0) {
        return -1;
    }
    const bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) != 0;
    // The palette is not counted among the component planes, so it is added here: PAL8 gives 1 + 1
    // = 2.
    const int count = av_pix_fmt_count_planes(av) + (palette ? 1 : 0);
    if (lineBytes == nullptr || lines == nullptr) {
        return count;
    }
    for (int plane = 0; plane < count; ++plane) {
        const int avPlane = FFmpegPlaneOf(pixelFormat, plane);
        if (palette && avPlane == 1) {
            // Zero needs let a palette plane of whatever reported size pass a comparison with the
            // picture's size.
            lineBytes[plane] = 0;
            lines[plane] = 0;
            continue;
        }
        // Plane 3 is alpha and keeps the full height, as do the planes of planar RGB.
        const bool chroma = (avPlane == 1 || avPlane == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        lineBytes[plane] = linesizes[avPlane];
        // Negating before and after the shift rounds up instead of down: for height 5 and a shift
        // of 1, -5 >> 1 is -3, giving 3 lines.
        lines[plane] = chroma ? -((-height) >> desc->log2_chroma_h) : height;
    }
    return count;
}

// 3 - plane turns 1 into 2 and 2 into 1, so the same call also maps an FFmpeg plane back to the
// frame's plane.
int FFmpegPlaneOf(int pixelFormat, int plane) {
    if (ChromaPlanesSwapped(pixelFormat) && (plane == 1 || plane == 2)) {
        return 3 - plane;
    }
    return plane;
}

// The first matching row wins, so the order of the table decides the answer for AV_PIX_FMT_YUV420P
// and AV_PIX_FMT_YUV422P.
int PixelFormatFromFFmpeg(int avPixelFormat) {
    for (const FormatPair& pair : kFormatPairs) {
        if (pair.avFormat == avPixelFormat) {
            return pair.pixelFormat;
        }
    }
    return PIXEL_FORMAT_NONE;
}

int FFmpegPixelFormatFor(int pixelFormat) {
    for (const FormatPair& pair : kFormatPairs) {
        if (pair.pixelFormat == pixelFormat) {
            return pair.avFormat;
        }
    }
    return AV_PIX_FMT_NONE;
}

bool ChromaPlanesSwapped(int pixelFormat) {
    return pixelFormat == PIXEL_FORMAT_YV12 || pixelFormat == PIXEL_FORMAT_YV16;
}

int ConversionTargetFor(int avPixelFormat) {
    const int direct = PixelFormatFromFFmpeg(avPixelFormat);
    if (direct != PIXEL_FORMAT_NONE) {
        return direct;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(avPixelFormat));
    if (desc == nullptr || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) != 0) {
        return PIXEL_FORMAT_NONE;
    }
    const bool alpha = (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    // RGB must be settled before the subsampling tests: its chroma shifts are 0, so it would
    // otherwise pass for 4:4:4 YUV. Two components mean gray with alpha, and RGB32 has room for
    // the alpha that GRAY8 would drop.
    if ((desc->flags & AV_PIX_FMT_FLAG_RGB) != 0 || desc->nb_components == 2) {
        return PIXEL_FORMAT_RGB32;
    }
    if (desc->nb_components == 1) {
        return PIXEL_FORMAT_GRAY8;
    }
    const int w = desc->log2_chroma_w;
    const int h = desc->log2_chroma_h;
    if (alpha) {
        // Just two planar YUV targets carry alpha, so other subsamplings go to the one with full
        // chroma: YUVA422P (w 1, h 0) becomes YUVA444P and loses no chroma detail.
        return (w == 1 && h == 1) ? PIXEL_FORMAT_YUVA420P : PIXEL_FORMAT_YUVA444P;
    }
    if (w == 1 && h == 1) {
        return PIXEL_FORMAT_YUV420P;
    }
    if (w == 1 && h == 0) {
        return PIXEL_FORMAT_YUV422P;
    }
    if (w == 0 && h == 0) {
        return PIXEL_FORMAT_YUV444P;
    }
    if (w == 2 && h == 2) {
        return PIXEL_FORMAT_YUV410P;
    }
    if (w == 2 && h == 0) {
        return PIXEL_FORMAT_YUV411P;
    }
    if (w == 0 && h == 1) {
        return PIXEL_FORMAT_YUV440P;
    }
    // Subsamplings without a planar target of their own end up as 4:2:0.
    return PIXEL_FORMAT_YUV420P;
}

}  // namespace enginecommon
