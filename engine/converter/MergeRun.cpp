/*
 * Plans, launches and concludes a job that renders several source ranges back to back into one
 * output. Setup checks the job, opens the sources to fix where every stretch lies, then creates
 * the encoders, the common sound format and the output target. A picture thread and a sound thread
 * feed their encoders while a writer thread fills the target, and the job ends by checking the
 * result before files get their final names. The steps must run in the order setup, startStages,
 * waitStages, conclude: the threads read the stretch table without a lock, and the sound breaks
 * they record are read only after they are joined.
 */
#include "MergeRun.h"

#include <cmath>

#include "EngineLog.h"
#include "MuxStage.h"
#include "OutputFiles.h"
#include "OutputVerifier.h"
#include "SizeSplitter.h"
#include "SoundFrames.h"
#include "SoundMixer.h"
#include "StreamTime.h"

namespace kovrane {

namespace {

constexpr std::size_t kMuxQueue = 256;

// Messages count items from one, so index 0 reads as item 1.
std::string itemName(std::size_t index, const std::string& path) {
    return "item " + std::to_string(index + 1) + " (\"" + path + "\")";
}

}  // namespace

// The job and the progress are held by reference, so both must outlive this object.
MergeRun::MergeRun(const ConvertJob& job, TaskProgress& progress)
    : job_(job), progress_(progress), task_(kMuxQueue) {}

MergeRun::~MergeRun() {
    // The stop comes before the joins, which would otherwise wait for the stages to work through
    // the rest of the job. After waitStages no thread is joinable and the loop does nothing.
    task_.stopAll();
    for (std::thread* t : {&videoThread_, &audioThread_, &writerThread_}) {
        if (t->joinable()) {
            t->join();
        }
    }
    // The picture and sound threads push into the encoders' queues, so the encoders may go only
    // once those threads are joined.
    videoEncoder_.reset();
    audioEncoder_.reset();
    av_channel_layout_uninit(&layout_);
}

void MergeRun::setup() {
    if (job_.outputPath.empty()) {
        throw StageError(FailureKind::BadJob, "The task has no output path");
    }
    refuseOverlongName(job_.outputPath);
    refuseFolderName(job_.outputPath, job_.maxBytesPerFile > 0);
    if (job_.videoMode == StreamMode::Copy || job_.audioMode == StreamMode::Copy) {
        throw StageError(FailureKind::BadJob,
                         "Stretches of several sources cannot be copied "
                         "into one file without re-encoding");
    }
    // Copy is ruled out above, so a mode other than Encode simply leaves that kind out of the
    // output.
    video_ = job_.videoMode == StreamMode::Encode;
    audio_ = job_.audioMode == StreamMode::Encode;
    if (!video_ && !audio_) {
        throw StageError(FailureKind::BadJob, "The task asks for neither picture nor sound");
    }
    format_ = Writer::findFormat(job_.containerFormat, job_.outputPath);
    // The stretches come first because buildStages takes languages, the frame rate and the sound
    // format from them.
    openStretches();
    buildStages();
}

// Every segment yields exactly one stretch or throws, so stretches_ and job_.segments share their
// indexes; the other methods rely on that.
void MergeRun::openStretches() {
    for (std::size_t i = 0; i < job_.segments.size(); ++i) {
        const Segment& seg = job_.segments[i];
        Stretch s;
        s.reader = Reader::open(seg.inputPath, seg.inputClips, &task_.control, seg.inputTitle);
        std::vector<int> described;
        if (video_) {
            s.video = s.reader->resolve(seg.videoStream, AVMEDIA_TYPE_VIDEO);
            if (s.video < 0) {
                throw StageError(FailureKind::NoStream,
                                 "The " + itemName(i, seg.inputPath) + " has no picture");
            }
            described.push_back(s.video);
            // This reader serves the pictures alone.
            s.reader->keepOnly({s.video});
            s.reader->deriveFrameRate(s.video);
            s.watermarks = makeWatermarkStep(seg.watermarks);
        }
        if (audio_ && seg.audioPath.empty()) {
            // Finding no sound here is no error, unlike a missing picture: audioStretch then fills
            // the whole stretch with silence. The streams are only looked up for planning, as
            // audioPass opens a reader of its own.
            s.audio = s.reader->resolveJoined(seg.audioStream, seg.audioJoined, AVMEDIA_TYPE_AUDIO);
            described.insert(described.end(), s.audio.begin(), s.audio.end());
        }
        if (described.empty()) {
            // Only the replacement sound: the source still sets the length.
            for (unsigned k = 0; k < s.reader->context()->nb_streams; ++k) {
                described.push_back(static_cast<int>(k));
            }
        }
        const StreamLengths& lengths = s.reader->lengths();
        // The longest of the streams in use counts, with the file's estimate as fallback; zero or
        // less means the length is unknown.
        const double declared =
            lengths.longest(described) > 0 ? lengths.longest(described) : lengths.estimate();
        const double start = std::max(0.0, seg.startTime);
        if (declared > 0 && start >= declared) {
            throw StageError(FailureKind::BadJob, "The " + itemName(i, seg.inputPath) +
                                                      " starts at " + secondsText(start) +
                                                      " s, after the end of its source (" +
                                                      secondsText(declared) + " s)");
        }
        const double available = declared > 0 ? declared - start : 0;
        // With a source of 60 s and a start at 50 s, 10 s are available: asking for 30 s or for no
        // length gives 10 s. If the source's length is unknown, the asked 30 s stand, and asking
        // for none leaves 0, which is refused below.
        s.length = seg.length > 0 ? (available > 0 ? std::min(seg.length, available) : seg.length)
                                  : available;
        if (s.length <= 0) {
            throw StageError(FailureKind::BadJob,
                             "The length of the " + itemName(i, seg.inputPath) + " is unknown");
        }
        // Taken before the length is added: lengths of 10 and 5 s start at 0 and 10 s, and the
        // total becomes 15 s.
        s.outStart = total_;
        total_ += s.length;
        stretches_.push_back(std::move(s));
    }
    if (stretches_.empty()) {
        throw StageError(FailureKind::BadJob, "The task has no item to convert");
    }
    // Neighbours with the same group number share one time line; a negative number stands alone,
    // and a number that returns after another one begins a new group. Lengths of 4 and 6 s in one
    // group give offsets 0 and 4 s and a group length of 10 s for both, which needs a second pass
    // because the sum is known only at the end of the first.
    for (std::size_t i = 0; i < stretches_.size();) {
        const int group = job_.segments[i].group;
        std::size_t end = i + 1;
        while (group >= 0 && end < stretches_.size() && job_.segments[end].group == group) {
            ++end;
        }
        double length = 0;
        for (std::size_t k = i; k < end; ++k) {
            stretches_[k].groupOffset = length;
            length += stretches_[k].length;
        }
        for (std::size_t k = i; k < end; ++k) {
            stretches_[k].groupLength = length;
        }
        i = end;
    }
    task_.timing.expectedDuration = total_;
    progress_.duration = total_;
    // Sized before any thread starts, so the audio thread only writes into existing slots.
    stretchBreaks_.assign(stretches_.size(), SoundBreaks());
}

const AVStream* MergeRun::languageSource(bool video) const {
    const AVStream* first = nullptr;
    std::string language;
    // Stretches without a stream of this kind have no say, which includes those with replaced
    // sound. A missing tag counts as an empty language, so "eng" next to an untagged stream gives
    // null. For joined tracks only the first is asked.
    for (const Stretch& s : stretches_) {
        const int index = video ? s.video : (s.audio.empty() ? -1 : s.audio.front());
        if (index < 0) {
            continue;
        }
        const AVStream* st = s.reader->stream(index);
        const AVDictionaryEntry* tag = av_dict_get(st->metadata, "language", nullptr, 0);
        const std::string text = tag != nullptr ? tag->value : "";
        if (first == nullptr) {
            first = st;
            language = text;
        } else if (text != language) {
            return nullptr;
        }
    }
    return first;
}

void MergeRun::buildStages() {
    const bool globalHeader = Writer::wantsGlobalHeader(format_);
    std::vector<AVMediaType> types;
    if (video_) {
        EncodeStageSetup setup;
        setup.type = AVMEDIA_TYPE_VIDEO;
        // Pictures are added ahead of sound, because conclude names stream 0 as the picture
        // stream.
        setup.outputIndex = task_.outputs.add(AVMEDIA_TYPE_VIDEO, languageSource(true));
        setup.video = &job_.video;
        setup.threads = job_.threadBudget;
        setup.globalHeader = globalHeader;
        if (job_.maxBytesPerFile > 0) {
            // Key pictures are asked for at a quarter of the file limit, so 400 MB gives one about
            // every 100 MB; a file that is to play on its own has to begin with one.
            setup.keyEveryBytes = job_.maxBytesPerFile / 4;
        }
        setup.label = "video";
        videoEncoder_ = std::make_unique<EncodeStage>(task_, setup);
        types.push_back(AVMEDIA_TYPE_VIDEO);

        width_ = job_.video.width;
        height_ = job_.video.height;
        // A size with one side missing counts as unset: videoStretch then takes both sides from
        // the first filtered picture, and later stretches are padded to fit it.
        sizeFromSource_ = width_ <= 0 || height_ <= 0;
        if (job_.video.frameRateNum > 0 && job_.video.frameRateDen > 0) {
            frameRate_ = AVRational{job_.video.frameRateNum, job_.video.frameRateDen};
        } else {
            // Every stretch takes the first one's rate, so the output has one.
            const Stretch& first = stretches_.front();
            AVFormatContext* ctx = first.reader->context();
            // The guess may come back as 0/1 when the source tells nothing; firstFrame then
            // answers 0 and conclude leaves out the rate check.
            frameRate_ = av_guess_frame_rate(ctx, ctx->streams[first.video], nullptr);
        }
    }
    if (audio_) {
        EncodeStageSetup setup;
        setup.type = AVMEDIA_TYPE_AUDIO;
        setup.outputIndex = task_.outputs.add(AVMEDIA_TYPE_AUDIO, languageSource(false));
        setup.audio = &job_.audio;
        setup.threads = 1;
        setup.globalHeader = globalHeader;
        setup.label = "audio";
        audioEncoder_ = std::make_unique<EncodeStage>(task_, setup);
        types.push_back(AVMEDIA_TYPE_AUDIO);
        // Runs after the encoder is made, since it asks the encoder which formats it takes.
        chooseAudioFormat();
    }
    if (job_.maxBytesPerFile > 0) {
        target_ = std::make_unique<SizeSplitter>(job_.outputPath, format_, job_.maxBytesPerFile,
                                                 types, 0);
    } else {
        target_ = std::make_unique<SingleOutput>(job_.outputPath, format_);
    }
}

// One sound format for every stretch: the settings', else the first sound's
// (a replacement file's or a source's own), moved to what the encoder takes.
void MergeRun::chooseAudioFormat() {
    // A rate of 0 also means that no sound has been found yet, and it keeps the loop below going
    // past silent stretches.
    int rate = 0;
    AVChannelLayout layout{};
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    for (std::size_t i = 0; i < stretches_.size() && rate == 0; ++i) {
        const Segment& seg = job_.segments[i];
        const AVCodecParameters* par = nullptr;
        const Stretch& s = stretches_[i];
        std::unique_ptr<Reader> replacement;
        if (!seg.audioPath.empty()) {
            // Opened only to learn the format. par points into this reader, so its values must be
            // copied before the iteration ends and closes it.
            replacement = std::make_unique<Reader>(seg.audioPath, &task_.control);
            const int index = replacement->resolve(StreamChoice::best(), AVMEDIA_TYPE_AUDIO);
            // Only files met before a rate is found are checked here; a later one without sound
            // fails in audioPass.
            if (index < 0) {
                throw StageError(FailureKind::NoStream,
                                 "The sound file \"" + seg.audioPath + "\" of the " +
                                     itemName(i, seg.inputPath) + " holds no sound");
            }
            par = replacement->stream(index)->codecpar;
        } else if (s.audio.size() > 1) {
            std::vector<const AVCodecParameters*> tracks;
            for (int stream : s.audio) {
                tracks.push_back(s.reader->stream(stream)->codecpar);
            }
            // Several tracks reach the filters as one mixed sound, so the planned mix sets the
            // format rather than a single track.
            const SoundMix mix = planSoundMix(tracks);
            rate = mix.sampleRate;
            layout = mix.layout;
            format = AV_SAMPLE_FMT_FLTP;
        } else if (!s.audio.empty()) {
            par = s.reader->stream(s.audio.front())->codecpar;
        }
        if (par && par->sample_rate > 0) {
            rate = par->sample_rate;
            av_channel_layout_copy(&layout, &par->ch_layout);
            format = static_cast<AVSampleFormat>(par->format);
        }
    }
    // No stretch has a usable sound, yet the output still needs a format for its silence.
    if (rate == 0) {
        rate = kDefaultSampleRate;
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&layout, &stereo);
        format = AV_SAMPLE_FMT_FLTP;
    }
    if (layout.order != AV_CHANNEL_ORDER_NATIVE) {
        // Unordered or custom layouts are replaced by the default one for their channel count, so
        // six channels become 5.1. The count is read first because uninit clears the structure.
        const int channels = layout.nb_channels > 0 ? layout.nb_channels : 2;
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, channels);
    }
    AudioFilterSpec spec;
    spec.sampleRate = job_.audio.sampleRate;
    if (job_.audio.channels > 0) {
        av_channel_layout_default(&spec.layout, job_.audio.channels);
    }
    const Encoder& encoder = audioEncoder_->encoder();
    spec.sampleFormats = encoder.sampleFormats();
    spec.sampleRates = encoder.sampleRates();
    spec.layouts = encoder.channelLayouts();
    const AudioTarget target = audioTarget(spec, rate, layout, format);
    sampleRate_ = target.sampleRate;
    av_channel_layout_copy(&layout_, &target.layout);
    sampleFormat_ = target.format;
    // The filters and emitSilence need a definite format; a frame buffer cannot be allocated
    // without one.
    if (sampleFormat_ == AV_SAMPLE_FMT_NONE) {
        sampleFormat_ = AV_SAMPLE_FMT_FLTP;
    }
    av_channel_layout_uninit(&layout);
}

