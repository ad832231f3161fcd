#include "TaskRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

#include "EngineLog.h"
#include "HoleProbe.h"
#include "OutputFiles.h"
#include "OutputVerifier.h"
#include "PictureShape.h"
#include "SizeSplitter.h"
#include "SoundFrames.h"
#include "StageThread.h"
#include "StreamTime.h"
#include "SubtitleRoute.h"

namespace kovrane {

namespace {

constexpr std::size_t kMuxQueue = 256;
// How far to read after a seek looking for the copied video's first key
// frame before giving up on the range start.
constexpr int kMaxPrimePackets = 20000;
// Subtitles drawn into the pictures are read from this long before the
// range, so that one shown across its start is drawn from the first picture.
constexpr double kSubtitleLeadSeconds = 10.0;
// Holes in a copy's pictures decoded across at most, the longest first: a
// source with more has lost far more than its holes tell.
constexpr std::size_t kProbedHoles = 4;

// How a picture is brought upright, in words: "mirrored and turned 90°
// clockwise".
std::string turnText(const enginecommon::PictureTurn& turn) {
    const std::string turned = "turned " + std::to_string(turn.degrees) + "\u00b0 clockwise";
    if (!turn.mirror) {
        return turned;
    }
    return turn.degrees == 0 ? "mirrored" : "mirrored and " + turned;
}

}  // namespace

TaskRun::TaskRun(const ConvertJob& job, TaskProgress& progress)
    : job_(job), progress_(progress), task_(kMuxQueue) {}

TaskRun::~TaskRun() {
    task_.stopAll();
    for (std::thread* t : {&readerThread_, &writerThread_}) {
        if (t->joinable()) {
            t->join();
        }
    }
    chains_.clear();
}

void TaskRun::setup() {
    if (job_.outputPath.empty()) {
        throw StageError(FailureKind::BadJob, "The task has no output path");
    }
    refuseOverlongName(job_.outputPath);
    refuseFolderName(job_.outputPath, job_.maxBytesPerFile > 0);
    if (replacesSource(job_.inputPath, job_.outputPath)) {
        throw StageError(FailureKind::BadJob,
                         "The output \"" + job_.outputPath + "\" would replace its own source");
    }
    reader_ = Reader::open(job_.inputPath, job_.inputClips, &task_.control, job_.inputTitle);
    format_ = Writer::findFormat(job_.containerFormat, job_.outputPath);
    chooseStreams();
    fixTiming();
    buildStages();
}

void TaskRun::chooseStreams() {
    static const std::vector<StreamChoice> kNoneJoined;
    const auto isChosen = [this](int index) {
        for (const Chosen& c : chosen_) {
            if (c.input == index ||
                std::find(c.joined.begin(), c.joined.end(), index) != c.joined.end()) {
                return true;
            }
        }
        return false;
    };
    const auto pick = [&](AVMediaType type, StreamMode mode, const StreamChoice& choice,
                          const std::vector<StreamChoice>& joined, bool required,
                          const VideoSettings* video, const AudioSettings* audio,
                          const SubtitleSettings* subtitle) {
        if (mode == StreamMode::Off) {
            return;
        }
        const std::vector<int> inputs = reader_->resolveJoined(choice, joined, type);
        if (inputs.empty()) {
            if (required) {
                throw StageError(FailureKind::NoStream,
                                 "The source \"" + job_.inputPath + "\" has no " +
                                     av_get_media_type_string(type) + " stream");
            }
            return;
        }
        for (int index : inputs) {
            if (isChosen(index)) {
                throw StageError(
                    FailureKind::BadJob,
                    "The source stream #" + std::to_string(index) + " is chosen for two outputs");
            }
        }
        if (inputs.size() > 1 && mode == StreamMode::Copy) {
            throw StageError(FailureKind::BadJob,
                             "Several sound tracks of \"" + job_.inputPath +
                                 "\" cannot be copied into one track: joining them needs "
                                 "re-encoding");
        }
        Chosen chosen;
        chosen.input = inputs.front();
        chosen.type = type;
        chosen.mode = mode;
        chosen.video = video;
        chosen.audio = audio;
        chosen.subtitle = subtitle;
        chosen.joined.assign(inputs.begin() + 1, inputs.end());
        chosen_.push_back(std::move(chosen));
    };
    const auto pickExtras = [&](TrackKind kind, AVMediaType type) {
        for (const ExtraTrack& t : job_.extraTracks) {
            if (t.kind == kind) {
                // A further track the job names explicitly must exist.
                pick(type, t.mode, t.stream, kNoneJoined, t.stream.by != StreamChoice::By::Best,
                     &t.video, &t.audio, &t.subtitle);
            }
        }
    };
    // The streams of a kind nothing above chose, for a copy that carries
    // them all.
    const auto pickEvery = [&](bool wanted, AVMediaType type, StreamMode mode,
                               const SubtitleSettings* subtitle) {
        for (int index = 0; wanted && index < static_cast<int>(reader_->context()->nb_streams);
             ++index) {
            const AVStream* st = reader_->stream(index);
            if (st->codecpar->codec_type != type || isChosen(index) ||
                (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                continue;
            }
            Chosen chosen;
            chosen.input = index;
            chosen.type = type;
            chosen.mode = mode;
            chosen.subtitle = subtitle;
            chosen.every = true;
            chosen_.push_back(std::move(chosen));
        }
    };
    pick(AVMEDIA_TYPE_VIDEO, job_.videoMode, job_.videoStream, kNoneJoined, job_.requireVideo,
         &job_.video, nullptr, nullptr);
    pickExtras(TrackKind::Video, AVMEDIA_TYPE_VIDEO);
    pickEvery(job_.everyVideo, AVMEDIA_TYPE_VIDEO, StreamMode::Copy, nullptr);
    pick(AVMEDIA_TYPE_AUDIO, job_.audioMode, job_.audioStream, job_.audioJoined, job_.requireAudio,
         nullptr, &job_.audio, nullptr);
    pickExtras(TrackKind::Audio, AVMEDIA_TYPE_AUDIO);
    pickEvery(job_.everyAudio, AVMEDIA_TYPE_AUDIO, StreamMode::Copy, nullptr);
    pick(AVMEDIA_TYPE_SUBTITLE, job_.subtitleMode, job_.subtitleStream, kNoneJoined, false, nullptr,
         nullptr, &job_.subtitle);
    pickExtras(TrackKind::Subtitle, AVMEDIA_TYPE_SUBTITLE);
    pickEvery(job_.everySubtitle, AVMEDIA_TYPE_SUBTITLE, StreamMode::Encode, &job_.subtitle);
    if (chosenInputs(false).empty()) {
        throw StageError(FailureKind::NoStream,
                         "The source \"" + job_.inputPath + "\" has no stream to convert");
    }
    if (job_.burnSubtitleStream.by != StreamChoice::By::None) {
        chooseBurnedSubtitles();
    }
}

// The subtitle stream drawn into the first re-encoded video, when it is one
// of pictures; text subtitles are left out.
void TaskRun::chooseBurnedSubtitles() {
    const Chosen* video = firstVideo();
    if (video == nullptr || video->mode != StreamMode::Encode) {
        return;
    }
    const int index = reader_->resolve(job_.burnSubtitleStream, AVMEDIA_TYPE_SUBTITLE);
    if (index < 0) {
        return;
    }
    const AVCodecID codec = reader_->stream(index)->codecpar->codec_id;
    if (!enginecommon::BitmapSubtitles::isBitmapCodec(codec)) {
        logLine(kLogWarning, std::string("The subtitles ") + avcodec_get_name(codec) + " of \"" +
                                 job_.inputPath +
                                 "\" are text and are not drawn into the pictures");
        return;
    }
    // Drawn subtitles are not also a stream of the output (a range would
    // often hold none of their packets: a picture shown since before it).
    chosen_.erase(std::remove_if(chosen_.begin(), chosen_.end(),
                                 [index](const Chosen& c) {
                                     return c.type == AVMEDIA_TYPE_SUBTITLE && c.input == index;
                                 }),
                  chosen_.end());
    burnInput_ = index;
}

std::vector<int> TaskRun::chosenInputs(bool withSubtitles) const {
    std::vector<int> inputs;
    for (const Chosen& c : chosen_) {
        if (withSubtitles || c.type != AVMEDIA_TYPE_SUBTITLE) {
            inputs.push_back(c.input);
            inputs.insert(inputs.end(), c.joined.begin(), c.joined.end());
        }
    }
    return inputs;
}

const TaskRun::Chosen* TaskRun::firstVideo() const {
    for (const Chosen& c : chosen_) {
        if (c.type == AVMEDIA_TYPE_VIDEO) {
            return &c;
        }
    }
    return nullptr;
}

// Where the data of the streams read must reach: the latest end any of
// them declares of its own (a subtitle's too: it is read and counted as
// far as it goes), and the file's length where every stream of the file
// is read (a stream left unread may be the one that lasts that long).
DeclaredLength TaskRun::owedEnd(const std::vector<int>& read) const {
    const StreamLengths& lengths = reader_->lengths();
    DeclaredLength owed;
    for (int index : read) {
        if (lengths.stream(index).end > owed.end) {
            owed = lengths.stream(index);
        }
    }
    const AVFormatContext* ctx = reader_->context();
    bool every = true;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const bool carriesData = st->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT &&
                                 !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
        every = every && (!carriesData ||
                          std::find(read.begin(), read.end(), static_cast<int>(i)) != read.end());
    }
    return every && lengths.file().end > owed.end ? lengths.file() : owed;
}

void TaskRun::fixTiming() {
    const StreamLengths& lengths = reader_->lengths();
    std::vector<int> kept = chosenInputs(true);
    if (burnInput_ >= 0) {
        kept.push_back(burnInput_);
    }
    owed_ = owedEnd(kept);
    reader_->keepOnly(kept);
    const Chosen* picture = firstVideo();
    if (picture && picture->mode == StreamMode::Encode) {
        reader_->deriveFrameRate(picture->input);
    }

    TaskTiming& timing = task_.timing;
    timing.inputOffset = reader_->startOffset();
    timing.rangeStart = std::max(0.0, reader_->placeOf(job_.startTime));
    if (job_.length > 0) {
        timing.rangeEnd = reader_->placeOf(std::max(0.0, job_.startTime) + job_.length);
    }
    askedStart_ = timing.rangeStart;
    // A length guessed from the bit rate (raw elementary streams) serves the
    // progress only: nothing is measured against it.
    const double longest = lengths.longest(chosenInputs(false));
    const double sourceEnd = longest > 0 ? longest : lengths.guessed() ? 0 : lengths.estimate();
    if (sourceEnd > 0 && timing.rangeStart >= sourceEnd) {
        throw StageError(FailureKind::BadJob,
                         "The range starts at " + secondsText(timing.rangeStart) +
                             " s, after the end of the source (" + secondsText(sourceEnd) + " s)");
    }
    // Without a declared length a short source cannot be told from a cut
    // one: its length goes unchecked and progress runs against the range.
    expectedEnd_ = owed_.declared() ? std::min(timing.rangeEnd, owed_.end) : 0;
    reader_->seek(burnInput_ >= 0 ? std::max(0.0, timing.rangeStart - kSubtitleLeadSeconds)
                                  : timing.rangeStart);
    keyBeforeStart_ = reader_->keyAtSeek();
    const Chosen* video = firstVideo();
    if (timing.rangeStart > 0 && video && video->mode == StreamMode::Copy) {
        primeAnchor();
    }
    // How long the range lasts, as far as the source tells, whether or not
    // its data owe it: what fades and progress are placed by.
    timing.expectedDuration =
        sourceEnd > 0 ? std::min(timing.rangeEnd, sourceEnd) - timing.rangeStart : 0;
    const double guessedEnd = std::min(timing.rangeEnd, longest > 0 ? longest : lengths.estimate());
    progress_.duration =
        timing.expectedDuration > 0 ? timing.expectedDuration
        : guessedEnd > timing.rangeStart
            ? guessedEnd - timing.rangeStart
            : (std::isfinite(timing.rangeEnd) ? timing.rangeEnd - timing.rangeStart : 0.0);
}

// A copied video can only begin at a key frame: the output's time zero moves
// to the first one after the seek, and every other stream starts there too.
void TaskRun::primeAnchor() {
    const int anchor = firstVideo()->input;
    const AVRational tb = reader_->stream(anchor)->time_base;
    for (int n = 0; n < kMaxPrimePackets; ++n) {
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        if (!reader_->read(packet.get())) {
            return;
        }
        const bool key = packet->stream_index == anchor && (packet->flags & AV_PKT_FLAG_KEY);
        if (key && packet->pts != AV_NOPTS_VALUE) {
            task_.timing.rangeStart =
                std::max(0.0, seconds(packet->pts, tb) - task_.timing.inputOffset);
            primed_.push_back(std::move(packet));
            return;
        }
        primed_.push_back(std::move(packet));
    }
}

void TaskRun::buildStages() {
    routes_.clear();
    routes_.resize(reader_->context()->nb_streams);
    std::vector<AVMediaType> types;
    int anchorOutput = -1;
    const auto addCopy = [&](int input, bool every) {
        const AVStream* st = reader_->stream(input);
        if (!Writer::canHold(format_, st->codecpar->codec_id)) {
            const char* kind = av_get_media_type_string(st->codecpar->codec_type);
            // A copy that carries every stream cannot leave this one out.
            const char* advice = every ? "a copy into a container that holds it, or a profile "
                                         "that converts it"
                                       : "a profile that converts it, or another track";
            throw StageError(FailureKind::BadJob,
                             std::string("The container \"") + format_->name +
                                 "\" cannot hold a copy of the " +
                                 avcodec_get_name(st->codecpar->codec_id) + " " +
                                 (kind != nullptr ? kind : "stream") + " of the source (stream #" +
                                 std::to_string(input) + "): choose " + advice);
        }
        const enginecommon::PictureTurn turn = enginecommon::StreamTurn(st);
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !turn.none() &&
            !Writer::carriesTurn(format_)) {
            throw StageError(FailureKind::BadJob,
                             std::string("The container \"") + format_->name +
                                 "\" cannot keep the turn of the source's pictures (stream #" +
                                 std::to_string(input) + ", " + turnText(turn) +
                                 " as its display matrix asks): a copy would show them as "
                                 "stored. Choose a copy into MP4 or MOV, or a profile that "
                                 "converts them");
        }
        Route& route = routes_[input];
        route.kind = Route::Copy;
        route.outputIndex = task_.outputs.add(st->codecpar->codec_type, st);
        route.anchor = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        if (CopiedSoundFormat::needed(st, format_)) {
            route.soundFormat = std::make_shared<CopiedSoundFormat>(st, format_, job_.inputPath);
        }
        task_.outputs.setCopied(route.outputIndex, st);
        types.push_back(st->codecpar->codec_type);
    };
    const auto addEncode = [&](const Chosen& c) {
        const int input = c.input;
        const AVStream* st = reader_->stream(input);
        EncodeChainSetup setup;
        if (c.video) {
            setup.watermarks = makeWatermarkStep(c.video->watermarks);
        }
        setup.stream = st;
        setup.source = job_.inputPath;
        for (int joined : c.joined) {
            setup.joined.push_back(reader_->stream(joined));
        }
        setup.outputIndex = task_.outputs.add(st->codecpar->codec_type, st);
        setup.video = c.video;
        setup.audio = c.audio;
        setup.threads = job_.threadBudget;
        setup.timedByDecoding = reader_->timedByDecoding(st->index);
        setup.gpuDecoding = job_.gpuDecoding;
        setup.globalHeader = Writer::wantsGlobalHeader(format_);
        const bool burns = burnInput_ >= 0 && &c == firstVideo();
        if (burns) {
            setup.burnSubtitle = reader_->stream(burnInput_);
            setup.burnForcedOnly = job_.burnForcedOnly;
        }
        if (job_.maxBytesPerFile > 0) {
            // A quarter of a part: parts fill well and a misjudged frame
            // size still fits.
            setup.keyEveryBytes = job_.maxBytesPerFile / 4;
        }
        chains_.push_back(std::make_unique<EncodeChain>(task_, setup));
        std::vector<int> inputs{input};
        inputs.insert(inputs.end(), c.joined.begin(), c.joined.end());
        if (burns) {
            inputs.push_back(burnInput_);
        }
        for (int index : inputs) {
            Route& route = routes_[index];
            route.kind = Route::Encode;
            route.outputIndex = setup.outputIndex;
            route.chain = chains_.back().get();
            route.burn = index == burnInput_;
        }
        types.push_back(st->codecpar->codec_type);
    };
    for (const Chosen& c : chosen_) {
        if (c.type == AVMEDIA_TYPE_VIDEO && anchorOutput < 0) {
            anchorOutput = static_cast<int>(types.size());
        }
        std::string subtitleEncoder;
        bool held = false;
        if (c.type == AVMEDIA_TYPE_SUBTITLE && c.mode == StreamMode::Encode) {
            subtitleEncoder = c.subtitle->encoder;
            const AVStream* st = reader_->stream(c.input);
            const enginecommon::SubtitleRoute way =
                enginecommon::SubtitleRouteInto(format_, st->codecpar->codec_id);
            held = c.subtitle->copyWhenHeld && way.kind == enginecommon::SubtitleRoute::Copy;
            if (!held && subtitleEncoder.empty()) {
                if (way.kind != enginecommon::SubtitleRoute::Convert) {
                    throw StageError(FailureKind::BadJob,
                                     std::string("The container \"") + format_->name +
                                         "\" cannot hold the subtitles of stream #" +
                                         std::to_string(c.input) + " (" +
                                         avcodec_get_name(st->codecpar->codec_id) + ")");
                }
                subtitleEncoder = way.encoder;
            }
        }
        if (c.mode == StreamMode::Copy || held) {
            addCopy(c.input, c.every);
        } else if (c.type != AVMEDIA_TYPE_SUBTITLE) {
            addEncode(c);
        } else {
            const AVStream* st = reader_->stream(c.input);
            Route& route = routes_[c.input];
            route.kind = Route::Subtitle;
            route.subtitles = std::make_shared<SubtitleTranscoder>(
                st, subtitleEncoder, Writer::wantsGlobalHeader(format_));
            route.outputIndex = task_.outputs.add(AVMEDIA_TYPE_SUBTITLE, st);
            task_.outputs.setReady(route.outputIndex, route.subtitles->encoder());
            types.push_back(AVMEDIA_TYPE_SUBTITLE);
        }
    }
    if (anchorOutput < 0) {
        anchorOutput = 0;
    }
    // Each sound and picture stream must come out as long as the source
    // declares it within the range (a joined sound as its longest track);
    // one that begins late may be counted from its own first timestamp.
    const TaskTiming& timing = task_.timing;
    for (std::size_t input = 0; input < routes_.size(); ++input) {
        const Route& route = routes_[input];
        if (route.kind == Route::None || route.burn) {
            continue;
        }
        if (streamDurations_.size() <= static_cast<std::size_t>(route.outputIndex)) {
            streamDurations_.resize(route.outputIndex + 1, 0.0);
            streamLeads_.resize(route.outputIndex + 1, 0.0);
        }
        const DeclaredLength& own = reader_->lengths().stream(static_cast<int>(input));
        const double length = std::min(own.end, timing.rangeEnd) - timing.rangeStart;
        if (own.declared() && types[route.outputIndex] != AVMEDIA_TYPE_SUBTITLE &&
            length > streamDurations_[route.outputIndex]) {
            streamDurations_[route.outputIndex] = length;
            streamLeads_[route.outputIndex] = std::max(0.0, own.start - timing.rangeStart);
        }
    }
    for (const Chosen& c : chosen_) {
        if (c.type == AVMEDIA_TYPE_AUDIO && soundInput_ < 0) {
            soundInput_ = c.input;
            soundPackets_ = std::make_unique<StreamGaps>(timing.rangeStart, kSoundHoleSeconds);
        }
    }
    if (job_.maxBytesPerFile > 0) {
        target_ = std::make_unique<SizeSplitter>(job_.outputPath, format_, job_.maxBytesPerFile,
                                                 types, anchorOutput);
    } else {
        target_ = std::make_unique<SingleOutput>(job_.outputPath, format_);
    }
    task_.muxQueue.addProducer();  // the reader, for copied streams
}

