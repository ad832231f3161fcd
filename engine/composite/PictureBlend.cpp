/*
 * Lays an RGBA picture over a target of 8-bit samples, weighted by the picture's alpha and a
 * common opacity. A packed RGB target is blended directly, pixel by pixel. For a gray or planar
 * YUV target prepareYuv first converts the picture to the target's colour matrix and range and
 * keeps the result for the next call; then luma is blended per pixel and chroma per block.
 * CanBlendOnto decides which formats are taken, and the blending code relies on the sample layout
 * it has checked.
 */
#include "PictureBlend.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecomposite {

namespace {

// The layer has to be converted with the matrix the target will be read with, or its colours would
// shift. An unknown tag counts as ITU-601.
int swsColorSpace(int colorSpace) {
    switch (colorSpace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return SWS_CS_ITU601;
    }
}

// The YUVJ formats are full range whatever the tag says; for the others an unspecified range
// counts as limited.
bool isFullRange(const TargetPicture& target) {
    switch (target.avFormat) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return target.colorRange == AVCOL_RANGE_JPEG;
    }
}

// The 127 rounds to the nearest value: 200 over 100 at alpha 128 gives (12700 + 25600 + 127) / 255
// = 150. Alpha 0 returns the destination and 255 the source.
inline uint8_t over(int destination, int source, int alpha) {
    return static_cast<uint8_t>((destination * (255 - alpha) + source * alpha + 127) / 255);
}

// The target's alpha can only grow and stays within 255: 128 over 128 gives 128 + 64 = 192.
inline uint8_t alphaOver(int destination, int alpha) {
    return static_cast<uint8_t>(alpha + (destination * (255 - alpha) + 127) / 255);
}

// The part of the picture at (x, y) inside the target.
struct Overlap {
    int left, top, right, bottom;  // target pixels, right and bottom excluded
    bool empty() const { return left >= right || top >= bottom; }
};

// A picture 100 wide at x = -30 covers the target's columns 0 to 69. One wholly outside gives left
// >= right or top >= bottom, which empty() reports.
Overlap overlapOf(const TargetPicture& t, int x, int y, int w, int h) {
    return {std::max(x, 0), std::max(y, 0), std::min(x + w, t.width), std::min(y + h, t.height)};
}

void blendPackedRgb(const TargetPicture& t, const AVPixFmtDescriptor& desc,
                    const RgbaPicture& picture, int x, int y, int opacity) {
    const Overlap o = overlapOf(t, x, y, picture.width, picture.height);
    if (o.empty()) {
        return;
    }
    // Step and offsets come from the format's description, so one loop serves the different byte
    // orders; CanBlendOnto has made sure that the components share plane and step.
    const int step = desc.comp[0].step;
    const int offsets[3] = {desc.comp[0].offset, desc.comp[1].offset, desc.comp[2].offset};
    // A format with an unused fourth byte has only three components, and that byte is left as it
    // is.
    const bool hasAlpha = desc.nb_components == 4 && (desc.flags & AV_PIX_FMT_FLAG_ALPHA);
    const int alphaOffset = hasAlpha ? desc.comp[3].offset : -1;
    for (int ty = o.top; ty < o.bottom; ++ty) {
        // Starts at the first visible column: for x = -30 that is column 30, 120 bytes into the
        // row.
        const uint8_t* src = picture.row(ty - y) + (o.left - x) * 4;
        // The offset is computed signed, so a target stored bottom-up, with a negative linesize,
        // works too.
        uint8_t* dst = t.data[0] + static_cast<ptrdiff_t>(ty) * t.linesize[0] + o.left * step;
        for (int tx = o.left; tx < o.right; ++tx, src += 4, dst += step) {
            // Alpha 200 at opacity 128 gives 100. The division rounds down, so very faint pixels
            // reach 0 and are skipped.
            const int a = src[3] * opacity / 255;
            if (a == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                dst[offsets[c]] = over(dst[offsets[c]], src[c], a);
            }
            if (alphaOffset >= 0) {
                dst[alphaOffset] = alphaOver(dst[alphaOffset], a);
            }
        }
    }
}

}  // namespace

// Copies pointers, not pixels: drawing on the result changes the frame's own buffers, and the
// frame has to outlive it.
TargetPicture TargetOf(AVFrame& frame) {
    TargetPicture t;
    t.avFormat = frame.format;
    t.width = frame.width;
    t.height = frame.height;
    for (int i = 0; i < 4; ++i) {
        t.data[i] = frame.data[i];
        t.linesize[i] = frame.linesize[i];
    }
    t.colorSpace = frame.colorspace;
    t.colorRange = frame.color_range;
    return t;
}

