// A task whose output is several stretches of sources one after another (the
// items of an edit timeline, each with its own range and edits, or a single
// item whose sound comes from another file):
//
//   video thread: per stretch read → decode → its edits, scaled into the
//                 output frame ─────────────────▶ encode thread ─┐
//   audio thread: per stretch read (or the replacement file, looped) →
//                 decode → its edits, cut or padded to its length ─▶ encode thread ─┤
//                                                                        writer thread
//
// Stretches follow each other without gap: each lasts exactly its length in
// both streams (sound cut or padded with silence, pictures past the end
// dropped). The output's picture size is the settings', else the first
// stretch's; later stretches are fitted into it. The sound format is the
// settings', else the first sound's. A stretch whose sound is several tracks
// of its source has them joined into one (SoundMixer.h).
//
// The same promises as a TaskRun: every source must be complete over its
// stretch (a source cut short fails as SourceTruncated), the output is read
// back with the expected streams and length before it gets its final name.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConvertJob.h"
#include "EncodeStage.h"
#include "FilterGraph.h"
#include "OutputTarget.h"
#include "Reader.h"
#include "TaskRunner.h"

namespace kovrane {

class MergeRun : public TaskRunner {
public:
    MergeRun(const ConvertJob& job, TaskProgress& progress);
    ~MergeRun() override;
    MergeRun(const MergeRun&) = delete;
    MergeRun& operator=(const MergeRun&) = delete;

    void setup() override;
    void startStages() override;
    void waitStages() override;
    void conclude() override;

    TaskContext& context() override { return task_; }
    long damage() const override;
    std::vector<std::string> outputFiles() const override;
    std::string outputPath() const override;

private:
    // What setup learnt of each stretch.
    struct Stretch {
        double length = 0;    // seconds in the output
        double outStart = 0;  // where it begins in the output
        // Within its group (Segment::group): where it begins, and the
        // group's whole length.
        double groupOffset = 0;
        double groupLength = 0;
        int video = -1;  // source stream index, -1 none
        // Its sound streams (several made one track); none: no sound of its
        // own (or replaced).
        std::vector<int> audio;
        std::unique_ptr<Reader> reader;  // opened by setup, read by the video thread
        // Its watermarks, every file opened by setup; null: none.
        std::shared_ptr<WatermarkStep> watermarks;
    };

    void openStretches();
    void chooseAudioFormat();
    void buildStages();
    // The stream whose language the output stream of that kind takes: the
    // first stretch's, when every stretch's stream has that language; null
    // when they differ.
    const AVStream* languageSource(bool video) const;
    void videoStage();
    void videoStretch(std::size_t index);
    // How far the stretch's time line is moved for the frame grid, and
    // where its first frame lies from its start (MergeRunStages.cpp).
    double frameShift(std::size_t index) const;
    double firstFrame(std::size_t index) const;
    void audioStage();
    void audioStretch(std::size_t index);
    double audioPass(const std::string& path, int discTitle, const enginebluray::ClipList& clips,
                     const StreamChoice& choice, const std::vector<StreamChoice>& joined,
                     double start, double itemOffset, int64_t target, bool* ended,
                     FilterGraph& graph, std::size_t index, double length);
    void emitAudio(enginecommon::FramePtr frame, std::size_t index, int64_t target);
    void emitSilence(std::size_t index, int64_t samples);
    void checkComplete(const Reader& reader, int stream, double reach, double from,
                       double until) const;
    // Throws StageError(VerifyFailed) naming the first stretch whose sound
    // is not continuous.
    void checkSoundContinuous() const;
    void writerStage();

    const ConvertJob& job_;
    TaskProgress& progress_;
    TaskContext task_;
    const AVOutputFormat* format_ = nullptr;
    bool video_ = false;
    bool audio_ = false;
    std::vector<Stretch> stretches_;
    double total_ = 0;

    // The output picture, fixed by the settings or by the first stretch.
    std::mutex shapeMutex_;
    int width_ = 0;
    int height_ = 0;
    AVRational pixelAspect_{1, 1};  // of the first stretch's pictures, when it sets the size
    bool sizeFromSource_ = false;
    AVPixelFormat pixelFormat_ = AV_PIX_FMT_NONE;
    AVRational frameRate_{0, 1};

    // The output sound.
    int sampleRate_ = 0;
    AVChannelLayout layout_{};
    AVSampleFormat sampleFormat_ = AV_SAMPLE_FMT_NONE;
    int64_t samplesOut_ = 0;  // audio thread: samples of the current stretch so far
    bool soundBegun_ = false;  // and whether any of them came from its sound
    // Places where a stretch's sound, once begun, went on by less than a
    // hole away from where it stood (audio thread; read when it is done):
    // such a sound is not continuous.
    struct SoundBreaks {
        long count = 0;
        double firstAt = 0;  // seconds of the output
    };
    std::vector<SoundBreaks> stretchBreaks_;

    std::unique_ptr<EncodeStage> videoEncoder_;
    std::unique_ptr<EncodeStage> audioEncoder_;
    std::unique_ptr<OutputTarget> target_;
    std::atomic<long> damage_{0};

    std::thread videoThread_, audioThread_, writerThread_;
    std::mutex stagesMutex_;
    std::condition_variable stagesCv_;
    bool writerDone_ = false;
};

}  // namespace kovrane