void TaskRun::startStages() {
    runningStages_ = 1;
    for (auto& chain : chains_) {
        chain->start();
    }
    readerThread_ = std::thread([this] {
        nameStageThread("reader");
        task_.runStage("reader", [this] { readerStage(); });
        for (auto& chain : chains_) {
            chain->input().producerDone();
        }
        // The streams the reader copies have had their last packet.
        for (const Route& route : routes_) {
            if (route.kind == Route::Copy || route.kind == Route::Subtitle) {
                task_.endStream(route.outputIndex);
            }
        }
        task_.muxQueue.producerDone();
    });
    writerThread_ = std::thread([this] {
        nameStageThread("writer");
        task_.runStage("writer", [this] { writerStage(); });
        stageEnded();
    });
}

void TaskRun::stageEnded() {
    {
        std::lock_guard<std::mutex> lock(stagesMutex_);
        --runningStages_;
    }
    stagesCv_.notify_all();
}

void TaskRun::waitStages() {
    waitUpdatingTimes(
        stagesMutex_, stagesCv_, [this] { return runningStages_ <= 0; }, task_.control, progress_);
    // The writer ends last in a clean run and first when the task stops;
    // either way the others are ending or have ended.
    for (std::thread* t : {&readerThread_, &writerThread_}) {
        if (t->joinable()) {
            t->join();
        }
    }
    for (auto& chain : chains_) {
        chain->join();
    }
    updateTimes(task_.control, progress_);
}

