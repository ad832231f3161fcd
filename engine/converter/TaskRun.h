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
#include "CopiedSoundFormat.h"
#include "EncodeChain.h"
#include "OutputTarget.h"
#include "OutputVerifier.h"
#include "Reader.h"
#include "SubtitleTranscoder.h"
#include "TaskContext.h"
#include "TaskProgress.h"
#include "TaskRunner.h"

namespace kovrane {

class TaskRun : public TaskRunner {
public:
    TaskRun(const ConvertJob& job, TaskProgress& progress);
    ~TaskRun() override;
    TaskRun(const TaskRun&) = delete;
    TaskRun& operator=(const TaskRun&) = delete;

    void setup() override;
    void startStages() override;
    void waitStages() override;
    void conclude() override;

    TaskContext& context() override { return task_; }
    long damage() const override;
    std::vector<std::string> outputFiles() const override;
    std::string outputPath() const override;

private:
    struct Route {
        enum Kind { None, Copy, Encode, Subtitle } kind = None;
        int outputIndex = -1;
        EncodeChain* chain = nullptr;
        std::shared_ptr<SubtitleTranscoder> subtitles;
        std::shared_ptr<CopiedSoundFormat> soundFormat;  // a copied sound watched for changes
        bool anchor = false;   // the copied video: starts at a key frame
        bool started = false;  // a key frame was seen (anchors)
        double firstTime = 0;  // the first packet copied, in job time (once started)
        double lastEnd = 0;    // where the packets copied end, in job time
        bool done = false;     // past the end of the range
        bool burn = false;     // subtitles drawn into the video's pictures
        long packets = 0;      // read from the source
        long forwarded = 0;    // copied into the output
        double readEnd = 0;    // where its packets read end, in job time
        // The longest time a sound packet read stands for (its duration, or
        // the step to the next), in seconds.
        double longestSound = 0;
        int64_t lastReadPts = AV_NOPTS_VALUE;
        // Of a sound copy: the packets of the copied range read, each of
        // which the output must hold (a copy from the source's start holds
        // every packet before it too).
        long rangePackets = 0;
        // Of a picture copy: the source's pictures shown from its first key
        // picture to the range's end, each of which the output must hold.
        long rangePictures = 0;
        // Copied packets decoded before the end of the range but shown
        // after it: they go into the output only when a later packet shown
        // within the range (decoded from them) comes.
        std::vector<enginecommon::PacketPtr> pastEnd;
        // The latest presentation time copied, in the stream's time base.
        int64_t lastPts = AV_NOPTS_VALUE;
        // Of a picture copy: each picture copied, where it is shown in job
        // time and for how long (0: not told).
        std::vector<std::pair<double, double>> copiedPictures;
    };

    // One chosen source stream and what becomes of it, in output order.
    struct Chosen {
        int input = -1;
        AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
        StreamMode mode = StreamMode::Off;
        const VideoSettings* video = nullptr;
        const AudioSettings* audio = nullptr;
        const SubtitleSettings* subtitle = nullptr;
        std::vector<int> joined;  // further sound streams made one track with input
        bool every = false;       // taken as one of every stream of its kind
    };

