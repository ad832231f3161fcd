#include "ClipChain.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "ClipInfoFile.h"
#include "ClipLanguages.h"
#include "DiscFileInput.h"
#include "EngineError.h"
#include "FileUrl.h"
#include "PictureRate.h"
#include "SeekStart.h"
#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
}

namespace enginebluray {
namespace {

using enginecommon::EngineError;

// A millisecond: the rounding of the disc's clock ticks and of the
// timeline's milliseconds lies below it.
constexpr double kTolerance = 0.001;
// How long before a later clip's in its sound may be taken.
constexpr double kSoundBeforeIn = 0.5;
// How far a clip's pictures may start from the start of its data.
constexpr double kClipStartStray = 1.0;

double startOf(const AVFormatContext* input) {
    return input->start_time == AV_NOPTS_VALUE
               ? 0.0
               : input->start_time / static_cast<double>(AV_TIME_BASE);
}

// Where a clip's time line begins: where its information says its pictures
// start (play items' in and out times count from there), else where its
// data starts (the earliest stream, sound that begins before the pictures
// among them). A start far from the data's is no start of this file.
double clipStart(const std::string& path, const AVFormatContext* input) {
    const double declared = clipStartSeconds(path);
    const double data = startOf(input);
    return declared >= 0 && std::fabs(declared - data) <= kClipStartStray ? declared : data;
}

double lengthOf(const AVFormatContext* input) {
    return input->duration == AV_NOPTS_VALUE || input->duration <= 0
               ? 0.0
               : input->duration / static_cast<double>(AV_TIME_BASE);
}

std::string errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Seconds of a frame of the stream as its parameters tell it (a picture at
// its rate, a sound frame's samples); 0 when they do not.
double frameOf(const AVStream* st) {
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        const AVRational rate = enginecommon::pictureRate(nullptr, st);
        return rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 0.0;
    }
    return par->codec_type == AVMEDIA_TYPE_AUDIO && par->frame_size > 0 && par->sample_rate > 0
               ? par->frame_size / static_cast<double>(par->sample_rate)
               : 0.0;
}

int chosenId(const ChainPart& part, AVMediaType type) {
    switch (type) {
        case AVMEDIA_TYPE_VIDEO:
            return part.videoId;
        case AVMEDIA_TYPE_AUDIO:
            return part.audioId;
        case AVMEDIA_TYPE_SUBTITLE:
            return part.subtitleId;
        default:
            return -1;
    }
}

int streamWithId(const AVFormatContext* input, int id, AVMediaType type) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->id == id && input->streams[i]->codecpar->codec_type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

enginecommon::InputFormatPtr openDiscFile(const std::string& path,
                                          const AVIOInterruptCB* interrupt) {
    refuseProtectedDiscFile(path);
    enginecommon::InputFormatPtr input = openImageMember(path, interrupt);
    if (!input) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            throw EngineError(ERR_NOT_FOUND, "The clip file \"" + path +
                                                 "\" cannot be found: " + std::strerror(errno));
        }
        AVFormatContext* raw = avformat_alloc_context();
        if (raw == nullptr) {
            throw std::bad_alloc();
        }
        if (interrupt != nullptr) {
            raw->interrupt_callback = *interrupt;
        }
        // On failure avformat_open_input frees the context itself.
        const int opened =
            avformat_open_input(&raw, enginecommon::FileUrl(path).c_str(), nullptr, nullptr);
        if (opened < 0) {
            throw EngineError(ERR_BAD_FORMAT, "The clip file \"" + path +
                                                  "\" cannot be read: " + errorText(opened));
        }
        input.reset(raw);
    }
    const int found = avformat_find_stream_info(input.get(), nullptr);
    if (found < 0) {
        throw EngineError(ERR_BAD_FORMAT, "The streams of the clip file \"" + path +
                                              "\" cannot be read: " + errorText(found));
    }
    return input;
}