bool TaskRun::isStillPicture(int input) const {
    const AVStream* st = reader_->stream(input);
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return false;
    }
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
        return true;
    }
    // One picture read cleanly to the end of the data, from a container
    // that claims no more: a file cut after its first picture fails to read
    // the next one, or its index lists more.
    return routes_[input].packets == 1 && st->nb_frames <= 1 && sourceEnded_ &&
           reader_->readErrors() == 0 && reader_->corruptPackets() == 0;
}

void TaskRun::conclude() {
    // What was read is the source only where the source stayed as it was.
    reader_->refuseChanged();
    const TaskTiming& timing = task_.timing;
    double expectedEnd = expectedEnd_;
    // Each picture and sound stream that declares its own length must come
    // out as long as what was read of it within the range.
    std::vector<double> streamDurations(streamDurations_.size(), 0.0);
    // Where the data read of the streams converted end (in source time).
    double readEnd = 0;
    // A still picture has no length of its own: the length it declares is
    // how long it is meant to show, not data that could be missing. The
    // data stop where the other streams stop.
    bool stillOnly = true;
    bool still = false;
    double othersEnd = 0;
    double firstStart = std::numeric_limits<double>::infinity();
    for (std::size_t input = 0; input < routes_.size(); ++input) {
        const Route& route = routes_[input];
        if (route.kind == Route::None) {
            continue;
        }
        const auto output = static_cast<std::size_t>(route.outputIndex);
        if (isStillPicture(static_cast<int>(input))) {
            still = true;
        } else if (route.kind != Route::Subtitle) {
            stillOnly = false;
            const DeclaredLength& own = reader_->lengths().stream(static_cast<int>(input));
            othersEnd = std::max(othersEnd, own.end);
            firstStart = std::min(firstStart, own.start);
            if (route.burn || task_.outputs.type(route.outputIndex) == AVMEDIA_TYPE_SUBTITLE) {
                continue;
            }
            readEnd = std::max(readEnd, route.readEnd);
            if (output < streamDurations.size() && streamDurations_[output] > 0) {
                streamDurations[output] =
                    std::max(streamDurations[output],
                             std::min(route.readEnd, timing.rangeEnd) - timing.rangeStart);
            }
        }
    }
    if (stillOnly) {
        expectedEnd = 0;
    } else if (still && othersEnd > 0) {
        expectedEnd = std::min(expectedEnd, othersEnd);
    }
    // A declared end is owed as its grounds allow, however long the source.
    DeclaredLength owed = owed_;
    owed.end = expectedEnd;
    if (sourceEnded_ && expectedEnd > 0 &&
        reach_ < expectedEnd - endAllowance(owed, longestFrame(), timing.rangeStart)) {
        throw sourceTruncated(job_.inputPath, reach_, expectedEnd, groundsText(owed_.grounds));
    }
    // A file whose bytes end before its structure says is cut, whatever
    // streams are converted.
    if (sourceEnded_) {
        reader_->refuseCutShort(reach_);
    }
    judgeSoundEnds();
    // The output holds what was read of the range.
    double expectedDuration =
        expectedEnd > 0 ? std::max(0.0, std::min(readEnd, timing.rangeEnd) - timing.rangeStart) : 0;
    // A copy carries what it copies as it is: damaged data would be in the
    // output, which re-encoding leaves out (failing when too much is lost).
    if (copiedDamage_ > 0) {
        throw sourceDamaged(
            job_.inputPath, copiedDamageAt_,
            "a stream copy would carry its damaged data into the output as it is (" +
                std::to_string(copiedDamage_) +
                " damaged or unreadable packets); re-encoding leaves it out");
    }
    judgeCopiedHoles();
    judgeLostPictures(expectedEnd);
    // Pictures whose length the source does not declare, which may stop
    // before the sound (judgeLostPictures found no loss), last as far as
    // they go.
    for (const Chosen& c : chosen_) {
        const auto index = static_cast<std::size_t>(routes_[c.input].outputIndex);
        const PictureSpan span = pictureSpan(c);
        if (span.given > 0 && index < streamDurations.size() && streamDurations[index] <= 0 &&
            !isStillPicture(c.input)) {
            streamDurations[index] =
                std::max(0.0, std::min(span.end, timing.rangeEnd) - timing.rangeStart);
        }
    }
    // A source that declares no length (raw elementary streams) lasts as
    // far as its data went, or to the end of the range.
    const bool declared = expectedDuration > 0;
    if (expectedDuration <= 0 && !stillOnly) {
        const double end = sourceEnded_ ? std::min(reach_, timing.rangeEnd) : timing.rangeEnd;
        if (std::isfinite(end)) {
            expectedDuration = std::max(0.0, end - timing.rangeStart);
        }
    }
    // The output's length counts its subtitles as far as their cues go, so
    // the length expected of it does too.
    for (const Chosen& c : chosen_) {
        const Route& route = routes_[c.input];
        if (c.type == AVMEDIA_TYPE_SUBTITLE && route.started && expectedDuration > 0) {
            expectedDuration = std::max(
                expectedDuration, std::min(route.lastEnd, timing.rangeEnd) - timing.rangeStart);
        }
    }
    VerifyExpectation expected;
    for (int i = 0; i < task_.outputs.size(); ++i) {
        expected.streams.push_back(av_get_media_type_string(task_.outputs.type(i)));
    }
    expected.duration = expectedDuration;
    expected.streamDurations = streamDurations;
    expected.tolerance =
        declared ? outputTolerance(longestFrame()) : durationTolerance(expectedDuration);
    expected.before = copiedBefore_;
    expectPackets(expected);
    expectLeads(expected, firstStart);
    expectPictures(expected);
    expectCopiedStart(expected);
    target_->verifyAndCommit(expected, job_.replaceable);
    for (const std::string& path : target_->finalPaths()) {
        logLine(kLogInfo, "Converted \"" + job_.inputPath + "\" to \"" + path + "\"");
    }
}

