#include "EncoderProbe.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include "CodecNames.h"

namespace presvikprobe {
namespace {

struct ContextFree {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
using ContextPtr = std::unique_ptr<AVCodecContext, ContextFree>;

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The encoder of codec, or null with a result that says why not.
const AVCodec* findEncoder(const std::string& codec, ProbeResult& result) {
    const char* name = enginecommon::EncoderNameForCodecName(codec.c_str());
    const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr;
    if (encoder == nullptr) {
        result.error = "no encoder for \"" + codec + "\"";
        return nullptr;
    }
    result.encoder = encoder->name;
    return encoder;
}

// Encoders print their refusals and closing statistics; the result carries
// what matters instead.
class QuietLog {
public:
    QuietLog() : level_(av_log_get_level()) { av_log_set_level(AV_LOG_QUIET); }
    ~QuietLog() { av_log_set_level(level_); }

private:
    int level_;
};

struct Dictionary {
    AVDictionary* dict = nullptr;
    ~Dictionary() { av_dict_free(&dict); }
};

void open(AVCodecContext* ctx, const AVCodec* encoder, ProbeResult& result,
          AVDictionary** options) {
    const int ret = avcodec_open2(ctx, encoder, options);
    if (ret < 0) {
        result.error = result.encoder + ": " + errorText(ret);
        return;
    }
    result.opened = true;
    result.bitRate = ctx->bit_rate;
}

// The encoder's own first choice, as the converter takes it for a source it
// has to convert anyway.
AVPixelFormat pickPixelFormat(const AVCodec* encoder) {
    return encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
}

// NTSC-style rates become their exact n/1001 fractions, which encoders with
// fixed rate tables (MPEG-1/2) insist on.
AVRational frameRateOf(double fps) {
    for (int den : {1, 1001}) {
        const double num = fps * den / (den == 1 ? 1 : 1000);
        const long rounded = std::lround(num);
        const AVRational q =
            den == 1 ? AVRational{int(rounded), 1} : AVRational{int(rounded * 1000), 1001};
        if (rounded > 0 && std::fabs(av_q2d(q) - fps) < 0.0005) {
            return q;
        }
    }
    return av_d2q(fps, 1001000);
}

// Opens codec's encoder, quietly, with the settings setUp(context, encoder,
// options) gives a fresh context.
template <class SetUp>
ProbeResult probeEncoder(const std::string& codec, SetUp&& setUp) {
    const QuietLog quiet;
    ProbeResult result;
    const AVCodec* encoder = findEncoder(codec, result);
    if (encoder == nullptr) {
        return result;
    }
    ContextPtr ctx(avcodec_alloc_context3(encoder));
    Dictionary options;
    setUp(ctx.get(), encoder, &options.dict);
    open(ctx.get(), encoder, result, &options.dict);
    return result;
}

}  // namespace

std::string encoderFor(const std::string& codec) {
    const char* name = enginecommon::EncoderNameForCodecName(codec.c_str());
    return name ? name : "";
}

ProbeResult openAudioEncoder(const std::string& codec, int sampleRate, int channels,
                             int64_t bitRate) {
    return probeEncoder(codec, [&](AVCodecContext* ctx, const AVCodec* encoder, AVDictionary**) {
        ctx->sample_rate = sampleRate;
        ctx->bit_rate = bitRate;
        ctx->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&ctx->ch_layout, channels);
        if (encoder->ch_layouts != nullptr) {
            // Take the encoder's own layout of that many channels, e.g. its 5.1.
            for (const AVChannelLayout* l = encoder->ch_layouts; l->nb_channels != 0; ++l) {
                if (l->nb_channels == channels) {
                    av_channel_layout_uninit(&ctx->ch_layout);
                    av_channel_layout_copy(&ctx->ch_layout, l);
                    break;
                }
            }
        }
        ctx->time_base = AVRational{1, sampleRate > 0 ? sampleRate : 1};
        ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    });
}

ProbeResult openVideoEncoder(const std::string& codec, int width, int height,
                             double framesPerSecond, int kbitsPerSecond) {
    return probeEncoder(
        codec, [&](AVCodecContext* ctx, const AVCodec* encoder, AVDictionary** options) {
            ctx->width = width;
            ctx->height = height;
            ctx->pix_fmt = pickPixelFormat(encoder);
            const AVRational rate = frameRateOf(framesPerSecond);
            ctx->framerate = rate;
            ctx->time_base = av_inv_q(rate);
            ctx->bit_rate = int64_t(kbitsPerSecond) * 1000;
            ctx->thread_count = 1;
            // libx265 logs through its own channel and starts a thread pool per
            // encoder unless told otherwise.
            av_dict_set(options, "x265-params", "log-level=none:pools=none:frame-threads=1", 0);
        });
}

}  // namespace presvikprobe
