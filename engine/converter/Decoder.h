// Decoding of one input stream. Owned and used by one stage thread.
// Damage in the stream (undecodable packets, concealed or corrupt frames) is
// counted and logged, never thrown: the task goes on with the next packet.
#pragma once

#include <functional>
#include <string>

#include "AvHandles.h"
#include "ConvertJob.h"
#include "GpuChoice.h"

namespace kovrane {

class Decoder {
public:
    using FrameSink = std::function<void(enginecommon::FramePtr)>;

    // How many threads to decode a stream with, out of budget cores (0: all
    // cores), when output is what its pictures are encoded into (null: not
    // known). A decoder on its own stage only has to stay ahead of the
    // encoder, which takes the other cores: its share of the cores follows
    // the work (decoding a picture against encoding one); a share of one core
    // or less is one thread, more gets three times the share. Each thread
    // more costs processor time of its own and takes it from the encoder.
    // Sound streams get budget.
    static int threadsFor(const AVCodecParameters* par, int budget,
                          const VideoSettings* output = nullptr);

    // threads: frame/slice threads for the codec; 0 lets it choose from the
    // core count. label names the stream in log lines. gpu: the device a
    // picture stream is decoded on first; when it does not open the decoder
    // works in software, with a log line saying why. Throws
    // StageError(CodecError) when no decoder exists or it cannot open.
    Decoder(const AVStream* stream, int threads, const std::string& label,
            enginecommon::GpuDevice gpu = enginecommon::GpuDevice::None);

    // Decodes packet (null: end of stream, drains delayed frames) and hands
    // each frame to sink with pts set to its best-effort timestamp and
    // time_base to the stream's. Throws StageError(CodecError) only when the
    // decoder fails for good (out of memory).
    void decode(const AVPacket* packet, const FrameSink& sink);

    AVCodecContext* context() const { return ctx_.get(); }
    // Frees the codec (and its threads) after the last frame was taken;
    // damage() and label() stay.
    void release() { ctx_.reset(); }
    AVRational timeBase() const { return timeBase_; }
    // The input stream's index (AVStream::index).
    int streamIndex() const { return streamIndex_; }
    // The stream's frame rate as far as the container tells; {0,1} unknown.
    AVRational frameRate() const { return frameRate_; }
    // Packets refused plus frames delivered damaged.
    long damage() const { return damage_; }
    const std::string& label() const { return label_; }

private:
    void receiveAll(const FrameSink& sink);
    void countDamage(const std::string& what);

    enginecommon::CodecContextPtr ctx_;
    AVRational timeBase_;
    int streamIndex_ = -1;
    AVRational frameRate_{0, 1};
    std::string label_;
    long damage_ = 0;
};

}  // namespace kovrane
