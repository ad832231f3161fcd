// The decode → filter → encode stages of one transcoded stream, each on its
// own thread, joined by small bounded queues. The reader thread feeds
// packets through input(); encoded packets go to the task's writer queue.
//
// Threads: start() launches three threads; join() waits for them. A stage
// that fails records the task's failure (TaskContext::fail), which stops
// every stage of the task.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "ConvertJob.h"
#include "Decoder.h"
#include "EncodeStage.h"
#include "FilterGraph.h"
#include "TaskContext.h"

namespace kovrane {

struct EncodeChainSetup {
    const AVStream* stream = nullptr;      // the input stream
    int outputIndex = -1;                  // in TaskContext::outputs
    const VideoSettings* video = nullptr;  // one of the two, by the stream's type
    const AudioSettings* audio = nullptr;
    int threads = 0;  // codec thread count; 0: automatic
    bool globalHeader = false;
    int64_t keyEveryBytes = 0;  // as EncodeStageSetup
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

    // Damage met in the source: what the decoder refused or concealed, and
    // holes in the sound. Read after join().
    long damage() const { return decoder_.damage() + encoder_.holes(); }

private:
    void decodeStage();
    void filterStage();
    void takeDecoded(enginecommon::FramePtr frame);
    bool trimAudio(AVFrame& frame, double start, double end);
    VideoFilterSpec videoFilterSpec() const;
    AudioFilterSpec audioFilterSpec() const;

    TaskContext& task_;
    EncodeChainSetup setup_;
    bool isVideo_;
    std::string label_;
    Decoder decoder_;
    EncodeStage encoder_;
    std::unique_ptr<FilterGraph> filter_;
    StageQueue<enginecommon::PacketPtr> packets_;
    StageQueue<enginecommon::FramePtr> decoded_;
    int64_t nextPts_ = AV_NOPTS_VALUE;  // expected pts of the next decoded frame
    bool pastEnd_ = false;
    std::thread decodeThread_, filterThread_;
};

}  // namespace kovrane
