#include "Reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "ClipLanguages.h"
#include "ConvertFailure.h"
#include "CutShort.h"
#include "DiscFileInput.h"
#include "EngineError.h"
#include "EngineLog.h"
#include "FileUrl.h"
#include "SeekStart.h"
#include "SoundTracks.h"
#include "StreamIds.h"
#include "StreamTime.h"
#include "TitleDamage.h"
#include "TitleInput.h"

namespace kovrane {

namespace {

// Consecutive demuxer errors tolerated before the data counts as ended: a
// damaged stretch usually costs one or two, a dead device fails every time.
constexpr int kMaxConsecutiveReadErrors = 16;
constexpr int kMaxEagainRetries = 1000;
// Bytes after a header that yield no packet at all, from which on a file is
// told damaged (a header alone, or followed by a few bytes of tags, is
// merely empty).
constexpr int64_t kUnreadableData = 4096;
// How far before the point sought the reader steps back, in seconds, when
// the first picture after a seek is no key frame at or before it (then to
// the beginning).
constexpr double kSeekSteps[] = {0.0, 1.0, 3.0, 7.0, 15.0};
constexpr std::size_t kSeekStepCount = sizeof kSeekSteps / sizeof kSeekSteps[0];
// Packets held after a seek while looking for the last key picture at or
// before the point (those before a key picture found are dropped), and
// packets read at most: a demuxer that lands far before the point is read
// forward to it.
constexpr std::size_t kSeekLookahead = 4096;
constexpr std::size_t kSeekReadLimit = 200000;
// Times of ranges come in whole milliseconds, cut rather than rounded: a
// picture that begins this little after a point begins at it.
constexpr double kSeekTolerance = 0.002;
// How far where a DVD chapter's first picture lies in the program stream may
// be from its start by the information files (a frame or two apart where
// both count alike; an authoring tool that writes NTSC time codes as clock
// time strays by a thousandth) and still be taken: a second, or this share
// of the time from the title's start.
constexpr double kChapterDrift = 1.0;
constexpr double kChapterDriftShare = 0.01;
// Pictures (and at most this many packets) read to measure a stream's rate.
constexpr std::size_t kRatePictures = 48;
constexpr std::size_t kRatePackets = 2000;
// A declared rate whose picture time is this much longer than the measured
// one is wrong: its clock would fold pictures together.
constexpr double kRateSlack = 1.1;
// Rates within this share of a usual one are taken to be it.
constexpr double kUsualRateShare = 0.005;
constexpr AVRational kUsualRates[] = {{24000, 1001}, {24, 1}, {25, 1},   {30000, 1001},
                                      {30, 1},       {48, 1}, {50, 1},   {60000, 1001},
                                      {60, 1},       {100, 1}, {120, 1}};

// A measured rate as a fraction: the nearest usual rate when it is close to
// one.
AVRational rateOf(double framesPerSecond) {
    AVRational nearest = av_d2q(framesPerSecond, 1000000);
    double best = kUsualRateShare;
    for (const AVRational usual : kUsualRates) {
        const double off = std::fabs(framesPerSecond / av_q2d(usual) - 1.0);
        if (off < best) {
            best = off;
            nearest = usual;
        }
    }
    return nearest;
}

// Whether a decoder opens on the stream parameters par.
bool decoderOpens(const AVCodecParameters* par) {
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    enginecommon::CodecContextPtr ctx(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    return ctx && avcodec_parameters_to_context(ctx.get(), par) >= 0 &&
           avcodec_open2(ctx.get(), codec, nullptr) >= 0;
}

bool isFormat(const AVFormatContext* ctx, const char* name) {
    return ctx->iformat != nullptr && std::string(ctx->iformat->name) == name;
}

// An MPEG program stream (a DVD title, a VOB or MPG file) stamps only some
// pictures, and an AVI only its pictures' decoding times (the ffmpeg command
// line's stream copy of reordered pictures leaves them so); a copied
// picture without a presentation time is refused by most containers, so
// the demuxer works the missing ones out from the decoding times that
// follow.
void fillMissingTimes(AVFormatContext* ctx) {
    if (isFormat(ctx, "mpeg") || isFormat(ctx, "avi")) {
        ctx->flags |= AVFMT_FLAG_GENPTS;
    }
}

}  // namespace

namespace {

AVIOInterruptCB interruptOf(const RunControl* control) {
    AVIOInterruptCB interrupt{nullptr, nullptr};
    if (control) {
        interrupt.callback = [](void* opaque) {
            return static_cast<const RunControl*>(opaque)->stopped() ? 1 : 0;
        };
        interrupt.opaque = const_cast<RunControl*>(control);
    }
    return interrupt;
}

}  // namespace

Reader::Reader(const std::string& path, const RunControl* control, int discTitle)
    : path_(path), interrupt_(interruptOf(control)) {
    const AVIOInterruptCB& interrupt = interrupt_;
    if (discTitle > 0) {
        try {
            enginedvd::TitleSelection selection;
            selection.title = discTitle;
            ctx_ = enginedvd::openTitleInput(path, selection, &interrupt, &chapterStarts_);
        } catch (const enginedvd::DamagedTitle& e) {
            throw StageError(FailureKind::SourceDamaged, e.what());
        } catch (const enginecommon::EngineError& e) {
            throw StageError(FailureKind::SourceUnreadable, e.what());
        }
        // The title's length as the disc's information files give it.
        lengths_ = StreamLengths::ofTitle(
            ctx_.get(), secondsOrZero(ctx_->duration, AVRational{1, AV_TIME_BASE}));
        fillMissingTimes(ctx_.get());
        return;
    }
    try {
        enginebluray::refuseProtectedDiscFile(path);
        ctx_ = enginebluray::openImageMember(path, &interrupt);
    } catch (const enginecommon::EngineError& e) {
        throw StageError(FailureKind::SourceUnreadable, e.what());
    }
    if (!ctx_) {
        // The file as it is before anything of it is read.
        snapshot_ = std::make_unique<SourceSnapshot>(path);
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) {
            throw StageError(FailureKind::Internal, "Out of memory opening \"" + path + "\"");
        }
        raw->interrupt_callback = interrupt;
        // On failure avformat_open_input frees the context itself.
        const int err =
            avformat_open_input(&raw, enginecommon::FileUrl(path).c_str(), nullptr, nullptr);
        if (err < 0) {
            throw StageError(FailureKind::SourceUnreadable,
                             "Cannot open the source \"" + path + "\": " + avErrorText(err));
        }
        ctx_.reset(raw);
        // Where the header ends and the data begin.
        dataStart_ = ctx_->pb != nullptr ? avio_tell(ctx_->pb) : -1;
    }
    // What the header states, before the stream information fills in what
    // it lacks.
    const HeaderDurations header = HeaderDurations::of(ctx_.get());
    const int err = avformat_find_stream_info(ctx_.get(), nullptr);
    if (err < 0) {
        throw StageError(FailureKind::SourceUnreadable,
                         "Cannot read the streams of \"" + path + "\": " + avErrorText(err));
    }
    // A Blu-ray stream file's languages are in its clip information.
    enginebluray::tagClipLanguages(path, ctx_.get());
    fillMissingTimes(ctx_.get());
    lengths_ = StreamLengths::ofFile(ctx_.get(), path, header);
    if (isFormat(ctx_.get(), "avi")) {
        aviIndex_ = std::make_unique<AviIndex>(ctx_.get());
        shown_.resize(ctx_->nb_streams);
        for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
            if (ShownTimes::applies(ctx_->streams[i])) {
                shown_[i] = std::make_unique<ShownTimes>(ctx_->streams[i]);
            }
        }
    }
}