// How late each stream of the output may begin after the range's start, and
// the files with it.
void TaskRun::expectLeads(VerifyExpectation& expected, double firstStart) const {
    const TaskTiming& timing = task_.timing;
    // A stream that begins late in a source read without damage begins late
    // in the output too; in a damaged source its beginning may have been
    // lost to the damage, which only the decoded pictures' gaps tell.
    const bool readCleanly = reader_->corruptPackets() + reader_->readErrors() == 0;
    expected.streamLeads =
        readCleanly ? streamLeads_ : std::vector<double>(streamLeads_.size(), 0.0);
    // A source that begins inside a group of pictures (a recording cut
    // anywhere) holds pictures before its first key frame that no decoder
    // can show and no copy can begin with: its pictures begin at the first
    // one decoded, or the first key frame copied.
    for (const Chosen& c : chosen_) {
        const Route& route = routes_[c.input];
        const auto index = static_cast<std::size_t>(route.outputIndex);
        if (c.type != AVMEDIA_TYPE_VIDEO || index >= expected.streamLeads.size()) {
            continue;
        }
        double first = timing.rangeStart;
        if (route.kind == Route::Encode && !route.chain->gaps().gaps().empty() &&
            route.chain->gaps().gaps().front().leading) {
            first = route.chain->gaps().gaps().front().to;
        } else if (readCleanly && route.kind == Route::Copy && route.anchor && route.started) {
            first = route.firstTime;
        }
        expected.streamLeads[index] =
            std::max(expected.streamLeads[index], first - timing.rangeStart);
    }
    // The files' length may lack what their earliest stream does.
    double earliest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < expected.streamLeads.size() && i < expected.streamDurations.size();
         ++i) {
        if (expected.streamDurations[i] > 0) {
            earliest = std::min(earliest, expected.streamLeads[i]);
        }
    }
    if (std::isfinite(earliest)) {
        expected.lead = std::max(expected.lead, earliest);
    }
    if (readCleanly && std::isfinite(firstStart)) {
        expected.lead = std::max(expected.lead, firstStart - timing.rangeStart);
    }
}