ClipChain::ClipChain(ClipList parts, const AVIOInterruptCB* interrupt) {
    if (parts.empty()) {
        throw EngineError(ERR_BAD_PARAM, "A chain of clips needs at least one clip");
    }
    if (interrupt != nullptr) {
        interrupt_ = *interrupt;
    }
    first_ = openDiscFile(parts.front().path, interrupt);
    tagClipLanguages(parts.front().path, first_.get());
    firstStart_ = clipStart(parts.front().path, first_.get());
    currentStart_ = firstStart_;
    double base = parts.front().in;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part part;
        part.spec = parts[i];
        part.outGiven = part.spec.out >= 0;
        lengthDeclared_ = lengthDeclared_ && part.outGiven;
        if (part.spec.out < 0) {
            part.spec.out = i == 0 ? lengthOf(first_.get())
                                   : lengthOf(openDiscFile(part.spec.path, interrupt).get());
        }
        part.length = part.spec.out - part.spec.in;
        if (part.spec.in < 0 || part.length <= 0) {
            throw EngineError(ERR_BAD_PARAM, "The clip \"" + part.spec.path + "\" plays from " +
                                                 std::to_string(part.spec.in) + " s to " +
                                                 std::to_string(part.spec.out) + " s");
        }
        part.base = base;
        base += part.length;
        parts_.push_back(part);
    }
    length_ = base - parts_.front().spec.in;

    // The first clip's streams describe the chain: they end where it ends.
    const double end = base;
    for (unsigned i = 0; i < first_->nb_streams; ++i) {
        AVStream* st = first_->streams[i];
        const double start = st->start_time == AV_NOPTS_VALUE
                                 ? 0.0
                                 : st->start_time * av_q2d(st->time_base) - firstStart_;
        st->duration = std::llround((end - start) / av_q2d(st->time_base));
    }
    first_->duration = std::llround(end * AV_TIME_BASE);
    // The chain's time line begins where its first clip's pictures do.
    first_->start_time = std::llround(firstStart_ * AV_TIME_BASE);
    states_.assign(first_->nb_streams, StreamState{AV_NOPTS_VALUE, false, false});
    mapStreams();
}

ClipChain::~ClipChain() = default;

AVFormatContext* ClipChain::input() const {
    return current_ == 0 ? first_.get() : other_.get();
}

void ClipChain::mapStreams() {
    const AVFormatContext* in = input();
    map_.assign(in->nb_streams, -1);
    if (current_ == 0) {
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            map_[i] = static_cast<int>(i);
        }
        return;
    }
    // The chosen streams first; the rest by their id.
    std::vector<bool> claimed(first_->nb_streams, false);
    const ChainPart& part = parts_[current_].spec;
    const ChainPart& head = parts_.front().spec;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVMediaType type = in->streams[i]->codecpar->codec_type;
        const int mine = chosenId(part, type);
        const int theirs = chosenId(head, type);
        if (mine >= 0 && theirs >= 0 && in->streams[i]->id == mine) {
            const int target = streamWithId(first_.get(), theirs, type);
            if (target >= 0 && !claimed[target]) {
                map_[i] = target;
                claimed[target] = true;
            }
        }
    }
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (map_[i] >= 0) {
            continue;
        }
        const AVMediaType type = in->streams[i]->codecpar->codec_type;
        const int target = streamWithId(first_.get(), in->streams[i]->id, type);
        // A chosen stream of the chain is fed only by the clip's chosen
        // stream of that kind when the clip names one.
        const bool reserved = chosenId(part, type) >= 0 && target >= 0 &&
                              first_->streams[target]->id == chosenId(head, type);
        if (target >= 0 && !claimed[target] && !reserved) {
            map_[i] = target;
            claimed[target] = true;
        }
    }
}