Reader::Reader(const enginebluray::ClipList& clips, const RunControl* control) {
    if (clips.empty()) {
        throw StageError(FailureKind::BadJob, "A chain of clips without clips");
    }
    path_ = clips.front().path;
    if (clips.size() > 1) {
        path_ += " and " + std::to_string(clips.size() - 1) + " further clips";
    }
    const AVIOInterruptCB interrupt = interruptOf(control);
    try {
        chain_ = std::make_unique<enginebluray::ClipChain>(clips, &interrupt);
    } catch (const enginecommon::EngineError& e) {
        throw StageError(FailureKind::SourceUnreadable, e.what());
    }
    lengths_ = StreamLengths::ofPlayList(chain_->context(), chain_->lengthDeclared());
}

std::unique_ptr<Reader> Reader::open(const std::string& path, const enginebluray::ClipList& clips,
                                     const RunControl* control, int discTitle) {
    return clips.empty() ? std::make_unique<Reader>(path, control, discTitle)
                         : std::make_unique<Reader>(clips, control);
}

int Reader::resolve(const StreamChoice& choice, AVMediaType type) const {
    const int index = find(choice, type);
    if (index >= 0) {
        refuseDamagedHeader(index);
    }
    return index;
}

void Reader::refuseDamagedHeader(int index) const {
    const AVCodecParameters* par = stream(index)->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO) {
        return;
    }
    const std::string declared = par->ch_layout.nb_channels <= 0 ? "0 channels"
                                 : par->sample_rate <= 0         ? "a sample rate of 0"
                                                                 : "";
    if (declared.empty() || decoderOpens(par)) {
        return;
    }
    throw StageError(FailureKind::SourceDamaged,
                     "The source \"" + path_ + "\" has a damaged header: its sound stream #" +
                         std::to_string(index) + " declares " + declared +
                         ", with which it cannot be decoded");
}