bool CanBlendOnto(int avFormat) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(avFormat));
    if (desc == nullptr ||
        (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                        AV_PIX_FMT_FLAG_BAYER | AV_PIX_FMT_FLAG_FLOAT))) {
        return false;
    }
    // Each component has to fill a whole byte, since the blending reads and writes samples as
    // uint8_t. This refuses 10-bit formats and RGB packed into 16 bits.
    for (int i = 0; i < desc->nb_components; ++i) {
        if (desc->comp[i].depth != 8 || desc->comp[i].shift != 0) {
            return false;
        }
    }
    if (desc->flags & AV_PIX_FMT_FLAG_RGB) {
        // RGB is written through data[0] alone, so planar RGB is refused.
        if ((desc->flags & AV_PIX_FMT_FLAG_PLANAR) || desc->nb_components < 3) {
            return false;
        }
        const int step = desc->comp[0].step;
        for (int i = 0; i < desc->nb_components; ++i) {
            if (desc->comp[i].plane != 0 || desc->comp[i].step != step) {
                return false;
            }
        }
        return step == 3 || step == 4;
    }
    // Two components would be gray with alpha; blend looks for a target's alpha only in the fourth
    // plane.
    if (desc->nb_components != 1 && desc->nb_components != 3 && desc->nb_components != 4) {
        return false;
    }
    // Component i has to be alone in plane i. This refuses interleaved layouts such as NV12, where
    // U and V share a plane.
    for (int i = 0; i < desc->nb_components; ++i) {
        if (desc->comp[i].plane != i || desc->comp[i].step != 1) {
            return false;
        }
    }
    return true;
}

// Built on the first call and then shared by later ones.
const std::vector<AVPixelFormat>& BlendFormats() {
    static const std::vector<AVPixelFormat> formats = [] {
        std::vector<AVPixelFormat> list;
        for (const AVPixFmtDescriptor* d = av_pix_fmt_desc_next(nullptr); d != nullptr;
             d = av_pix_fmt_desc_next(d)) {
            const AVPixelFormat format = av_pix_fmt_desc_get_id(d);
            if (CanBlendOnto(format)) {
                list.push_back(format);
            }
        }
        // The end mark that FFmpeg expects of format lists; size() therefore counts one more than
        // the formats.
        list.push_back(AV_PIX_FMT_NONE);
        return list;
    }();
    return formats;
}

void PictureBlender::prepareYuv(const RgbaPicture& picture, uint64_t version, int colorSpace,
                                bool fullRange, int opacity) {
    Prepared& p = prepared_;
    // The pixels themselves are not compared: new content has to come with a new version, or the
    // old picture is drawn again. Opacity belongs to the key because it is already worked into the
    // kept alpha plane.
    if (p.valid && p.version == version && p.colorSpace == colorSpace &&
        p.fullRange == (fullRange ? 1 : 0) && p.opacity == opacity && p.width == picture.width &&
        p.height == picture.height) {
        return;
    }
    // Cleared before the work starts, so that a throw on the way cannot leave a half-made picture
    // that a later call would take as matching.
    p.valid = false;
    const int w = picture.width;
    const int h = picture.height;
    // The size stays the same, so point sampling is enough. 4:4:4 keeps a U and V for each pixel,
    // which blend needs to weight chroma by each pixel's own alpha.
    sws_.reset(sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUVA444P,
                              SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                              nullptr));
    if (!sws_) {
        throw enginecommon::EngineError(ERR_NO_MEMORY, "Cannot convert the watermark's colours");
    }
    const int* table = sws_getCoefficients(swsColorSpace(colorSpace));
    // The RGBA side is full range; the YUV side takes the target's range, so that white in the
    // layer matches white in the target.
    sws_setColorspaceDetails(sws_.get(), table, 1, table, fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
    uint8_t* planes[4];
    int strides[4];
    for (int i = 0; i < 4; ++i) {
        // Planes have no padding, so a row is w bytes long; blend indexes them on that basis.
        p.planes[i].resize(static_cast<size_t>(w) * h);
        planes[i] = p.planes[i].data();
        strides[i] = w;
    }
    const uint8_t* src[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_.get(), src, srcStride, 0, h, planes, strides);
    // The alpha goes through untouched; the layer's opacity scales it.
    for (size_t i = 0; i < p.planes[3].size(); ++i) {
        // Taken from the picture itself, replacing what sws_scale wrote to this plane.
        p.planes[3][i] = static_cast<uint8_t>(picture.pixels[i * 4 + 3] * opacity / 255);
    }
    p.valid = true;
    p.version = version;
    p.colorSpace = colorSpace;
    p.fullRange = fullRange ? 1 : 0;
    p.opacity = opacity;
    p.width = w;
    p.height = h;
}

