// The working parts of one Pipeline run: set-up (open the source, choose and
// route the streams, fix the time range), the reader and writer stages, the
// encode chains, and the checks before the outputs get their final names.
// Created, driven and destroyed by the Pipeline's controller thread; pause(),
// resume() and stop() may come from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConvertJob.h"
#include "EncodeChain.h"
#include "OutputTarget.h"
#include "Reader.h"
#include "SubtitleTranscoder.h"
#include "TaskContext.h"
#include "TaskProgress.h"

namespace kovrane {

class TaskRun {
public:
    TaskRun(const ConvertJob& job, TaskProgress& progress);
    ~TaskRun();
    TaskRun(const TaskRun&) = delete;
    TaskRun& operator=(const TaskRun&) = delete;

    // Opens the source, builds the stages. Throws StageError.
    void setup();
    // Launches every stage thread.
    void startStages();
    // Blocks until every stage thread ended, keeping elapsed and time left
    // current meanwhile; joins them.
    void waitStages();
    // After a clean run: the source must have been complete, the output is
    // read back and renamed to its final name(s). Throws StageError.
    void conclude();

    void pause() { task_.control.pause(); }
    void resume() { task_.control.resume(); }
    void stop() { task_.stopAll(); }

    TaskContext& context() { return task_; }
    long damage() const;
    std::vector<std::string> outputFiles() const;

private:
    struct Route {
        enum Kind { None, Copy, Encode, Subtitle } kind = None;
        int outputIndex = -1;
        EncodeChain* chain = nullptr;
        std::shared_ptr<SubtitleTranscoder> subtitles;
        bool anchor = false;   // the copied video: starts at a key frame
        bool started = false;  // a key frame was seen (anchors)
        bool done = false;     // past the end of the range
    };

    // One chosen source stream and what becomes of it, in output order.
    struct Chosen {
        int input = -1;
        AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
        StreamMode mode = StreamMode::Off;
        const VideoSettings* video = nullptr;
        const AudioSettings* audio = nullptr;
        const SubtitleSettings* subtitle = nullptr;
    };

    void chooseStreams();
    std::vector<int> chosenInputs(bool withSubtitles) const;
    const Chosen* firstVideo() const;
    void fixTiming();
    void primeAnchor();
    void buildStages();
    void readerStage();
    bool dispatch(enginecommon::PacketPtr packet);
    void forward(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                 double orderTime);
    bool pastEverything() const;
    void writerStage();
    void writeOut(MuxPacket& item);
    void updateTimes();
    void stageEnded();

    const ConvertJob& job_;
    TaskProgress& progress_;
    TaskContext task_;
    std::unique_ptr<Reader> reader_;
    const AVOutputFormat* format_ = nullptr;
    std::vector<Chosen> chosen_;
    std::vector<Route> routes_;            // by input stream index
    std::vector<double> streamDurations_;  // by output stream index
    std::vector<std::unique_ptr<EncodeChain>> chains_;
    std::unique_ptr<OutputTarget> target_;
    std::deque<enginecommon::PacketPtr> primed_;
    double declared_ = 0;       // the source's declared duration
    double expectedEnd_ = 0;    // end of the range in source time; 0 unknown
    double reach_ = 0;          // how far the source's data went
    bool sourceEnded_ = false;  // read to the end of the data, not the range
    double written_ = 0;        // output time written so far

    std::thread readerThread_, writerThread_;
    std::mutex stagesMutex_;
    std::condition_variable stagesCv_;
    int runningStages_ = 0;
};

}  // namespace kovrane