int Reader::find(const StreamChoice& choice, AVMediaType type) const {
    const char* typeName = av_get_media_type_string(type);
    switch (choice.by) {
        case StreamChoice::By::Best: {
            const int found = av_find_best_stream(context(), type, -1, -1, nullptr, 0);
            return found >= 0 ? found : -1;
        }
        case StreamChoice::By::Index:
            if (choice.value >= 0 && choice.value < static_cast<int>(context()->nb_streams) &&
                context()->streams[choice.value]->codecpar->codec_type == type) {
                return choice.value;
            }
            throw StageError(FailureKind::NoStream, "The source \"" + path_ + "\" has no " +
                                                        typeName + " stream at index " +
                                                        std::to_string(choice.value));
        case StreamChoice::By::ContainerId:
            for (unsigned i = 0; i < context()->nb_streams; ++i) {
                if (context()->streams[i]->id == choice.value &&
                    context()->streams[i]->codecpar->codec_type == type) {
                    return static_cast<int>(i);
                }
            }
            throw StageError(FailureKind::NoStream, "The source \"" + path_ + "\" has no " +
                                                        typeName + " stream with id " +
                                                        std::to_string(choice.value));
        case StreamChoice::By::None:
            return -1;
        case StreamChoice::By::LibraryId: {
            const std::vector<int> ids = stelvor::streamIds(context());
            for (unsigned i = 0; i < context()->nb_streams; ++i) {
                if (ids[i] == choice.value && context()->streams[i]->codecpar->codec_type == type) {
                    return static_cast<int>(i);
                }
            }
            throw StageError(FailureKind::NoStream, "The source \"" + path_ + "\" has no " +
                                                        typeName + " stream with the id " +
                                                        std::to_string(choice.value));
        }
    }
    return -1;
}

std::vector<int> Reader::resolveAll(const StreamChoice& choice, AVMediaType type) const {
    if (choice.by == StreamChoice::By::LibraryId && type == AVMEDIA_TYPE_AUDIO &&
        isTrackSet(choice.value)) {
        const std::vector<int> ids = stelvor::streamIds(context());
        std::vector<int> sounds;
        bool ownId = false;
        for (unsigned i = 0; i < context()->nb_streams; ++i) {
            if (context()->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                sounds.push_back(static_cast<int>(i));
                ownId = ownId || ids[i] == choice.value;
            }
        }
        if (!ownId) {
            std::vector<int> chosen;
            for (int position : trackSetPositions(choice.value)) {
                if (position >= static_cast<int>(sounds.size())) {
                    throw StageError(
                        FailureKind::NoStream,
                        "The source \"" + path_ + "\" has " + std::to_string(sounds.size()) +
                            " sound tracks; the value " + std::to_string(choice.value) +
                            " names track " + std::to_string(position + 1));
                }
                refuseDamagedHeader(sounds[position]);
                chosen.push_back(sounds[position]);
            }
            return chosen;
        }
    }
    const int index = resolve(choice, type);
    return index < 0 ? std::vector<int>{} : std::vector<int>{index};
}

