#include "PixelFormats.h"

#include "AVBased/rawframe.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace enginecommon {
namespace {

using namespace AVBased;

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

// One plane's share of the picture: line bytes = width * bytesNum /
// bytesDen, lines = height / linesDen; bytes / pixels per group.
struct PlaneRule {
    int bytesNum;
    int bytesDen;
    int linesDen;  // 0: the plane has no lines
    int bytes;
    int pixels;
};

struct LayoutRule {
    int planeCount;
    bool packed;
    PlaneRule planes[kMaxPlanes];
};

const LayoutRule kYuv420 = {3, false, {{1, 1, 1, 1, 1}, {1, 2, 2, 1, 2}, {1, 2, 2, 1, 2}}};
const LayoutRule kYuv422 = {3, false, {{1, 1, 1, 1, 1}, {1, 2, 1, 1, 2}, {1, 2, 1, 1, 2}}};
const LayoutRule kYuv444 = {3, false, {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}};
const LayoutRule kYuv410 = {3, false, {{1, 1, 1, 1, 1}, {1, 4, 4, 1, 4}, {1, 4, 4, 1, 4}}};
const LayoutRule kYuv411 = {3, false, {{1, 1, 1, 1, 1}, {1, 4, 1, 1, 4}, {1, 4, 1, 1, 4}}};
const LayoutRule kPal8 = {2, false, {{1, 1, 1, 1, 1}, {0, 1, 0, 0, 0}}};
const LayoutRule kYuv440 = {3, false, {{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 1, 2, 1, 1}}};
const LayoutRule kYuva420 = {
    4, false, {{1, 1, 1, 1, 1}, {1, 2, 2, 1, 2}, {1, 2, 2, 1, 2}, {1, 1, 1, 1, 1}}};
const LayoutRule kYuva444 = {
    4, false, {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}};
const LayoutRule kPacked2 = {1, true, {{2, 1, 1, 4, 2}}};
const LayoutRule kPacked3 = {1, true, {{3, 1, 1, 3, 1}}};
const LayoutRule kPacked1 = {1, true, {{1, 1, 1, 1, 1}}};
const LayoutRule kMono = {1, true, {{1, 8, 1, 1, 8}}};
const LayoutRule kUyyvyy411 = {1, true, {{6, 4, 1, 6, 4}}};
const LayoutRule kPacked4 = {1, true, {{4, 1, 1, 4, 1}}};
const LayoutRule kPacked6 = {1, true, {{6, 1, 1, 6, 1}}};
const LayoutRule kPacked16 = {1, true, {{2, 1, 1, 2, 1}}};

const LayoutRule* layoutRuleFor(int pixelFormat) {
    switch (pixelFormat) {
        case PIXEL_FORMAT_YUV420P:
        case PIXEL_FORMAT_YUVJ420P:
        case PIXEL_FORMAT_YV12:
            return &kYuv420;
        case PIXEL_FORMAT_YUV422P:
        case PIXEL_FORMAT_YUVJ422P:
        case PIXEL_FORMAT_YV16:
            return &kYuv422;
        case PIXEL_FORMAT_YUV444P:
        case PIXEL_FORMAT_YUVJ444P:
            return &kYuv444;
        case PIXEL_FORMAT_YUV410P:
            return &kYuv410;
        case PIXEL_FORMAT_YUV411P:
            return &kYuv411;
        case PIXEL_FORMAT_PAL8:
            return &kPal8;
        case PIXEL_FORMAT_YUV440P:
            return &kYuv440;
        case PIXEL_FORMAT_YUVA420P:
            return &kYuva420;
        case PIXEL_FORMAT_YUVA444P:
            return &kYuva444;
        case PIXEL_FORMAT_YUYV422:
        case PIXEL_FORMAT_UYVY422:
            return &kPacked2;
        case PIXEL_FORMAT_RGB24:
        case PIXEL_FORMAT_BGR24:
            return &kPacked3;
        case PIXEL_FORMAT_GRAY8:
            return &kPacked1;
        case PIXEL_FORMAT_MONOWHITE:
        case PIXEL_FORMAT_MONOBLACK:
            return &kMono;
        case PIXEL_FORMAT_UYYVYY411:
            return &kUyyvyy411;
        case PIXEL_FORMAT_ARGB:
        case PIXEL_FORMAT_RGBA:
        case PIXEL_FORMAT_ABGR:
        case PIXEL_FORMAT_RGB32:
            return &kPacked4;
        case PIXEL_FORMAT_RGB48BE:
        case PIXEL_FORMAT_RGB48LE:
            return &kPacked6;
        case PIXEL_FORMAT_RGB565BE:
        case PIXEL_FORMAT_RGB565LE:
        case PIXEL_FORMAT_RGB555BE:
        case PIXEL_FORMAT_RGB555LE:
        case PIXEL_FORMAT_BGR565BE:
        case PIXEL_FORMAT_BGR565LE:
        case PIXEL_FORMAT_BGR555BE:
        case PIXEL_FORMAT_BGR555LE:
            return &kPacked16;
        default:
            return nullptr;
    }
}

}  // namespace

int ComputePlaneLayout(int pixelFormat, int width, int height, PlaneLayout planes[kMaxPlanes],
                       bool* packed) {
    const LayoutRule* rule = layoutRuleFor(pixelFormat);
    if (rule == nullptr) {
        return 0;
    }
    for (int i = 0; i < rule->planeCount; ++i) {
        const PlaneRule& plane = rule->planes[i];
        planes[i].lineBytes = plane.bytesDen ? width * plane.bytesNum / plane.bytesDen : 0;
        planes[i].lines = plane.linesDen ? height / plane.linesDen : 0;
        planes[i].bytes = plane.bytes;
        planes[i].pixels = plane.pixels;
    }
    if (packed) {
        *packed = rule->packed;
    }
    return rule->planeCount;
}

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
    if ((desc->flags & AV_PIX_FMT_FLAG_RGB) != 0 || desc->nb_components == 2) {
        return PIXEL_FORMAT_RGB32;
    }
    if (desc->nb_components == 1) {
        return PIXEL_FORMAT_GRAY8;
    }
    const int w = desc->log2_chroma_w;
    const int h = desc->log2_chroma_h;
    if (alpha) {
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
    return PIXEL_FORMAT_YUV420P;
}

}  // namespace enginecommon
