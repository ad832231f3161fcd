// Decoding of one input stream. Owned and used by one stage thread.
// Damage in the stream (undecodable packets, concealed or corrupt frames) is
// counted and logged, never thrown: the task goes on with the next packet.
//
// A damaged packet can also leave a sound decoder in a wrong state: a
// damaged AAC packet may declare another channel configuration (38
// channels without names, say), which the decoder then keeps for every
// packet after it. So a sound decoder that refuses a packet is opened
// afresh from the stream's parameters, and when the sound's format changes
// the packet is decoded again by a fresh decoder: a change the packet
// itself carries (a broadcast switching from stereo to 5.1) comes out again
// and is passed on; a format the output cannot be made from is damage,
// dropped, and the stream goes on with a fresh decoder. The first frame is
// held against the format the decoder declared when it opened, so a
// damaged first packet is dropped the same way.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "AvHandles.h"
#include "ConvertJob.h"
#include "GpuChoice.h"

namespace kovrane {

class Decoder {
public:
    using FrameSink = std::function<void(enginecommon::FramePtr)>;
    // Whether sound of the frame's format can be made into the output.
    using FormatCheck = std::function<bool(const AVFrame&)>;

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

    // Pictures of a stream whose packets carry decoding times alone (an
    // AVI: the times a demuxer works out for reordered pictures from them
    // are guesses, the last ones past what follows): each picture decoded
    // takes the earliest decoding time of the packets sent that no picture
    // took yet, so the pictures, coming out in the order they are shown,
    // are shown at the times the packets give, each once, from the
    // stream's first time on.
    void timeByDecodingOrder() { decodingOrder_ = true; }

    // Sound: a format the sound changes to mid-stream, or a first frame
    // unlike what the decoder declared, is passed on only when check takes
    // it (see above). Without a check every format is passed on.
    void checkSoundFormats(FormatCheck check) { soundCheck_ = std::move(check); }

    AVCodecContext* context() const { return ctx_.get(); }
    // Frees the codec (and its threads) after the last frame was taken;
    // damage() and label() stay.
    void release() { ctx_.reset(); }
    AVRational timeBase() const { return timeBase_; }
    // The input stream's index (AVStream::index).
    int streamIndex() const { return streamIndex_; }
    // The stream's frame rate as far as the container tells; {0,1} unknown.
    AVRational frameRate() const { return frameRate_; }
    // Packets refused plus frames delivered damaged or dropped.
    long damage() const { return damage_; }
    // Told, once, where the first damage with a time was met, in seconds of
    // the stream's timestamps.
    void onFirstDamage(std::function<void(double seconds)> note) { damageNote_ = std::move(note); }
    const std::string& label() const { return label_; }

private:
    // What becomes of a decoded sound frame.
    enum class SoundVerdict { Take, DecodeAgain, Drop };

    bool isSound() const { return stream_->codecpar->codec_type == AVMEDIA_TYPE_AUDIO; }
    enginecommon::CodecContextPtr open(int* err) const;
    void restart();
    void send(const AVPacket* packet);
    void receiveAll(const AVPacket* packet, const FrameSink& sink);
    SoundVerdict judgeSound(const AVFrame& frame, bool canDecodeAgain);
    void setSoundShape(AVFrame& to, int sampleRate, const AVChannelLayout& layout) const;
    void countDamage(const std::string& what, int64_t pts);

    const AVStream* stream_;
    int threads_;
    enginecommon::GpuDevice gpu_;
    enginecommon::CodecContextPtr ctx_;
    AVRational timeBase_;
    int streamIndex_ = -1;
    AVRational frameRate_{0, 1};
    std::string label_;
    long damage_ = 0;
    int64_t lastPts_ = AV_NOPTS_VALUE;  // of the last packet sent that had one
    bool decodingOrder_ = false;
    std::multiset<int64_t> untakenTimes_;  // decoding times no picture took yet
    bool damagePlaced_ = false;         // damageNote_ was told
    std::function<void(double)> damageNote_;
    FormatCheck soundCheck_;
    // Sound: the rate and layout the decoder declared when it opened, from
    // the stream's parameters and its header: a frame without samples.
    enginecommon::FramePtr opened_;
    // The sound's format so far (the first frame's, then each accepted
    // change): a frame without samples; null before the first.
    enginecommon::FramePtr soundFormat_;
    // The decoder was opened afresh and gave no frame yet.
    bool fresh_ = true;
};

}  // namespace kovrane