std::vector<int> Reader::resolveJoined(const StreamChoice& first,
                                       const std::vector<StreamChoice>& joined,
                                       AVMediaType type) const {
    std::vector<int> streams = resolveAll(first, type);
    for (const StreamChoice& choice : joined) {
        for (int index : resolveAll(choice, type)) {
            if (std::find(streams.begin(), streams.end(), index) == streams.end()) {
                streams.push_back(index);
            }
        }
    }
    return streams;
}

void Reader::keepOnly(const std::vector<int>& indexes) {
    kept_ = indexes;
    if (chain_) {
        chain_->keepOnly(indexes);
        return;
    }
    for (unsigned i = 0; i < context()->nb_streams; ++i) {
        bool kept = false;
        for (int index : indexes) {
            kept = kept || index == static_cast<int>(i);
        }
        context()->streams[i]->discard = kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

double Reader::startOffset() const {
    return context()->start_time == AV_NOPTS_VALUE
               ? 0.0
               : context()->start_time / static_cast<double>(AV_TIME_BASE);
}

double Reader::placeOf(double seconds) const {
    if (seconds <= kSeekTolerance) {
        return seconds;
    }
    const double titleLength =
        lengths_.file().grounds == LengthGrounds::TitleInformation ? lengths_.file().end : 0.0;
    if (titleLength > 0 && std::fabs(seconds - titleLength) <= kSeekTolerance) {
        return std::numeric_limits<double>::infinity();
    }
    const double offset = startOffset();
    for (const enginedvd::ChapterStart& chapter : chapterStarts_) {
        if (std::fabs(seconds - chapter.title) > kSeekTolerance) {
            continue;
        }
        // A navigation pack's time that strays far from the information
        // files' (a stream clock that jumps between cells, a pack written
        // without its times) places nothing.
        const double placed = chapter.stream - offset;
        const double drift = std::max(kChapterDrift, chapter.title * kChapterDriftShare);
        return placed >= 0 && std::fabs(placed - chapter.title) <= drift ? placed : seconds;
    }
    return seconds;
}

int Reader::keptVideo() const {
    for (unsigned i = 0; i < context()->nb_streams; ++i) {
        const AVStream* st = context()->streams[i];
        const bool kept = kept_.empty() ||
                          std::find(kept_.begin(), kept_.end(), static_cast<int>(i)) != kept_.end();
        if (kept && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

AVRational Reader::deriveFrameRate(int index) {
    AVStream* st = context()->streams[index];
    const AVRational declared = av_guess_frame_rate(context(), st, nullptr);
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
        (st->disposition & AV_DISPOSITION_ATTACHED_PIC) || declared.num <= 0 ||
        declared.den <= 0) {
        return declared;
    }
    // The packets looked at stay queued, in order, for read().
    std::vector<int64_t> stamps;
    for (std::size_t seen = 0; stamps.size() < kRatePictures && seen < kRatePackets; ++seen) {
        if (seen == pending_.size()) {
            enginecommon::PacketPtr packet = enginecommon::makePacket();
            if (!readNext(packet.get())) {
                break;
            }
            pending_.push_back(std::move(packet));
        }
        const AVPacket* packet = pending_[seen].get();
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
            stamps.push_back(packet->pts);
        }
    }
    if (stamps.size() < 3) {
        return declared;
    }
    // Pictures come in decoding order: their presentation times, sorted,
    // are spaced by the picture time, but the last ones read may still miss
    // pictures that come later in decoding order. The run up to the first
    // such hole (a step well above the usual one) gives the rate.
    std::sort(stamps.begin(), stamps.end());
    std::vector<int64_t> steps;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        steps.push_back(stamps[i] - stamps[i - 1]);
    }
    std::vector<int64_t> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int64_t usual = sorted[sorted.size() / 2];
    std::size_t run = 0;
    while (run < steps.size() && steps[run] * 2 < usual * 3) {
        ++run;
    }
    const double span = secondsOrZero(stamps[run] - stamps.front(), st->time_base);
    if (run < 2 || span <= 0) {
        return declared;
    }
    const double measured = run / span;
    if (1.0 / av_q2d(declared) <= kRateSlack / measured) {
        return declared;
    }
    const AVRational rate = rateOf(measured);
    logLine(kLogWarning, "The pictures of stream #" + std::to_string(index) + " of \"" + path_ +
                             "\" come at " + secondsText(av_q2d(rate)) +
                             " per second, not the " + secondsText(av_q2d(declared)) +
                             " its container declares: they are timed by their own rate");
    st->avg_frame_rate = rate;
    st->r_frame_rate = rate;
    return rate;
}

bool Reader::timedByDecoding(int index) const {
    return !chain_ && isFormat(context(), "avi") &&
           stream(index)->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

int64_t Reader::decodingLead(int index) const {
    return index >= 0 && index < static_cast<int>(shown_.size()) && shown_[index]
               ? shown_[index]->decodingLead()
               : 0;
}

// A packet of raw samples that the end of the file cut short (a WAV whose
// data chunk states more than the file holds, or a size left unknown)
// holds the last samples there are: the stream ends with it, undamaged, its
// bytes of a last sample left incomplete dropped.
bool Reader::endOfSamples(AVPacket* packet) const {
    if (chain_ || packet->stream_index < 0 ||
        packet->stream_index >= static_cast<int>(context()->nb_streams)) {
        return false;
    }
    AVIOContext* io = context()->pb;
    const AVCodecParameters* par = context()->streams[packet->stream_index]->codecpar;
    if (io == nullptr || !avio_feof(io) || io->error != 0 ||
        par->codec_type != AVMEDIA_TYPE_AUDIO || av_get_bits_per_sample(par->codec_id) <= 0 ||
        par->block_align <= 0) {
        return false;
    }
    packet->size -= packet->size % par->block_align;
    packet->flags &= ~AV_PKT_FLAG_CORRUPT;
    return true;
}

void Reader::seekTo(double seconds) {
    const int64_t target = static_cast<int64_t>((seconds + startOffset()) * AV_TIME_BASE + 0.5);
    int err = 0;
    try {
        if (chain_) {
            err = chain_->seek(std::max(0.0, seconds));
        } else if (seconds <= 0) {
            err = enginecommon::SeekToBeginning(context());
        } else {
            err = avformat_seek_file(context(), -1, INT64_MIN, target, target, 0);
        }
    } catch (const enginecommon::EngineError& e) {
        throw StageError(FailureKind::SourceUnreadable, e.what());
    }
    for (const std::unique_ptr<ShownTimes>& shown : shown_) {
        if (shown) {
            shown->restart();
        }
    }
    if (aviIndex_) {
        aviIndex_->restart();
    }
    if (err < 0) {
        throw StageError(FailureKind::SourceUnreadable, "Cannot seek to " +
                                                            std::to_string(seconds) + " s in \"" +
                                                            path_ + "\": " + avErrorText(err));
    }
}

void Reader::seek(double seconds) {
    if (seconds <= 0) {
        return;
    }
    sought_ = true;
    pending_.clear();
    const int video = keptVideo();
    if (video < 0) {
        seekTo(seconds);
        return;
    }
    // Steps back from the point, at last from the beginning of the source.
    for (std::size_t step = 0;; ++step) {
        const double from = step < kSeekStepCount ? std::max(0.0, seconds - kSeekSteps[step]) : 0;
        seekTo(from);
        std::deque<enginecommon::PacketPtr> read;
        const SeekLanding landing = readToKeyBefore(video, seconds, read);
        pending_ = std::move(read);
        if (landing != SeekLanding::After || from <= 0) {
            // Read from the beginning, the first picture came after the
            // point: the source has no key frame before it.
            keyAtSeek_ = landing != SeekLanding::After;
            return;
        }
    }
}

Reader::SeekLanding Reader::readToKeyBefore(int video, double seconds,
                                            std::deque<enginecommon::PacketPtr>& read) {
    const AVRational tb = context()->streams[video]->time_base;
    const double limit = seconds + startOffset() + kSeekTolerance;
    // The last key picture at or before the point met so far: the packets
    // before it are of no use; those read after it are kept.
    bool keyMet = false;
    bool pictureMet = false;
    double keyTime = 0;
    std::size_t packets = 0;
    while (packets < kSeekReadLimit && read.size() < kSeekLookahead) {
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        if (!readNext(packet.get())) {
            break;
        }
        ++packets;
        if (packet->stream_index != video) {
            read.push_back(std::move(packet));
            continue;
        }
        const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // A picture decoded after the point begins nothing before it.
        const bool past = order != AV_NOPTS_VALUE && order * av_q2d(tb) > limit;
        const bool keyBefore = !past && (packet->flags & AV_PKT_FLAG_KEY) &&
                               stamp != AV_NOPTS_VALUE && stamp * av_q2d(tb) <= limit;
        if (!pictureMet && !keyBefore) {
            // The first picture after the seek is no key picture at or
            // before the point: the demuxer landed past it (or inside a
            // group of pictures, whose key picture lies further back).
            read.push_back(std::move(packet));
            return SeekLanding::After;
        }
        pictureMet = true;
        if (keyBefore) {
            // Everything before this key picture goes, but sound or
            // subtitles read before it that belong after it in time.
            keyTime = stamp * av_q2d(tb);
            std::deque<enginecommon::PacketPtr> kept;
            for (enginecommon::PacketPtr& earlier : read) {
                const AVRational base = context()->streams[earlier->stream_index]->time_base;
                const int64_t at = earlier->pts != AV_NOPTS_VALUE ? earlier->pts : earlier->dts;
                if (earlier->stream_index != video && at != AV_NOPTS_VALUE &&
                    at * av_q2d(base) >= keyTime) {
                    kept.push_back(std::move(earlier));
                }
            }
            read = std::move(kept);
            keyMet = true;
        }
        read.push_back(std::move(packet));
        if (past) {
            break;
        }
    }
    return keyMet ? SeekLanding::AtKey : pictureMet ? SeekLanding::After : SeekLanding::NoPicture;
}

bool Reader::read(AVPacket* packet) {
    if (!pending_.empty()) {
        av_packet_move_ref(packet, pending_.front().get());
        pending_.pop_front();
        return true;
    }
    if (readNext(packet)) {
        return true;
    }
    if (!sought_ && !packetMet_ && !dataChecked_) {
        dataChecked_ = true;
        refuseUnreadableData();
    }
    return false;
}

void Reader::refuseUnreadableData() const {
    if (chain_ || dataStart_ < 0 || !ctx_->pb) {
        return;
    }
    const int64_t size = avio_size(ctx_->pb);
    if (size - dataStart_ < kUnreadableData) {
        return;
    }
    // The streams left out of this reading may have packets: the file is
    // read again, every stream, as far as its first packet, in the format
    // found already; a stop of the task ends that reading.
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        return;
    }
    raw->interrupt_callback = interrupt_;
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&raw, enginecommon::FileUrl(path_).c_str(), ctx_->iformat, nullptr) <
        0) {
        return;
    }
    enginecommon::InputFormatPtr again(raw);
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    for (int attempt = 0; attempt < kMaxConsecutiveReadErrors; ++attempt) {
        const int err = av_read_frame(again.get(), packet.get());
        if (err >= 0 || err == AVERROR_EXIT) {
            return;
        }
        if (err == AVERROR_EOF || (again->pb && avio_feof(again->pb))) {
            break;
        }
    }
    throw StageError(FailureKind::SourceDamaged,
                     "The source \"" + path_ + "\" is damaged from byte " +
                         std::to_string(dataStart_) + " on: none of the " +
                         std::to_string(size - dataStart_) +
                         " bytes after its header can be read as its streams' data");
}

