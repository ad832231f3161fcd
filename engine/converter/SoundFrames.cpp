/*
 * Copies a run of samples out of a sound frame into a new frame with its own buffer, leaving the
 * source as it was.
 */
#include "SoundFrames.h"

#include <new>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace kovrane {

enginecommon::FramePtr soundSlice(const AVFrame& frame, int skip, int count) {
    enginecommon::FramePtr slice = enginecommon::makeFrame();
    slice->format = frame.format;
    slice->sample_rate = frame.sample_rate;
    slice->nb_samples = count;
    // Format, count and layout size the buffer, so they must come first.
    if (av_channel_layout_copy(&slice->ch_layout, &frame.ch_layout) < 0 ||
        av_frame_get_buffer(slice.get(), 0) < 0) {
        throw std::bad_alloc();
    }
    av_samples_copy(slice->extended_data, frame.extended_data, 0, skip, count,
                    frame.ch_layout.nb_channels, static_cast<AVSampleFormat>(frame.format));
    return slice;
}

}  // namespace kovrane