void MergeRun::startStages() {
    if (videoEncoder_) {
        videoEncoder_->start();
        videoThread_ = std::thread([this] {
            task_.runStage("video", [this] { videoStage(); });
            // Marks the end of the queue; without it the encoder would go on waiting for pictures
            // after the last stretch.
            videoEncoder_->input().producerDone();
        });
    }
    if (audioEncoder_) {
        audioEncoder_->start();
        audioThread_ = std::thread([this] {
            task_.runStage("audio", [this] { audioStage(); });
            audioEncoder_->input().producerDone();
        });
    }
    writerThread_ = std::thread([this] {
        task_.runStage("writer", [this] { writerStage(); });
        {
            // The flag changes under the mutex, so waitStages cannot test it, miss the
            // notification and then sleep on.
            std::lock_guard<std::mutex> lock(stagesMutex_);
            writerDone_ = true;
        }
        stagesCv_.notify_all();
    });
}

void MergeRun::writerStage() {
    // Pictures and sound are read and encoded on threads of their own.
    MuxStage mux(task_, *target_, progress_, job_.inputPath, true);
    mux.run();
}

void MergeRun::waitStages() {
    // Waiting on the writer's flag instead of joining at once lets the progress times be updated
    // meanwhile. The writer is the last link of the chain, so the joins that follow should be
    // short.
    waitUpdatingTimes(
        stagesMutex_, stagesCv_, [this] { return writerDone_; }, task_.control, progress_);
    for (std::thread* t : {&videoThread_, &audioThread_, &writerThread_}) {
        if (t->joinable()) {
            t->join();
        }
    }
    // The encoders are joined after the threads that feed them.
    for (EncodeStage* stage : {videoEncoder_.get(), audioEncoder_.get()}) {
        if (stage) {
            stage->join();
        }
    }
    updateTimes(task_.control, progress_);
}