// The next packet in the order the demuxer gives them, but that an AVI's
// reordered pictures are held back until their presentation times are
// known (ShownTimes.h).
bool Reader::readNext(AVPacket* packet) {
    for (;;) {
        if (takeShown(packet)) {
            return true;
        }
        if (!readDemuxed(packet)) {
            for (const std::unique_ptr<ShownTimes>& shown : shown_) {
                if (shown) {
                    shown->finish();
                }
            }
            return takeShown(packet);
        }
        const int index = packet->stream_index;
        if (index < 0 || index >= static_cast<int>(shown_.size()) || !shown_[index]) {
            return true;
        }
        shown_[index]->put(packet);
    }
}

bool Reader::takeShown(AVPacket* packet) {
    for (const std::unique_ptr<ShownTimes>& shown : shown_) {
        if (shown && shown->take(packet)) {
            return true;
        }
    }
    return false;
}

bool Reader::readDemuxed(AVPacket* packet) {
    int consecutiveErrors = 0;
    int eagain = 0;
    for (;;) {
        int err = 0;
        const long toldBefore = demuxerErrorsOfThisThread();
        try {
            err = chain_ ? chain_->read(packet) : av_read_frame(context(), packet);
        } catch (const enginecommon::EngineError& e) {
            throw StageError(FailureKind::SourceUnreadable, e.what());
        }
        if (demuxerErrorsOfThisThread() > toldBefore) {
            // The demuxer skipped data it found damaged to go on reading.
            ++readErrors_;
            logDamage("demuxer", "damaged data skipped in \"" + path_ + "\"", readErrors_);
        }
        if (err >= 0 && aviIndex_) {
            const long skipped = aviIndex_->follow(packet);
            if (skipped > 0) {
                ++readErrors_;
                logDamage("demuxer",
                          std::to_string(skipped) + " chunks of stream #" +
                              std::to_string(packet->stream_index) + " of \"" + path_ +
                              "\" skipped in damaged data",
                          readErrors_);
            }
        }
        if (err >= 0) {
            packetMet_ = true;
            if ((packet->flags & AV_PKT_FLAG_CORRUPT) && endOfSamples(packet)) {
                if (packet->size > 0) {
                    return true;
                }
                av_packet_unref(packet);
                return false;
            }
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                ++corruptPackets_;
                logDamage("demuxer",
                          "corrupt packet in stream #" + std::to_string(packet->stream_index) +
                              " of \"" + path_ + "\"",
                          corruptPackets_);
            }
            return true;
        }
        if (err == AVERROR_EOF && chain_ && chain_->shortClip()) {
            // A clip of a disc's title ended before its play list's out.
            const enginebluray::ClipChain::Shortfall& cut = *chain_->shortClip();
            throw sourceTruncated(cut.path, cut.reach, cut.out,
                                  groundsText(LengthGrounds::PlayList));
        }
        if (err == AVERROR_EOF || err == AVERROR_EXIT) {
            return false;  // the end, or the task stopped
        }
        if (err == AVERROR(EAGAIN) && ++eagain < kMaxEagainRetries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ++readErrors_;
        logLine(kLogWarning, "Read error in \"" + path_ + "\": " + avErrorText(err));
        if (chain_ ? chain_->atEnd() : context()->pb && avio_feof(context()->pb)) {
            return false;
        }
        if (++consecutiveErrors >= kMaxConsecutiveReadErrors) {
            logLine(kLogError, "Reading of \"" + path_ + "\" stopped after repeated errors");
            return false;
        }
    }
}

void Reader::refuseCutShort(double reach) const {
    if (chain_ || dataStart_ < 0 || !snapshot_) {
        return;
    }
    const CutShort cut = kovrane::cutShort(path_, context()->iformat->name);
    if (!cut.cut) {
        return;
    }
    // A length measured from the timestamps there are declares nothing.
    const DeclaredLength& whole = lengths_.file();
    const bool declared = whole.grounds != LengthGrounds::Timestamps && whole.end > reach;
    throw sourceCutShort(path_, reach, cut.where, declared ? whole.end : 0.0,
                         groundsText(whole.grounds));
}

void Reader::refuseChanged() const {
    const std::string change = snapshot_ ? snapshot_->change() : "";
    if (!change.empty()) {
        throw sourceChanged(path_, change);
    }
}

}  // namespace kovrane
