/*
 * Turns the source's audio frames into timed blocks of 16-bit samples in the output format.
 * readNext pulls frames until one yields samples, passing each to convert, which has prepare match
 * the resampler to the frame and leaves the result in inHand_. store then moves that block into
 * the playback state, or marks the sound as ended when there was none, so it must follow each
 * readNext before the next one. The serial ties a block to a playback position.
 */
#include "SoundReader.h"

#include <new>
#include <stdexcept>
#include <string>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace lumeran {
namespace {

// The sample format number of signed 16-bit samples in raw audio frames.
constexpr int kSampleFormatS16 = 3;
// Raw audio frames count time in units of 100 ns.
constexpr double kFrameUnitsPerMs = 10000.0;

// The mask counts only when it names as many speakers as there are channels: 0x3 with 2 channels
// is taken, 0x3 with 6 channels gives the default layout for six. Mask 0 stands for no known
// layout.
AVChannelLayout layoutOf(int channels, uint64_t mask) {
    AVChannelLayout layout = {};
    if (mask != 0 && av_popcount64(mask) == channels &&
        av_channel_layout_from_mask(&layout, mask) == 0) {
        return layout;
    }
    av_channel_layout_default(&layout, channels);
    return layout;
}

}  // namespace

SoundReader::SoundReader(AVBased::IAVSource* source, SoundFormat format)
    : source_(source), format_(format) {}

SoundReader::~SoundReader() = default;

// Once store has set audioEnded, no more sound is asked for until the flag is cleared.
bool SoundReader::wantsMore(const PlaybackState& state) const {
    return !state.audioEnded && state.soundRoom();
}

// Keeps the current resampler while the input stays the same, since a new one would lose the
// samples held inside. The old one goes first and the input fields are set last, so after a
// failure there is no resampler and the next call builds one again.
void SoundReader::prepare(int rate, int channels, uint64_t mask) {
    if (resampler_ && rate == inRate_ && channels == inChannels_ && mask == inMask_) {
        return;
    }
    resampler_.reset();
    AVChannelLayout in = layoutOf(channels, mask);
    AVChannelLayout out = layoutOf(format_.channels, 0);
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, format_.sampleRate, &in,
                                     AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    // The handle owns the context before the result is checked, so the throw below frees it.
    enginecommon::SwrContextPtr resampler(raw);
    if (result >= 0) {
        result = swr_init(resampler.get());
    }
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (result < 0) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT, "Cannot convert sound of " +
                                                            std::to_string(rate) + " Hz and " +
                                                            std::to_string(channels) + " channels");
    }
    resampler_ = std::move(resampler);
    inRate_ = rate;
    inChannels_ = channels;
    inMask_ = mask;
}

bool SoundReader::convert(AVBased::IRawAudioFrame* frame, double timeMs) {
    if (frame->GetSampleFormat() != kSampleFormatS16 || !frame->IsPacked()) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT,
                                        "The source's sound is not 16-bit interleaved samples");
    }
    const int rate = frame->GetSampleRate();
    const int channels = frame->GetChannels();
    const int count = frame->GetSampleCount();
    int size = 0;
    const unsigned char* data = frame->GetPlane(0, &size);
    // Two bytes per sample and channel: 1024 stereo samples need 4096 bytes. A frame with less, or
    // with no samples, is skipped by readNext rather than treated as an error.
    if (rate <= 0 || channels <= 0 || count <= 0 || data == nullptr ||
        size < count * channels * 2) {
        return false;
    }
    prepare(rate, channels, frame->GetChannelLayout());
    // Samples still inside the resampler come out first: the block starts
    // that much before this frame.
    const int64_t delay = swr_get_delay(resampler_.get(), format_.sampleRate);
    // An upper bound that includes the samples held back. The buffer gets this size and is cut to
    // the converted count afterwards.
    const int capacity = swr_get_out_samples(resampler_.get(), count);
    if (capacity < 0) {
        return false;
    }
    inHand_.samples.resize(static_cast<size_t>(capacity) * format_.channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(inHand_.samples.data())};
    const uint8_t* in[1] = {data};
    const int converted = swr_convert(resampler_.get(), out, capacity, in, count);
    if (converted < 0) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT, "The sound cannot be converted");
    }
    inHand_.samples.resize(static_cast<size_t>(converted) * format_.channels);
    // With 441 output samples held back at 44100 Hz, a frame stamped 500 ms gives a block that
    // starts at 490 ms.
    inHand_.timeMs = timeMs - delay * 1000.0 / format_.sampleRate;
    inHand_.durationMs = converted * 1000.0 / format_.sampleRate;
    return true;
}

bool SoundReader::readNext(uint64_t serial) {
    holding_ = false;
    if (serial != serial_) {
        // What the resampler holds belongs to the old position.
        serial_ = serial;
        resampler_.reset();
        nextTimeMs_ = 0.0;
    }
    for (;;) {
        AVBased::ReadFrameResult result;
        if (!readFrame(source_, AVBased::STREAM_TYPE_AUDIO, result) ||
            result.audioFrame == nullptr) {
            return false;
        }
        AVBased::IRawAudioFrame* frame = result.audioFrame;
        double timeMs = nextTimeMs_;
        // The frame's own stamp comes first (15000000 units are 1500 ms), then the read result's,
        // then the running time. A negative stamp means there is none.
        if (frame->GetTimeStamp() >= 0) {
            timeMs = frame->GetTimeStamp() / kFrameUnitsPerMs;
        } else if (result.timeStampMs >= 0) {
            timeMs = result.timeStampMs;
        }
        if (!convert(frame, timeMs)) {
            continue;
        }
        // Counted in input samples, so the resampler's delay does not enter: 480 samples at 48000
        // Hz add 10 ms. It also advances when the block comes out empty.
        nextTimeMs_ = timeMs + frame->GetSampleCount() * 1000.0 / frame->GetSampleRate();
        // A resampler that keeps everything back for now gives an empty
        // block; the next frame brings it out.
        if (inHand_.samples.empty()) {
            continue;
        }
        inHand_.serial = serial;
        holding_ = true;
        return true;
    }
}

void SoundReader::store(PlaybackState& state, bool read) {
    if (read && holding_) {
        state.pushSound(std::move(inHand_));
        // Gives the next conversion a fresh block in place of the one moved away.
        inHand_ = SoundBlock();
    } else {
        state.audioEnded = true;
    }
    holding_ = false;
}

}  // namespace lumeran