    void chooseStreams();
    void chooseBurnedSubtitles();
    std::vector<int> chosenInputs(bool withSubtitles) const;
    const Chosen* firstVideo() const;
    void fixTiming();
    void primeAnchor();
    void buildStages();
    void readerStage();
    bool dispatch(enginecommon::PacketPtr packet);
    void forward(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                 double orderTime);
    // A copied packet of a range that ends (TaskRunStages.cpp).
    void copyToEnd(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                   double orderTime);
    void forwardCopy(Route& route, enginecommon::PacketPtr packet, AVRational timeBase,
                     double orderTime);
    void noteSound(Route& route, const AVPacket& packet, AVRational timeBase, double orderTime);
    bool pastEverything() const;
    // Whether the input stream turned out to be a single picture.
    bool isStillPicture(int input) const;
    void writerStage();
    void stageEnded();
    // The pictures the output must hold (expected's picture fields).
    void expectPictures(VerifyExpectation& expected) const;
    // Where the range begins in a copy that begins at a key frame before
    // it (expected's rangeLead).
    void expectCopiedStart(VerifyExpectation& expected) const;
    // How late the output's streams may begin (expected's lead fields);
    // firstStart: the earliest first timestamp of the chosen streams.
    void expectLeads(VerifyExpectation& expected, double firstStart) const;
    // Throws when damage left too many pictures out (LostPictures.h): gaps
    // in them, or pictures that stop short of expectedEnd, the range's end
    // in source time (0: unknown), or their stream's declared end.
    void judgeLostPictures(double expectedEnd) const;
    // Throws when a hole in the pictures a copy carries is damage, as a
    // re-encode would find decoding across it (HoleProbe.h): the copy would
    // carry the hole, and the damaged pictures about it as they are.
    void judgeCopiedHoles() const;
    // Seconds of the longest frame of the chosen streams, as a declared end
    // may be missed by (endAllowance).
    double longestFrame() const;
    // Throws when a sound stream stops short of the end it declares within
    // the range (LostPictures.h).
    void judgeSoundEnds() const;
    double soundFrame(int input) const;
    // The packets copies must hold (expected's streamPackets): of sound,
    // every packet of the range; of pictures, every one shown from the
    // copy's first key picture to the range's end.
    void expectPackets(VerifyExpectation& expected) const;
    // Whether the range begins at the source's start: a copy then holds
    // every packet of the source, those before its first timestamp too
    // (hidden by an edit list, or an encoder's delay).
    bool fromSourceStart() const { return askedStart_ <= 0; }
    // Where the data of the source streams read must reach, and on what
    // grounds: the latest end any of them declares of its own, or the
    // file's length where every stream of the file is read.
    DeclaredLength owedEnd(const std::vector<int>& read) const;
    // Where the pictures of a chosen picture stream lie in the source, as
    // copied or decoded (none given for any other stream).
    PictureSpan pictureSpan(const Chosen& c) const;

    const ConvertJob& job_;
    TaskProgress& progress_;
    TaskContext task_;
    std::unique_ptr<Reader> reader_;
    const AVOutputFormat* format_ = nullptr;
    std::vector<Chosen> chosen_;
    std::vector<Route> routes_;            // by input stream index
    std::vector<double> streamDurations_;  // by output stream index
    std::vector<double> streamLeads_;      // by output stream index
    std::vector<std::unique_ptr<EncodeChain>> chains_;
    std::unique_ptr<OutputTarget> target_;
    std::deque<enginecommon::PacketPtr> primed_;
    int burnInput_ = -1;        // the subtitle stream drawn into the video, -1 none
    DeclaredLength owed_;       // where the data read must reach (owedEnd)
    // Where the range begins in job time, as asked (the copied video's first
    // key frame moves the output's time zero before it), and whether the
    // source has a key frame at or before it to begin a copy with.
    double askedStart_ = 0;
    bool keyBeforeStart_ = true;
    double expectedEnd_ = 0;    // end of the range in source time; 0 unknown
    double reach_ = 0;          // how far the source's data went
    // How far before the range's start the copied packets begin, in seconds.
    double copiedBefore_ = 0;
    // Damage the reader met in copied streams: packets it flagged as
    // damaged, and data it could not read before a copied packet.
    long copiedDamage_ = 0;
    double copiedDamageAt_ = 0;  // where the first lies, in job time
    int readErrorsSeen_ = 0;     // the reader's read errors counted so far
    // The first sound stream chosen (-1: none) and the gaps of its packets
    // in the range, however it is converted.
    int soundInput_ = -1;
    std::unique_ptr<StreamGaps> soundPackets_;
    bool sourceEnded_ = false;  // read to the end of the data, not the range

    std::thread readerThread_, writerThread_;
    std::mutex stagesMutex_;
    std::condition_variable stagesCv_;
    int runningStages_ = 0;
};

}  // namespace kovrane