// A copy of a range that begins inside the source begins with the key frame
// at or before the range's start: the output's time zero lies before the
// range by less than its first group of pictures, and never after it where
// the source has such a key frame.
void TaskRun::expectCopiedStart(VerifyExpectation& expected) const {
    const Chosen* video = firstVideo();
    if (video == nullptr || isStillPicture(video->input)) {
        return;
    }
    const Route& route = routes_[video->input];
    if (route.kind != Route::Copy || !route.anchor || !route.started) {
        return;
    }
    // A copy of the whole source whose pictures begin before its first
    // timestamp (an edit list that begins inside a group of pictures, as
    // cutting tools write) is a copy of the range the edit list gives: it
    // begins with the key picture at or before the edit.
    if (askedStart_ <= 0) {
        if (route.firstTime < 0) {
            expected.rangeLead = -route.firstTime;
        }
        return;
    }
    const double lead = askedStart_ - route.firstTime;
    // A range that begins before the source's first key frame can only be
    // copied from that key frame on.
    expected.rangeLead = keyBeforeStart_ ? lead : std::max(0.0, lead);
}

// Pictures damage left out are missing from the output, whatever repeats of
// the picture before them fill their place: judged for each re-encoded
// picture stream against the gaps of the first re-encoded sound, where the
// demuxer or a decoder met damage (a source read cleanly holds its pauses,
// a hole in its sound among them). Pictures, re-encoded or copied, that
// stop short of the end they owe are missing however the source was read:
// the end their stream declares of its own, to within a picture's display
// time (judgeDeclaredPicturesEnd); else the range's, as far as the sound
// goes, where the sound lacks the stretch too (judgePicturesEnd).
void TaskRun::judgeLostPictures(double expectedEnd) const {
    const StreamGaps* sound = nullptr;
    long readDamage = reader_->corruptPackets() + reader_->readErrors();
    for (const auto& chain : chains_) {
        readDamage += chain->decodingDamage();
    }
    const bool damaged = readDamage > 0;
    for (const Chosen& c : chosen_) {
        const Route& route = routes_[c.input];
        if (damaged && c.type == AVMEDIA_TYPE_AUDIO && route.kind == Route::Encode &&
            sound == nullptr) {
            sound = &route.chain->gaps();
        }
    }
    for (const Chosen& c : chosen_) {
        const Route& route = routes_[c.input];
        if (c.type == AVMEDIA_TYPE_VIDEO && route.kind == Route::Encode &&
            !isStillPicture(c.input)) {
            kovrane::judgeLostPictures(job_.inputPath, route.chain->pictures(), route.chain->gaps(),
                                       sound);
        }
    }
    const TaskTiming& timing = task_.timing;
    for (const Chosen& c : chosen_) {
        if (c.type != AVMEDIA_TYPE_VIDEO || isStillPicture(c.input)) {
            continue;
        }
        DeclaredLength own = reader_->lengths().stream(c.input);
        if (own.declared()) {
            own.end = std::min(own.end, timing.rangeEnd);
            judgeDeclaredPicturesEnd(job_.inputPath, pictureSpan(c), own, timing.rangeStart);
        } else if (expectedEnd > 0 && soundPackets_ && soundPackets_->started()) {
            // The file's length may be another stream's (a subtitle's last
            // cue): the pictures owe no more than the sound shows.
            const double owed = std::min(expectedEnd, soundPackets_->end());
            judgePicturesEnd(job_.inputPath, pictureSpan(c), owed, *soundPackets_,
                             durationTolerance(owed - timing.rangeStart));
        }
    }
}

