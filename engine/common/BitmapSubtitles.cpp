#include "BitmapSubtitles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

constexpr double kOpenEnd = std::numeric_limits<double>::infinity();
// A subtitle whose packet gives no end is shown this long at most when no
// other follows it.
constexpr double kLongestOpenSubtitle = 10.0;

struct Yuv {
    int y, u, v, alpha;
};

// ITU-R BT.601, studio range.
Yuv yuvOf(uint32_t argb) {
    const int r = (argb >> 16) & 0xff;
    const int g = (argb >> 8) & 0xff;
    const int b = argb & 0xff;
    Yuv c;
    c.y = static_cast<int>(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    c.u = static_cast<int>(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    c.v = static_cast<int>(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
    c.alpha = static_cast<int>(argb >> 24);
    return c;
}

uint8_t blend(uint8_t below, int above, int alpha) {
    return static_cast<uint8_t>((below * (255 - alpha) + above * alpha + 127) / 255);
}

bool isPlanarYuv8(int format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_PLANAR) &&
           !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) &&
           desc->nb_components >= 3 && desc->comp[0].depth == 8 && desc->comp[1].plane == 1 &&
           desc->comp[2].plane == 2;
}

}  // namespace

bool BitmapSubtitles::isBitmapCodec(int codecId) {
    return codecId == AV_CODEC_ID_DVD_SUBTITLE || codecId == AV_CODEC_ID_HDMV_PGS_SUBTITLE ||
           codecId == AV_CODEC_ID_DVB_SUBTITLE || codecId == AV_CODEC_ID_XSUB;
}

BitmapSubtitles::BitmapSubtitles(const AVCodecParameters* parameters, AVRational timeBase,
                                 bool forcedOnly)
    : timeBase_(timeBase), forcedOnly_(forcedOnly) {
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        throw EngineError(ERR_NOT_FOUND, std::string("No decoder for the subtitles \"") +
                                             avcodec_get_name(parameters->codec_id) + "\"");
    }
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) {
        throw std::bad_alloc();
    }
    if (avcodec_parameters_to_context(decoder_.get(), parameters) < 0 ||
        avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
        throw EngineError(ERR_BAD_FORMAT, std::string("The subtitle decoder refuses the stream (") +
                                              codec->name + ")");
    }
}

BitmapSubtitles::~BitmapSubtitles() = default;

void BitmapSubtitles::push(const AVPacket* packet) {
    AVSubtitle subtitle{};
    int got = 0;
    AVPacket* copy = av_packet_clone(packet);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    const int used = avcodec_decode_subtitle2(decoder_.get(), &subtitle, &got, copy);
    av_packet_free(&copy);
    if (used < 0) {
        ++damage_;
        return;
    }
    if (!got) {
        return;
    }
    const double base = packet->pts != AV_NOPTS_VALUE ? packet->pts * av_q2d(timeBase_) : 0.0;
    Shown shown;
    shown.start = base + subtitle.start_display_time / 1000.0;
    shown.end = subtitle.end_display_time > subtitle.start_display_time &&
                        subtitle.end_display_time != UINT32_MAX
                    ? base + subtitle.end_display_time / 1000.0
                    : kOpenEnd;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect->type != SUBTITLE_BITMAP || rect->w <= 0 || rect->h <= 0 ||
            rect->data[0] == nullptr || rect->data[1] == nullptr) {
            continue;
        }
        Region region;
        region.x = rect->x;
        region.y = rect->y;
        region.w = rect->w;
        region.h = rect->h;
        region.forced = (rect->flags & AV_SUBTITLE_FLAG_FORCED) != 0;
        region.indexes.resize(size_t(rect->w) * rect->h);
        for (int row = 0; row < rect->h; ++row) {
            std::memcpy(region.indexes.data() + size_t(row) * rect->w,
                        rect->data[0] + size_t(row) * rect->linesize[0], rect->w);
        }
        std::memcpy(region.colours, rect->data[1],
                    sizeof(uint32_t) * std::clamp(rect->nb_colors, 0, 256));
        shown.regions.push_back(std::move(region));
    }
    avsubtitle_free(&subtitle);
    // A subtitle without an end lasts until the next one begins; an empty
    // one only ends the one before.
    for (Shown& before : shown_) {
        if (before.end == kOpenEnd && before.start <= shown.start) {
            before.end = shown.start;
        }
    }
    if (!shown.regions.empty()) {
        shown_.push_back(std::move(shown));
    }
}

