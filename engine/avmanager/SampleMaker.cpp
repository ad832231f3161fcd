/*
 * Converts each decoded audio frame to interleaved 16-bit samples and wraps them with their rate,
 * channel count and channel mask. Frames that already have that form are copied straight out;
 * others go through a libswresample context that prepare builds on first need and keeps while
 * rate, sample format and layout stay the same. The cached context and the three values it was
 * built for must change together, because the next frame is compared with those values.
 */
#include "SampleMaker.h"

#include <cstring>
#include <vector>

#include "BaseException.h"
#include "FFmpegError.h"

namespace stelvor {
namespace {

// A layout libswresample accepts: streams that name no channel order get
// the usual order of their channel count.
AVChannelLayout usableLayout(const AVChannelLayout& layout) {
    // The caller owns the result and must release it with av_channel_layout_uninit, since a copied
    // custom layout can hold allocated memory.
    AVChannelLayout usable = {};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&usable, layout.nb_channels);
    } else if (av_channel_layout_copy(&usable, &layout) < 0) {
        throw std::bad_alloc();
    }
    return usable;
}

}  // namespace

SampleMaker::~SampleMaker() {
    av_channel_layout_uninit(&layout_);
}

void SampleMaker::prepare(const AVFrame* decoded, AVChannelLayout& layout) {
    // On a rebuild the old context is dropped first, so a failure further down leaves resampler_
    // null and the next call builds again instead of matching stale values.
    if (resampler_ && sampleRate_ == decoded->sample_rate && sampleFormat_ == decoded->format &&
        av_channel_layout_compare(&layout_, &layout) == 0) {
        return;
    }
    resampler_.reset();
    av_channel_layout_uninit(&layout_);
    SwrContext* raw = nullptr;
    // Input and output share rate and layout, so only the sample format changes; nothing is mixed
    // or resampled in time.
    int result = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_S16, decoded->sample_rate,
                                     &layout, static_cast<AVSampleFormat>(decoded->format),
                                     decoded->sample_rate, 0, nullptr);
    enginecommon::SwrContextPtr resampler(raw);
    if (result >= 0) {
        result = swr_init(resampler.get());
    }
    if (result < 0) {
        TARVO_THROW(ERR_BAD_FORMAT,
                    ("Cannot convert the audio samples: " + ffmpegErrorText(result)).c_str());
    }
    // layout_ needs a copy of its own because make releases the layout it passed in.
    if (av_channel_layout_copy(&layout_, &layout) < 0) {
        throw std::bad_alloc();
    }
    resampler_ = std::move(resampler);
    sampleRate_ = decoded->sample_rate;
    sampleFormat_ = decoded->format;
}

std::unique_ptr<DecodedAudioFrame> SampleMaker::make(const AVFrame* decoded, int64_t timeStamp) {
    AVChannelLayout layout = usableLayout(decoded->ch_layout);
    const int channels = layout.nb_channels;
    // A stream without a layout of its own gets the media libraries' default
    // mask for its channel count, not FFmpeg's.
    const uint64_t mask =
        decoded->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? decoded->ch_layout.u.mask : 0;
    std::vector<unsigned char> samples;
    try {
        if (decoded->format == AV_SAMPLE_FMT_S16) {
            // Two bytes per sample and channel: 1024 stereo samples take 1024 * 2 * 2 = 4096
            // bytes, all in data[0] because the format is packed.
            const size_t size = static_cast<size_t>(decoded->nb_samples) * channels * 2;
            samples.assign(decoded->data[0], decoded->data[0] + size);
        } else {
            prepare(decoded, layout);
            // This is an upper bound that sizes the buffer; the count swr_convert returns trims it
            // afterwards, so no unwritten tail reaches the frame.
            const int capacity = swr_get_out_samples(resampler_.get(), decoded->nb_samples);
            samples.resize(static_cast<size_t>(capacity > 0 ? capacity : 0) * channels * 2);
            uint8_t* out[1] = {samples.data()};
            // Planar audio with more than eight channels has planes that data cannot hold, hence
            // extended_data.
            const int converted = swr_convert(resampler_.get(), out, capacity,
                                              const_cast<const uint8_t**>(decoded->extended_data),
                                              decoded->nb_samples);
            if (converted < 0) {
                TARVO_THROW(
                    ERR_BAD_FORMAT,
                    ("Cannot convert the audio samples: " + ffmpegErrorText(converted)).c_str());
            }
            samples.resize(static_cast<size_t>(converted) * channels * 2);
        }
    } catch (...) {
        // AVChannelLayout has no destructor, so the failing path must release it by hand as well.
        av_channel_layout_uninit(&layout);
        throw;
    }
    av_channel_layout_uninit(&layout);
    return std::make_unique<DecodedAudioFrame>(decoded->sample_rate, channels, mask,
                                               std::move(samples), timeStamp, false);
}

}  // namespace stelvor