void TaskRun::judgeCopiedHoles() const {
    for (const Chosen& c : chosen_) {
        const Route& route = routes_[c.input];
        if (c.type != AVMEDIA_TYPE_VIDEO || route.kind != Route::Copy || !route.anchor ||
            isStillPicture(c.input)) {
            continue;
        }
        const StreamGaps* sound = soundPackets_ && soundPackets_->started() ? soundPackets_.get()
                                                                           : nullptr;
        for (const PictureHole& hole : copiedHoles(route.copiedPictures, sound, kProbedHoles)) {
            const double at = damageAcross(job_, c.input, hole.from, hole.to, &task_.control);
            if (at >= 0) {
                throw sourceDamaged(
                    job_.inputPath, at,
                    "its pictures from " + clockTenthsText(hole.from) + " to " +
                        clockTenthsText(hole.to, true) +
                        " are lost: a stream copy would carry the hole into the output, and the "
                        "damaged pictures about it as they are; re-encoding leaves them out");
            }
        }
    }
}

// The longest frame of the streams converted: a picture's display time as
// its pictures came (a slideshow's are seconds long), a sound frame.
double TaskRun::longestFrame() const {
    double longest = 0;
    for (const Chosen& c : chosen_) {
        const PictureSpan span = pictureSpan(c);
        if (span.given > 1 && span.end > span.first) {
            longest = std::max(longest, (span.end - span.first) / span.given);
        } else if (c.type == AVMEDIA_TYPE_AUDIO) {
            longest = std::max(longest, soundFrame(c.input));
            for (int joined : c.joined) {
                longest = std::max(longest, soundFrame(joined));
            }
        }
    }
    return longest;
}