void MergeRun::conclude() {
    // Comes before the commit, so broken sound fails the job while the output has no final name
    // yet.
    checkSoundContinuous();
    VerifyExpectation expected;
    for (int i = 0; i < task_.outputs.size(); ++i) {
        expected.streams.push_back(av_get_media_type_string(task_.outputs.type(i)));
        // Both kinds owe the full total, since sound is padded or cut to each stretch and the last
        // picture is held to its end.
        expected.streamDurations.push_back(total_);
    }
    expected.duration = total_;
    expected.tolerance = durationTolerance(total_);
    if (video_ && frameRate_.num > 0 && frameRate_.den > 0) {
        // The stretches' pictures are made at one rate.
        expected.pictureStream = 0;
        expected.pictureRate = av_q2d(frameRate_);
    }
    target_->verifyAndCommit(expected, job_.replaceable);
    for (const std::string& path : target_->finalPaths()) {
        logLine(kLogInfo, "Rendered " + std::to_string(stretches_.size()) + " items of \"" +
                              job_.inputPath + "\" to \"" + path + "\"");
    }
}

long MergeRun::damage() const {
    // Atomic because the picture and sound threads both add to it. The encoders count their holes
    // themselves, and one that was not created adds nothing.
    long total = damage_.load();
    for (const auto& stage : {videoEncoder_.get(), audioEncoder_.get()}) {
        total += stage ? stage->holes() : 0;
    }
    return total;
}

