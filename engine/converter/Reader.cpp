#include "Reader.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ConvertFailure.h"
#include "EngineLog.h"
#include "SoundTracks.h"
#include "StreamIds.h"
#include "EngineError.h"
#include "TitleInput.h"

namespace kovrane {

namespace {

// Consecutive demuxer errors tolerated before the data counts as ended: a
// damaged stretch usually costs one or two, a dead device fails every time.
constexpr int kMaxConsecutiveReadErrors = 16;
constexpr int kMaxEagainRetries = 1000;

double toSeconds(int64_t value, AVRational base) {
    return value == AV_NOPTS_VALUE ? 0.0 : value * av_q2d(base);
}

}  // namespace

Reader::Reader(const std::string& path, const RunControl* control, int discTitle) : path_(path) {
    AVIOInterruptCB interrupt{nullptr, nullptr};
    if (control) {
        interrupt.callback = [](void* opaque) {
            return static_cast<const RunControl*>(opaque)->stopped() ? 1 : 0;
        };
        interrupt.opaque = const_cast<RunControl*>(control);
    }
    if (discTitle > 0) {
        try {
            enginedvd::TitleSelection selection;
            selection.title = discTitle;
            ctx_ = enginedvd::openTitleInput(path, selection, &interrupt);
        } catch (const enginecommon::EngineError& e) {
            throw StageError(FailureKind::SourceUnreadable, e.what());
        }
        return;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        throw StageError(FailureKind::Internal, "Out of memory opening \"" + path + "\"");
    }
    raw->interrupt_callback = interrupt;
    // On failure avformat_open_input frees the context itself.
    int err = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (err < 0) {
        throw StageError(FailureKind::SourceUnreadable,
                         "Cannot open the source \"" + path + "\": " + avErrorText(err));
    }
    ctx_.reset(raw);
    err = avformat_find_stream_info(ctx_.get(), nullptr);
    if (err < 0) {
        throw StageError(FailureKind::SourceUnreadable,
                         "Cannot read the streams of \"" + path + "\": " + avErrorText(err));
    }
}

int Reader::resolve(const StreamChoice& choice, AVMediaType type) const {
    const char* typeName = av_get_media_type_string(type);
    switch (choice.by) {
        case StreamChoice::By::Best: {
            const int found = av_find_best_stream(ctx_.get(), type, -1, -1, nullptr, 0);
            return found >= 0 ? found : -1;
        }
        case StreamChoice::By::Index:
            if (choice.value >= 0 && choice.value < static_cast<int>(ctx_->nb_streams) &&
                ctx_->streams[choice.value]->codecpar->codec_type == type) {
                return choice.value;
            }
            throw StageError(FailureKind::NoStream, "The source \"" + path_ + "\" has no " +
                                                        typeName + " stream at index " +
                                                        std::to_string(choice.value));
        case StreamChoice::By::ContainerId:
            for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
                if (ctx_->streams[i]->id == choice.value &&
                    ctx_->streams[i]->codecpar->codec_type == type) {
                    return static_cast<int>(i);
                }
            }
            throw StageError(FailureKind::NoStream, "The source \"" + path_ + "\" has no " +
                                                        typeName + " stream with id " +
                                                        std::to_string(choice.value));
        case StreamChoice::By::None:
            return -1;
        case StreamChoice::By::LibraryId: {
            const std::vector<int> ids = stelvor::streamIds(ctx_.get());
            for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
                if (ids[i] == choice.value && ctx_->streams[i]->codecpar->codec_type == type) {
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
        const std::vector<int> ids = stelvor::streamIds(ctx_.get());
        std::vector<int> sounds;
        bool ownId = false;
        for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
            if (ctx_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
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
    for (unsigned i = 0; i < ctx_->nb_streams; ++i) {
        bool kept = false;
        for (int index : indexes) {
            kept = kept || index == static_cast<int>(i);
        }
        ctx_->streams[i]->discard = kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

double Reader::startOffset() const {
    return ctx_->start_time == AV_NOPTS_VALUE
               ? 0.0
               : ctx_->start_time / static_cast<double>(AV_TIME_BASE);
}

double Reader::declaredEnd(int index) const {
    const AVStream* st = ctx_->streams[index];
    if (st->duration <= 0 || st->duration == AV_NOPTS_VALUE) {
        return 0;
    }
    // A stream starting after the file's first timestamp ends later.
    const double offset = startOffset();
    const double start =
        st->start_time == AV_NOPTS_VALUE ? offset : toSeconds(st->start_time, st->time_base);
    return start - offset + toSeconds(st->duration, st->time_base);
}

double Reader::declaredDuration(const std::vector<int>& indexes) const {
    double longest = 0;
    for (int index : indexes) {
        longest = std::max(longest, declaredEnd(index));
    }
    if (longest <= 0 && ctx_->duration > 0) {
        longest = ctx_->duration / static_cast<double>(AV_TIME_BASE);
    }
    return longest;
}

void Reader::seek(double seconds) {
    if (seconds <= 0) {
        return;
    }
    const int64_t target = static_cast<int64_t>((seconds + startOffset()) * AV_TIME_BASE + 0.5);
    const int err = avformat_seek_file(ctx_.get(), -1, INT64_MIN, target, target, 0);
    if (err < 0) {
        throw StageError(FailureKind::SourceUnreadable, "Cannot seek to " +
                                                            std::to_string(seconds) + " s in \"" +
                                                            path_ + "\": " + avErrorText(err));
    }
}

bool Reader::read(AVPacket* packet) {
    int consecutiveErrors = 0;
    int eagain = 0;
    for (;;) {
        const int err = av_read_frame(ctx_.get(), packet);
        if (err >= 0) {
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                ++corruptPackets_;
                logDamage("demuxer",
                          "corrupt packet in stream #" + std::to_string(packet->stream_index) +
                              " of \"" + path_ + "\"",
                          corruptPackets_);
            }
            return true;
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
        if (ctx_->pb && avio_feof(ctx_->pb)) {
            return false;
        }
        if (++consecutiveErrors >= kMaxConsecutiveReadErrors) {
            logLine(kLogError, "Reading of \"" + path_ + "\" stopped after repeated errors");
            return false;
        }
    }
}

}  // namespace kovrane
