// The decode → filter → encode stages of one transcoded stream, each on its
// own thread, joined by small bounded queues. The reader thread feeds
// packets through input(); encoded packets go to the task's writer queue.
// A sound track made of several source tracks (EncodeChainSetup::joined)
// decodes them all on the decode thread, in the order the reader meets
// their packets, and joins them there (SoundMixer.h).
//
// Threads: start() launches three threads; join() waits for them. A stage
// that fails records the task's failure (TaskContext::fail), which stops
// every stage of the task.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BitmapSubtitles.h"
#include "ConvertJob.h"
#include "Decoder.h"
#include "EncodeStage.h"
#include "FilterGraph.h"
#include "LostPictures.h"
#include "SoundMixer.h"
#include "TaskContext.h"

namespace kovrane {

struct EncodeChainSetup {
    const AVStream* stream = nullptr;  // the input stream
    std::string source;                // its file, as damage in it is told
    // Further sound streams of the same source made one track with stream.
    std::vector<const AVStream*> joined;
    int outputIndex = -1;                  // in TaskContext::outputs
    const VideoSettings* video = nullptr;  // one of the two, by the stream's type
    const AudioSettings* audio = nullptr;
    int threads = 0;  // codec thread count; 0: automatic
    // The stream's pictures are timed by their decoding times alone
    // (Reader::timedByDecoding).
    bool timedByDecoding = false;
    // The device pictures are decoded on first (None: software).
    enginecommon::GpuDevice gpuDecoding = enginecommon::GpuDevice::None;
    bool globalHeader = false;
    int64_t keyEveryBytes = 0;  // as EncodeStageSetup
    // Video: a bitmap subtitle stream of the same source whose pictures are
    // drawn into the decoded pictures (its packets come through input()
    // with the video's); null: none.
    const AVStream* burnSubtitle = nullptr;
    bool burnForcedOnly = false;
    // The picture stream's watermarks (null: none), made by the caller
    // before the chain: a file that cannot be shown fails the task before
    // any stage is registered.
    std::shared_ptr<WatermarkStep> watermarks;
};

class EncodeChain {
public:
    // Opens the decoder and finds the encoder. Throws StageError.
    EncodeChain(TaskContext& task, const EncodeChainSetup& setup);
    ~EncodeChain();
    EncodeChain(const EncodeChain&) = delete;
    EncodeChain& operator=(const EncodeChain&) = delete;

    // Where the reader puts this stream's packets; closed by the reader.
    StageQueue<enginecommon::PacketPtr>& input() { return packets_; }

    void start();
    void join();

    // Damage met in the source: what the decoders refused or concealed, and
    // holes in the sound. Read after join().
    long damage() const;
    // What the decoders alone refused or concealed (no holes). Read after
    // join().
    long decodingDamage() const;
    // Source pictures of the range handed on to be filtered and encoded.
    // Read after join().
    long pictures() const { return pictures_; }
    // Where the stream (its first source stream) has no frames within the
    // range. Read after join().
    const StreamGaps& gaps() const { return gaps_; }

private:
    // One decoded source stream and where its frames stand.
    struct Source {
        std::unique_ptr<Decoder> decoder;
        int64_t nextPts = AV_NOPTS_VALUE;  // expected pts of the next decoded frame
        bool pastEnd = false;
    };

    void decodeStage();
    void filterStage();
    void takeDecoded(std::size_t source, enginecommon::FramePtr frame);
    void passDecoded(enginecommon::FramePtr frame);
    bool trimAudio(AVFrame& frame, double start, double end, bool& pastEnd);
    VideoFilterSpec videoFilterSpec() const;
    AudioFilterSpec audioFilterSpec() const;
    int64_t onRateGrid(double start, AVRational tb);

    TaskContext& task_;
    EncodeChainSetup setup_;
    bool isVideo_;
    std::string label_;
    std::vector<Source> sources_;  // stream, then the joined ones
    std::unique_ptr<SoundMixer> mixer_;
    std::unique_ptr<enginecommon::BitmapSubtitles> subtitles_;  // drawn into the pictures
    SoundMixer::FrameSink toFilter_;                            // passDecoded, as the mixer's sink
    EncodeStage encoder_;
    std::unique_ptr<FilterGraph> filter_;
    StageQueue<enginecommon::PacketPtr> packets_;
    StageQueue<enginecommon::FramePtr> decoded_;
    std::thread decodeThread_, filterThread_;
    int stopId_ = 0;    // TaskContext::onStop's id
    long pictures_ = 0;  // written by the decode thread only
    StreamGaps gaps_;    // likewise
    // How far the pictures lie from the grid of a fixed rate, in ticks of
    // their time base (onRateGrid); set at the first picture of the range.
    int64_t gridOffset_ = AV_NOPTS_VALUE;
};

}  // namespace kovrane