// A sound frame of the input stream: as its parameters give it, or as long
// as its longest packet read where they do not tell.
double TaskRun::soundFrame(int input) const {
    const double frame = frameSeconds(reader_->stream(input));
    return frame > 0 ? frame : routes_[input].longestSound;
}

// Each sound stream read, copied or re-encoded, that declares its own
// length must reach the end it owes within the range, as its grounds allow
// (a joined track each on its own).
void TaskRun::judgeSoundEnds() const {
    const TaskTiming& timing = task_.timing;
    for (const Chosen& c : chosen_) {
        if (c.type != AVMEDIA_TYPE_AUDIO) {
            continue;
        }
        std::vector<int> inputs{c.input};
        inputs.insert(inputs.end(), c.joined.begin(), c.joined.end());
        for (int input : inputs) {
            DeclaredLength own = reader_->lengths().stream(input);
            own.end = std::min(own.end, timing.rangeEnd);
            if (own.declared() && own.end > timing.rangeStart && own.start < timing.rangeEnd) {
                judgeDeclaredSoundEnd(job_.inputPath, routes_[input].readEnd, own,
                                      soundFrame(input), timing.rangeStart);
            }
        }
    }
}

// A copy of sound holds every packet of the range read (raw samples, which
// a container may pack into packets of other sizes, as many samples).
void TaskRun::expectPackets(VerifyExpectation& expected) const {
    expected.streamPackets.assign(expected.streams.size(), 0);
    for (std::size_t input = 0; input < routes_.size(); ++input) {
        const Route& route = routes_[input];
        const AVCodecParameters* par = reader_->stream(static_cast<int>(input))->codecpar;
        const auto output = static_cast<std::size_t>(route.outputIndex);
        if (route.kind == Route::Copy && par->codec_type == AVMEDIA_TYPE_AUDIO &&
            av_get_bits_per_sample(par->codec_id) == 0 && output < expected.streamPackets.size()) {
            expected.streamPackets[output] = route.rangePackets;
        }
        if (route.kind == Route::Copy && route.anchor && output < expected.streamPackets.size() &&
            !isStillPicture(static_cast<int>(input))) {
            expected.streamPackets[output] = route.rangePictures;
        }
    }
}

