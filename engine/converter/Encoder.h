// Encoding of one output stream with an FFmpeg encoder chosen by name. The
// encoder opens on the first frame it receives (sizes and formats come from
// the filter stage). Audio is re-cut into the encoder's frame size through an
// audio FIFO and gets continuous timestamps; gaps in the source are filled with
// silence so sound stays in sync. Owned and used by one stage thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AvHandles.h"
#include "ConvertJob.h"
#include "GpuChoice.h"

namespace kovrane {

class Encoder {
public:
    using PacketSink = std::function<void(enginecommon::PacketPtr)>;

    // Throws StageError(EncoderMissing) when this FFmpeg build has no encoder
    // of that name or it encodes another media type. label names the stream
    // in log lines and reasons.
    Encoder(AVMediaType type, const std::string& name, const std::string& label);

    // Before anything else: encode pictures with the GPU encoder of that
    // name instead, on the device (None: the encoder takes pictures in
    // memory and finds its GPU itself). When the encoder or the device is
    // missing now, or the encoder does not open with the first picture,
    // the encoder named at construction does the work, with a log line
    // saying why.
    void tryGpu(const std::string& name, enginecommon::GpuDevice device);

    // Formats the encoder accepts, best first; a wanted format the encoder
    // supports is the only entry. Empty when the encoder accepts anything.
    // Throws StageError(BadJob) for a wanted format the encoder lacks.
    std::vector<AVPixelFormat> pixelFormats(const std::string& wanted) const;
    std::vector<AVSampleFormat> sampleFormats() const;
    std::vector<int> sampleRates() const;
    std::vector<AVChannelLayout> channelLayouts() const;

    // Opens the encoder for frames like first. frameRate {0,1}: unknown.
    // threads: 0 lets the codec choose. globalHeader: the container wants
    // codec headers out of band. Throws StageError(CodecError).
    void openVideo(const AVFrame& first, AVRational frameRate, const VideoSettings& settings,
                   int threads, bool globalHeader);
    void openAudio(const AVFrame& first, const AudioSettings& settings, int threads,
                   bool globalHeader);
    bool isOpen() const { return opened_; }
    // Frees the codec and everything it holds (an encoder's threads and
    // look-ahead frames) once the last packet has been taken. Only holes()
    // may be asked afterwards.
    void release();

    // Encodes frame (null: end of stream, drains the encoder) and hands each
    // packet to sink with time_base set to timeBase(). Throws
    // StageError(CodecError).
    void encode(enginecommon::FramePtr frame, const PacketSink& sink);

    // Makes the next video frame a key frame.
    void forceKeyFrame() { forceKey_ = true; }

    AVCodecContext* context() const { return ctx_.get(); }
    AVRational timeBase() const { return ctx_->time_base; }
    const std::string& label() const { return label_; }
    // Holes in the source's sound filled with silence so far.
    long holes() const { return holes_; }

private:
    void setUpVideo(const AVFrame& first, AVRational frameRate, const VideoSettings& settings,
                    int threads, bool globalHeader);
    void openGpu(const AVFrame& first);
    void leaveGpu(const std::string& why);
    void open(enginecommon::Dictionary& options, const CodecOptions& extra);
    void encodeVideo(enginecommon::FramePtr frame, const PacketSink& sink);
    void encodeAudio(enginecommon::FramePtr frame, const PacketSink& sink);
    void fillGap(int64_t samples);
    void sendAudioChunk(int samples, bool last, const PacketSink& sink);
    void send(const AVFrame* frame, const PacketSink& sink);

    const AVCodec* codec_;
    // While a GPU encoder is tried: the encoder that works when it fails,
    // its device and the pool of its surfaces (null: pictures in memory).
    const AVCodec* software_ = nullptr;
    enginecommon::BufferRefPtr gpuDevice_;
    enginecommon::BufferRefPtr gpuSurfaces_;
    std::string label_;
    enginecommon::CodecContextPtr ctx_;
    bool opened_ = false;
    enginecommon::AudioFifoPtr fifo_;
    int64_t nextAudioPts_ = AV_NOPTS_VALUE;  // of the FIFO's first sample
    int64_t lastVideoPts_ = AV_NOPTS_VALUE;
    long droppedFrames_ = 0;
    long holes_ = 0;
    bool forceKey_ = false;
};

}  // namespace kovrane