void ClipChain::applyDiscard() {
    AVFormatContext* in = input();
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const int chain = map_[i];
        const bool kept = chain >= 0 && (kept_.empty() || std::find(kept_.begin(), kept_.end(),
                                                                    chain) != kept_.end());
        in->streams[i]->discard = kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

void ClipChain::keepOnly(const std::vector<int>& indexes) {
    kept_ = indexes;
    applyDiscard();
}

int ClipChain::enterPart(std::size_t index, double clipSeconds) {
    if (index == 0) {
        other_.reset();
    } else if (index != current_ || !other_) {
        other_ = openDiscFile(parts_[index].spec.path, &interrupt_);
    }
    current_ = index;
    currentStart_ = index == 0 ? firstStart_ : clipStart(parts_[index].spec.path, input());
    clipReach_ = -1;
    clipFrame_ = 0;
    mapStreams();
    applyDiscard();
    for (StreamState& state : states_) {
        state.past = false;
        state.started = false;
    }
    if (clipSeconds <= kTolerance) {
        // The clip from its first byte: a seek by time to its start would
        // land after its first key picture, whose decoding time lies before
        // its start when pictures are reordered.
        return enginecommon::SeekToBeginning(input());
    }
    const int64_t target = std::llround((currentStart_ + clipSeconds) * AV_TIME_BASE);
    return avformat_seek_file(input(), -1, INT64_MIN, target, target, 0);
}

bool ClipChain::clipDone() const {
    bool any = false;
    for (unsigned i = 0; i < first_->nb_streams; ++i) {
        const AVMediaType type = first_->streams[i]->codecpar->codec_type;
        const bool mapped = std::find(map_.begin(), map_.end(), static_cast<int>(i)) != map_.end();
        const bool kept = kept_.empty() ||
                          std::find(kept_.begin(), kept_.end(), static_cast<int>(i)) != kept_.end();
        if (!mapped || !kept || (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)) {
            continue;
        }
        any = true;
        if (!states_[i].past) {
            return false;
        }
    }
    return any;
}

bool ClipChain::clipComplete() {
    const Part& part = parts_[current_];
    if (!part.outGiven) {
        return true;
    }
    // Where reading began counts as reached: a chain sought to the middle
    // of a clip reads from there. The data may end before the out by their
    // last frame (a picture's display time, a sound frame), the play list's
    // tick and the millisecond its times may be rounded to in a job.
    const double reach = std::max(clipReach_, part.spec.in);
    const double allowed =
        std::min(clipFrame_ + kPlayListTick + kTolerance, part.length * kMostLost);
    if (reach >= part.spec.out - allowed) {
        return true;
    }
    shortClip_ = Shortfall{part.spec.path, reach, part.spec.out};
    return false;
}

bool ClipChain::advance() {
    if (current_ + 1 >= parts_.size()) {
        return false;
    }
    const std::size_t next = current_ + 1;
    const int sought = enterPart(next, parts_[next].spec.in);
    if (sought < 0) {
        throw EngineError(ERR_BAD_FORMAT, "Cannot find " + std::to_string(parts_[next].spec.in) +
                                              " s in the clip file \"" + parts_[next].spec.path +
                                              "\": " + errorText(sought));
    }
    return true;
}

const std::string& ClipChain::currentPath() const {
    return parts_[current_].spec.path;
}

bool ClipChain::atEnd() const {
    const AVFormatContext* in = input();
    return in->pb != nullptr && avio_feof(in->pb);
}

int ClipChain::seek(double seconds) {
    std::size_t index = 0;
    while (index + 1 < parts_.size() && seconds >= parts_[index + 1].base - kTolerance) {
        ++index;
    }
    const Part& part = parts_[index];
    const double clipSeconds = index == 0 ? seconds : part.spec.in + (seconds - part.base);
    const int sought = enterPart(index, clipSeconds);
    // After a seek the reader takes what the demuxer gives, as it does in a
    // file; only a clip that is entered at its in waits for a key frame.
    for (StreamState& state : states_) {
        state.lastDts = AV_NOPTS_VALUE;
        state.started = true;
    }
    return sought;
}

int ClipChain::read(AVPacket* packet) {
    for (;;) {
        const int got = av_read_frame(input(), packet);
        if (got == AVERROR_EOF) {
            if (!clipComplete() || !advance()) {
                return AVERROR_EOF;
            }
            continue;
        }
        if (got < 0) {
            return got;
        }
        const int index = packet->stream_index;
        const int chain = index < static_cast<int>(map_.size()) ? map_[index] : -1;
        if (chain < 0) {
            av_packet_unref(packet);
            continue;
        }
        const AVStream* from = input()->streams[index];
        const AVStream* to = first_->streams[chain];
        const bool video = to->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        const Part& part = parts_[current_];
        StreamState& state = states_[chain];
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const double clipTime =
            stamp == AV_NOPTS_VALUE ? -1.0 : stamp * av_q2d(from->time_base) - currentStart_;
        if (stamp != AV_NOPTS_VALUE) {
            const double length = std::max<int64_t>(packet->duration, 0) * av_q2d(from->time_base);
            clipReach_ = std::max(clipReach_, clipTime + length);
            clipFrame_ = std::max(clipFrame_, length > 0 ? length : frameOf(from));
        }
        if (video && state.past) {
            av_packet_unref(packet);
            continue;
        }
        // The chain's last clip ends, as a file does, with the pictures
        // decoded before its out, so that the reader's user has the
        // pictures that show before the out and the later ones they are
        // decoded from; where a clip meets the next one, nothing shown
        // after its out may overlap the next clip.
        const bool last = current_ + 1 == parts_.size();
        const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const int64_t ending = video && last ? order : stamp;
        if (ending != AV_NOPTS_VALUE &&
            ending * av_q2d(from->time_base) - currentStart_ >= part.spec.out - kTolerance) {
            state.past = true;
            av_packet_unref(packet);
            if (clipDone() && !advance()) {
                return AVERROR_EOF;
            }
            continue;
        }
        if (current_ > 0) {
            // Sound that a clip's data holds a little before its pictures
            // fills the sound up to the meeting point, where the clip
            // before ran out of its own; what overlaps it goes below.
            const double lead = video ? kTolerance : kSoundBeforeIn;
            const bool early = stamp != AV_NOPTS_VALUE && clipTime < part.spec.in - lead;
            const bool waiting = video && !state.started && !(packet->flags & AV_PKT_FLAG_KEY);
            if (early || waiting) {
                av_packet_unref(packet);
                continue;
            }
            state.started = true;
        }
        av_packet_rescale_ts(packet, from->time_base, to->time_base);
        const double shift = firstStart_ + part.base - part.spec.in - currentStart_;
        const int64_t ticks = std::llround(shift / av_q2d(to->time_base));
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts += ticks;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts += ticks;
            if (state.lastDts != AV_NOPTS_VALUE && packet->dts <= state.lastDts) {
                av_packet_unref(packet);
                continue;
            }
            state.lastDts = packet->dts;
        }
        packet->stream_index = chain;
        return 0;
    }
}

}  // namespace enginebluray