PictureSpan TaskRun::pictureSpan(const Chosen& c) const {
    const Route& route = routes_[c.input];
    if (c.type != AVMEDIA_TYPE_VIDEO) {
        return PictureSpan{};
    }
    if (route.kind == Route::Copy) {
        return PictureSpan{route.forwarded, route.firstTime, route.lastEnd};
    }
    if (route.kind == Route::Encode && route.chain->gaps().started()) {
        const StreamGaps& gaps = route.chain->gaps();
        return PictureSpan{route.chain->pictures(), gaps.first(), gaps.end()};
    }
    return PictureSpan{};
}

// The first picture stream of the output that is no still picture: a copy
// holds every picture copied; an encoding timed by its source every picture
// of the range, one at a fixed rate as many as its length takes.
void TaskRun::expectPictures(VerifyExpectation& expected) const {
    for (const Chosen& c : chosen_) {
        const Route& route = routes_[c.input];
        if (c.type != AVMEDIA_TYPE_VIDEO ||
            (route.kind != Route::Copy && route.kind != Route::Encode)) {
            continue;
        }
        if (isStillPicture(c.input)) {
            return;
        }
        expected.pictureStream = route.outputIndex;
        if (route.kind == Route::Copy) {
            expected.pictures = route.forwarded;
        } else if (c.video && c.video->frameRateNum > 0 && c.video->frameRateDen > 0) {
            expected.pictureRate = c.video->frameRateNum / double(c.video->frameRateDen);
        } else {
            expected.pictures = route.chain->pictures();
        }
        return;
    }
}

long TaskRun::damage() const {
    long total = reader_ ? reader_->corruptPackets() + reader_->readErrors() : 0;
    for (const auto& chain : chains_) {
        total += chain->damage();
    }
    for (const Route& route : routes_) {
        total += route.subtitles ? route.subtitles->damage() : 0;
    }
    return total;
}

std::vector<std::string> TaskRun::outputFiles() const {
    return target_ ? target_->finalPaths() : std::vector<std::string>{};
}

std::string TaskRun::outputPath() const {
    return target_ ? target_->writtenPath() : job_.outputPath;
}

}  // namespace kovrane