void PictureBlender::blend(const TargetPicture& t, const RgbaPicture& picture, uint64_t version,
                           int x, int y, int opacity) {
    // Comes before the test for an empty picture, because compose passes an empty one just to get
    // this error.
    if (!CanBlendOnto(t.avFormat)) {
        throw enginecommon::EngineError(
            ERR_BAD_PARAM, std::string("Watermarks cannot be drawn on pictures of pixel format ") +
                               (av_get_pix_fmt_name(static_cast<AVPixelFormat>(t.avFormat))
                                    ? av_get_pix_fmt_name(static_cast<AVPixelFormat>(t.avFormat))
                                    : std::to_string(t.avFormat).c_str()));
    }
    opacity = std::clamp(opacity, 0, 255);
    if (picture.empty() || opacity == 0) {
        return;
    }
    const AVPixFmtDescriptor& desc = *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(t.avFormat));
    if (desc.flags & AV_PIX_FMT_FLAG_RGB) {
        blendPackedRgb(t, desc, picture, x, y, opacity);
        return;
    }
    // Tested before the conversion, so a layer outside the target costs none.
    const Overlap o = overlapOf(t, x, y, picture.width, picture.height);
    if (o.empty()) {
        return;
    }
    prepareYuv(picture, version, t.colorSpace, isFullRange(t), opacity);
    const Prepared& p = prepared_;
    const std::vector<uint8_t>& alpha = p.planes[3];
    // Takes target coordinates and checks no bounds: it may be called only for pixels inside the
    // overlap.
    const auto at = [&](int plane, int tx, int ty) {
        return p.planes[plane][static_cast<size_t>(ty - y) * p.width + (tx - x)];
    };
    // Luma, and an alpha plane of the target, at full size.
    for (int ty = o.top; ty < o.bottom; ++ty) {
        uint8_t* luma = t.data[0] + static_cast<ptrdiff_t>(ty) * t.linesize[0];
        uint8_t* targetAlpha = desc.nb_components == 4
                                   ? t.data[3] + static_cast<ptrdiff_t>(ty) * t.linesize[3]
                                   : nullptr;
        const uint8_t* a = alpha.data() + static_cast<size_t>(ty - y) * p.width;
        for (int tx = o.left; tx < o.right; ++tx) {
            const int weight = a[tx - x];
            if (weight == 0) {
                continue;
            }
            luma[tx] = over(luma[tx], at(0, tx, ty), weight);
            if (targetAlpha) {
                targetAlpha[tx] = alphaOver(targetAlpha[tx], weight);
            }
        }
    }
    // A gray target has no chroma planes.
    if (desc.nb_components < 3) {
        return;
    }
    // Chroma: each sample covers a block of pixels; the layer's colour is
    // weighted by its alpha over the block's pixels inside the target.
    const int sw = desc.log2_chroma_w;
    const int sh = desc.log2_chroma_h;
    // Takes in each chroma row the overlap touches, even partly: with 4:2:0, pixel rows 3 to 5
    // touch chroma rows 1 and 2.
    for (int cy = o.top >> sh; cy <= (o.bottom - 1) >> sh; ++cy) {
        const int y0 = cy << sh;
        // At an odd height the last block has fewer pixel rows, and n below has to count just
        // those.
        const int y1 = std::min((cy + 1) << sh, t.height);
        for (int cx = o.left >> sw; cx <= (o.right - 1) >> sw; ++cx) {
            const int x0 = cx << sw;
            const int x1 = std::min((cx + 1) << sw, t.width);
            const int n = (x1 - x0) * (y1 - y0);
            int sumA = 0, sumU = 0, sumV = 0;
            // Only pixels of the overlap are added up; the rest of the block still counts in n, as
            // if the layer were transparent there.
            for (int py = std::max(y0, o.top); py < std::min(y1, o.bottom); ++py) {
                for (int px = std::max(x0, o.left); px < std::min(x1, o.right); ++px) {
                    const int a = at(3, px, py);
                    sumA += a;
                    // Weighting by alpha keeps the colour stored in transparent pixels from
                    // tinting the edges.
                    sumU += a * at(1, px, py);
                    sumV += a * at(2, px, py);
                }
            }
            if (sumA == 0) {
                continue;
            }
            // The weight of a fully covered block. If one pixel of a 2x2 block is covered at alpha
            // 255, sumA is 255 of 1020, so the layer counts for a quarter: U 200 over 128 gives
            // (97920 + 51000 + 510) / 1020 = 146.
            const int whole = n * 255;
            uint8_t* u = t.data[1] + static_cast<ptrdiff_t>(cy) * t.linesize[1] + cx;
            uint8_t* v = t.data[2] + static_cast<ptrdiff_t>(cy) * t.linesize[2] + cx;
            *u = static_cast<uint8_t>((*u * (whole - sumA) + sumU + whole / 2) / whole);
            *v = static_cast<uint8_t>((*v * (whole - sumA) + sumV + whole / 2) / whole);
        }
    }
}

}  // namespace enginecomposite
