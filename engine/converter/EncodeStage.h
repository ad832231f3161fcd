// The encode stage of one output stream: a thread that takes filtered frames
// from its queue, opens the encoder on the first one, and hands the packets
// to the task's writer queue. Used by an EncodeChain (decode → filter →
// encode of one source stream) and by a MergeRun (stretches of several
// sources into one stream).
//
// Threads: start() launches the thread; join() waits for it. A failure
// records the task's failure (TaskContext::fail), which stops every stage.
#pragma once

#include <string>
#include <thread>

#include "ConvertJob.h"
#include "Encoder.h"
#include "StageQueue.h"
#include "TaskContext.h"

namespace kovrane {

// A frame on its way to the encoder, with the frame rate of the filter that
// made it ({0,1}: unknown or variable).
struct FilteredFrame {
    enginecommon::FramePtr frame;
    AVRational frameRate{0, 1};
};

struct EncodeStageSetup {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    int outputIndex = -1;                  // in TaskContext::outputs
    const VideoSettings* video = nullptr;  // one of the two, by type
    const AudioSettings* audio = nullptr;
    int threads = 0;  // codec thread count; 0: automatic
    bool globalHeader = false;
    // Size splitting: key frames (cut points) at least every so many bytes of
    // video, and at least every two seconds; 0: the encoder's own choice.
    int64_t keyEveryBytes = 0;
    std::string label;  // names the stream in log lines and reasons
};

class EncodeStage {
public:
    // Finds the encoder. Throws StageError(EncoderMissing).
    EncodeStage(TaskContext& task, const EncodeStageSetup& setup);
    ~EncodeStage();
    EncodeStage(const EncodeStage&) = delete;
    EncodeStage& operator=(const EncodeStage&) = delete;

    // Where the frames come in; the producer calls producerDone() at the end.
    StageQueue<FilteredFrame>& input() { return frames_; }
    // The encoder, for the formats it takes (before start()).
    const Encoder& encoder() const { return encoder_; }

    void start();
    void join();

    // Holes in the sound filled with silence. Read after join().
    long holes() const { return encoder_.holes(); }

private:
    void run();
    void placeKeyFrame(AVRational frameRate);

    TaskContext& task_;
    EncodeStageSetup setup_;
    bool isVideo_;
    Encoder encoder_;
    StageQueue<FilteredFrame> frames_;
    int framesSinceKey_ = 0;
    double bytesPerFrame_ = 0;  // running mean of the encoded video frames
    std::thread thread_;
    int stopId_ = 0;  // TaskContext::onStop's id
};

}  // namespace kovrane