void BitmapSubtitles::flush() {
    shown_.clear();
    avcodec_flush_buffers(decoder_.get());
}

bool BitmapSubtitles::draw(AVFrame* picture, double seconds) {
    // What has ended for good is dropped; an open subtitle ends at the
    // latest after a while.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](const Shown& s) {
                                    const double end =
                                        s.end == kOpenEnd ? s.start + kLongestOpenSubtitle : s.end;
                                    return end <= seconds;
                                }),
                 shown_.end());
    bool any = false;
    for (const Shown& s : shown_) {
        any = any || s.start <= seconds;
    }
    if (!any) {
        return true;
    }
    if (!isPlanarYuv8(picture->format) || av_frame_make_writable(picture) < 0) {
        return false;
    }
    for (const Shown& s : shown_) {
        if (s.start > seconds) {
            continue;
        }
        for (const Region& region : s.regions) {
            if (!forcedOnly_ || region.forced) {
                drawRegion(region, picture);
            }
        }
    }
    return true;
}

void BitmapSubtitles::drawRegion(const Region& region, AVFrame* picture) const {
    const int canvasW = decoder_->width > 0 ? decoder_->width : picture->width;
    const int canvasH = decoder_->height > 0 ? decoder_->height : picture->height;
    const AVPixFmtDescriptor* desc =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
    Yuv colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = yuvOf(region.colours[i]);
    }
    // The region in the picture's pixels.
    const int x0 = std::max(0, region.x * picture->width / canvasW);
    const int y0 = std::max(0, region.y * picture->height / canvasH);
    const int x1 = std::min(picture->width, (region.x + region.w) * picture->width / canvasW);
    const int y1 = std::min(picture->height, (region.y + region.h) * picture->height / canvasH);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const auto colourAt = [&](int px, int py) -> const Yuv& {
        const int sx = std::clamp(px * canvasW / picture->width - region.x, 0, region.w - 1);
        const int sy = std::clamp(py * canvasH / picture->height - region.y, 0, region.h - 1);
        return colours[region.indexes[size_t(sy) * region.w + sx]];
    };
    for (int py = y0; py < y1; ++py) {
        uint8_t* row = picture->data[0] + size_t(py) * picture->linesize[0];
        for (int px = x0; px < x1; ++px) {
            const Yuv& c = colourAt(px, py);
            if (c.alpha > 0) {
                row[px] = blend(row[px], c.y, c.alpha);
            }
        }
    }
    const int sw = desc->log2_chroma_w;
    const int sh = desc->log2_chroma_h;
    for (int cy = y0 >> sh; cy <= (y1 - 1) >> sh; ++cy) {
        uint8_t* u = picture->data[1] + size_t(cy) * picture->linesize[1];
        uint8_t* v = picture->data[2] + size_t(cy) * picture->linesize[2];
        for (int cx = x0 >> sw; cx <= (x1 - 1) >> sw; ++cx) {
            // The chroma sample takes the colour at the centre of its block.
            const int px = std::clamp((cx << sw) + (1 << sw) / 2, x0, x1 - 1);
            const int py = std::clamp((cy << sh) + (1 << sh) / 2, y0, y1 - 1);
            const Yuv& c = colourAt(px, py);
            if (c.alpha > 0) {
                u[cx] = blend(u[cx], c.u, c.alpha);
                v[cx] = blend(v[cx], c.v, c.alpha);
            }
        }
    }
}

}  // namespace enginecommon