std::vector<std::string> MergeRun::outputFiles() const {
    // Until buildStages has made the target there are no files to name; outputPath falls back to
    // the job's path in that case.
    return target_ ? target_->finalPaths() : std::vector<std::string>{};
}

std::string MergeRun::outputPath() const {
    return target_ ? target_->writtenPath() : job_.outputPath;
}

// A source whose data stopped before the end it declares, inside the
// stretch, was cut short: its stretch would come out short.
// The stream owes the length it declares of its own, or the file's when it
// is the file's only stream; to within what its grounds allow
// (endAllowance) of the stretch from `from`.
void MergeRun::checkComplete(const Reader& reader, int stream, double reach, double from,
                             double until) const {
    const StreamLengths& lengths = reader.lengths();
    DeclaredLength owed = lengths.stream(stream);
    if (!owed.declared() && reader.context()->nb_streams == 1) {
        owed = lengths.file();
    }
    // Without a declared length there is nothing to measure the source against.
    if (!owed.declared()) {
        return;
    }
    DeclaredLength due = owed;
    // A source owes data only up to the stretch's end. If it declares 60 s and the stretch ends at
    // 40 s, 40 s are due; with an allowance of 0.5 s a reach of 39.6 s passes and 39.4 s throws.
    // owed stays unchanged because the message gives the full declared end.
    due.end = std::min(owed.end, until);
    if (reach < due.end - endAllowance(due, frameSeconds(reader.stream(stream)), from)) {
        throw sourceTruncated(reader.path(), reach, owed.end, groundsText(owed.grounds));
    }
}

void MergeRun::checkSoundContinuous() const {
    for (std::size_t i = 0; i < stretchBreaks_.size(); ++i) {
        const SoundBreaks& breaks = stretchBreaks_[i];
        // emitAudio counts a break when sound already begun lands more than a few samples, but
        // less than a hole, from where it should go on. Larger gaps are not counted, as they are
        // filled with silence.
        if (breaks.count > 0) {
            throw StageError(FailureKind::VerifyFailed,
                             "The sound of the output is not continuous: in the " +
                                 itemName(i, job_.segments[i].inputPath) + " it jumps " +
                                 std::to_string(breaks.count) + " times, the first at " +
                                 clockTenthsText(breaks.firstAt) + " of the output");
        }
    }
}

}  // namespace kovrane
