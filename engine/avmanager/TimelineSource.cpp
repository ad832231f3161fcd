/*
 * Plays the stretches of a timeline as one source by reading their files in turn and moving the
 * time stamps onto a common clock. ReadFrame picks the video or the audio side; read opens the
 * side's stretch through acquire and goes on through advance when the stretch ends or its trim is
 * reached. Both sides share the open files through a table with user counts, so a file is closed
 * when its last user releases it. Seek moves both sides together. Locks are taken side first,
 * table second, and the callback is called without the table lock.
 */
#include "TimelineSource.h"

#include <algorithm>
#include <cstring>

#include "BaseException.h"
#include "DecodedAudioFrame.h"
#include "EngineBoundary.h"
#include "MediaFileImporter.h"
#include "OpenRequest.h"
#include "SourceFacts.h"
#include "TimelineMovie.h"

namespace stelvor {
namespace {

// Converts millisecond trims and offsets to the audio clock: 10000 units of 100 ns per
// millisecond.
constexpr int64_t kUnitsPerMs = DecodedAudioFrame::kTimeUnitsPerSecond / 1000;

}  // namespace

TimelineSource::TimelineSource(const enginetimeline::Timeline& timeline,
                               AVBased::ISimpleEditTimeLine* owner, CallbackSlot callback,
                               ImporterRegistry& registry, const LiveSources& liveSources)
    : owner_(owner),
      callback_(std::move(callback)),
      registry_(registry),
      streamMode_(timeline.streamMode),
      live_(liveSources) {
    video_.type = AVBased::STREAM_TYPE_VIDEO;
    audio_.type = AVBased::STREAM_TYPE_AUDIO;
    const enginetimeline::SourceLength lengthOf = [](const std::string& url,
                                                     const std::string& importer) {
        if (!importer.empty()) {
            return int64_t{-1};
        }
        try {
            return probeSource(url).durationMs;
        } catch (const CBaseException&) {
            return int64_t{-1};
        }
    };
    engineCall(__LINE__, __FILE__, [&] {
        for (size_t i = 0; i < timeline.items.size(); ++i) {
            for (enginetimeline::Segment& segment :
                 enginetimeline::resolveSegments(timeline.items[i], lengthOf)) {
                stretches_.push_back(Stretch{static_cast<int>(i), std::move(segment)});
            }
        }
    });
    lengths_.assign(stretches_.size(), -1);
    // A stretch that runs to the end of its source keeps a negative length here; lengthOf measures
    // it when first asked.
    for (size_t i = 0; i < stretches_.size(); ++i) {
        lengths_[i] = stretches_[i].segment.lengthMs;
    }
}

TimelineSource::~TimelineSource() {
    std::map<int, Opened> opened;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        opened.swap(opened_);
    }
    for (auto& [index, entry] : opened) {
        close(entry);
    }
}

void* TimelineSource::GetInterface(const char* name) {
    if (name != nullptr && std::strcmp(name, AVBased::SOURCE_INTERFACE_CHANGE_TRACK) == 0) {
        succeeded();
        // The cast comes before the conversion to void*: the class has two bases, and the address
        // of its IChangeTrack part may differ from that of the whole object.
        return static_cast<AVBased::IChangeTrack*>(this);
    }
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

void TimelineSource::Free() {
    delete this;
}

int64_t TimelineSource::lengthOf(int stretch) {
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        if (lengths_[stretch] >= 0) {
            return lengths_[stretch];
        }
    }
    // Read outside the lock: the other side may go on meanwhile.
    const enginetimeline::Segment& segment = stretches_[stretch].segment;
    int64_t length = 0;
    if (segment.importerName.empty()) {
        try {
            const int64_t source = probeSource(segment.url).durationMs;
            const int64_t end = segment.trimEndMs >= 0 ? segment.trimEndMs : source;
            // A source of 10000 ms with trim start 2000 and no trim end gives 8000; with trim end
            // 5000 it gives 3000.
            length = std::max<int64_t>(end - segment.trimStartMs, 0);
        } catch (const CBaseException&) {
            // An unreadable stretch takes no time of the timeline.
        }
    }
    std::lock_guard<std::mutex> lock(tableMutex_);
    // The 0 of a failed probe counts as known, so the file is not measured again. Both sides may
    // get here for the same stretch, as the probe runs unlocked; the later one writes over the
    // earlier.
    lengths_[stretch] = length;
    return length;
}

int64_t TimelineSource::offsetOf(int stretch) {
    int64_t offset = 0;
    for (int i = 0; i < stretch; ++i) {
        offset += lengthOf(i);
    }
    return offset;
}

// Gives the caller one use of the stretch's source, to be returned with release. seekMs applies
// only to a file opened by this call, since moving a shared one would disturb the other side; 0
// and -1 leave a new one where it starts.
AVBased::IAVSource* TimelineSource::acquire(int stretch, int64_t seekMs) {
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto found = opened_.find(stretch);
        if (found != opened_.end()) {
            ++found->second.users;
            return found->second.source;
        }
    }
    const Stretch& wanted = stretches_[stretch];
    AVBased::IOnItemChangedCallBack* callback = callback_ ? callback_->load() : nullptr;
    Opened made;
    try {
        if (!wanted.segment.importerName.empty()) {
            TARVO_THROW(ERR_NOT_FOUND, ("Sources of the importer \"" + wanted.segment.importerName +
                                        "\" cannot be played in a timeline by this build")
                                           .c_str());
        }
        made.importer =
            std::make_unique<MediaFileImporter>(registry_, resolveOpenRequest(wanted.segment.url));
        made.source = made.importer->CreateRawSource(0, 0, 0);
        if (made.source == nullptr) {
            throw CBaseException(GetTarvoException());
        }
        if (seekMs > 0 && !made.source->Seek(static_cast<uint32_t>(seekMs))) {
            throw CBaseException(GetTarvoException());
        }
    } catch (...) {
        // Nothing is in the table yet, so the half-made entry is closed here before the callback
        // hears of the failure.
        close(made);
        if (callback != nullptr) {
            callback->OnItemChanged(owner_, wanted.itemIndex, nullptr);
        }
        throw;
    }
    AVBased::IAVSource* source = nullptr;
    bool ours = false;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        // The file was opened without the lock, so the other side may have entered the same
        // stretch meanwhile. That entry is then used and counted, and the one made here is closed
        // without a callback.
        auto found = opened_.find(stretch);
        if (found != opened_.end()) {
            ++found->second.users;
            source = found->second.source;
        } else {
            made.users = 1;
            source = made.source;
            opened_.emplace(stretch, std::move(made));
            newest_ = stretch;
            ours = true;
        }
    }
    if (!ours) {
        close(made);
    } else if (callback != nullptr) {
        // The table lock is free again here, because the callback may call the track switches,
        // which take it.
        callback->OnItemChanged(owner_, wanted.itemIndex, this);
    }
    return source;
}

void TimelineSource::release(int stretch) {
    Opened doomed;
    {
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto found = opened_.find(stretch);
        if (found == opened_.end() || --found->second.users > 0) {
            return;
        }
        doomed = std::move(found->second);
        opened_.erase(found);
        if (newest_ == stretch) {
            // With the newest stretch gone, track switches go to the open one with the highest
            // index, or to none at -1.
            newest_ = opened_.empty() ? -1 : opened_.rbegin()->first;
        }
    }
    close(doomed);
}

void TimelineSource::close(Opened& opened) {
    if (opened.source != nullptr) {
        opened.source->Free();
        opened.source = nullptr;
    }
    opened.importer.reset();
}

void TimelineSource::advance(Side& side) {
    if (side.holding) {
        release(side.stretch);
        side.holding = false;
    }
    ++side.stretch;
}

void TimelineSource::read(Side& side, AVBased::ReadFrameResult* result) {
    const bool video = side.type == AVBased::STREAM_TYPE_VIDEO;
    if ((video && streamMode_ == AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY) ||
        (!video && streamMode_ == AVBased::ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY)) {
        TARVO_THROW(ERR_NOT_FOUND,
                    video ? "The timeline has no video" : "The timeline has no sound");
    }
    const int count = static_cast<int>(stretches_.size());
    for (;;) {
        if (side.stretch >= count) {
            TARVO_THROW(ERR_END_OF_DATA, "End of file");
        }
        const enginetimeline::Segment& segment = stretches_[side.stretch].segment;
        AVBased::IAVSource* source = nullptr;
        if (side.holding) {
            std::lock_guard<std::mutex> lock(tableMutex_);
            // The source is used after this lock is gone; the use counted for this side keeps it
            // from being freed.
            source = opened_.at(side.stretch).source;
        } else {
            // When acquire throws, holding stays false and the side stays on this stretch, so the
            // next read tries to open it again.
            source = acquire(side.stretch, segment.trimStartMs);
            side.holding = true;
        }
        *result = AVBased::ReadFrameResult();
        if (!source->ReadFrame(result, side.type, -1)) {
            ITarvoException* error = GetTarvoException();
            // A stretch without this kind of stream, or at its end, hands
            // over to the next.
            if (error->GetCode() == ERR_END_OF_DATA || error->GetCode() == ERR_NOT_FOUND) {
                advance(side);
                continue;
            }
            throw CBaseException(error);
        }
        const int ms = result->timeStampMs;
        // The end is exclusive: with trimEndMs 5000 a frame at 4999 is delivered, while one at
        // 5000 is dropped and ends the stretch for this side.
        if (segment.trimEndMs >= 0 && ms >= segment.trimEndMs) {
            advance(side);
            continue;
        }
        const int64_t offset = offsetOf(side.stretch);
        // With offset 8000 and trim start 2000, a frame at 2500 becomes 8500, and one at 1980,
        // ahead of the trim, is moved to 8000. Negative times are left as they are.
        if (ms >= 0) {
            const int64_t at = offset + std::max<int64_t>(ms - segment.trimStartMs, 0);
            result->timeStampMs = static_cast<int>(at);
            if (result->frame != nullptr) {
                result->frame->SetTimeStamp(static_cast<int>(at));
            }
        }
        // The same shift on the finer clock: 25000000 units less the trim are 5000000, and the
        // offset makes them 85000000.
        if (result->audioFrame != nullptr && result->audioFrame->GetTimeStamp() >= 0) {
            const int64_t units =
                result->audioFrame->GetTimeStamp() - int64_t{segment.trimStartMs} * kUnitsPerMs;
            result->audioFrame->SetTimeStamp(offset * kUnitsPerMs + std::max<int64_t>(units, 0));
        }
        result->streamId = video ? kTimelineVideoStreamId : kTimelineAudioStreamId;
        return;
    }
}

bool TimelineSource::ReadFrame(AVBased::ReadFrameResult* result, int streamType, int streamId) {
    return TARVO_BOUNDARY(false, [&] {
        if (result == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (streamType != AVBased::STREAM_TYPE_VIDEO && streamType != AVBased::STREAM_TYPE_AUDIO) {
            TARVO_THROW(ERR_BAD_PARAM, "A timeline source delivers video and audio frames only");
        }
        const bool video = streamType == AVBased::STREAM_TYPE_VIDEO;
        const int ownId = video ? kTimelineVideoStreamId : kTimelineAudioStreamId;
        if (streamId != -1 && streamId != ownId) {
            TARVO_THROW(ERR_BAD_PARAM,
                        ("Stream " + std::to_string(streamId) + " is not a stream of the timeline")
                            .c_str());
        }
        Side& side = video ? video_ : audio_;
        // Held for the whole read, so a Seek waits for the frame in progress, while the other side
        // can go on reading.
        std::lock_guard<std::mutex> lock(side.mutex);
        read(side, result);
        succeeded();
        return true;
    });
}

bool TimelineSource::Seek(uint32_t timeMs) {
    return TARVO_BOUNDARY(false, [&] {
        std::scoped_lock lock(video_.mutex, audio_.mutex);
        const int count = static_cast<int>(stretches_.size());
        int target = 0;
        int64_t offset = 0;
        for (; target < count; ++target) {
            const int64_t length = lengthOf(target);
            // A stretch of length 0 is passed over. offset does not exceed timeMs at this point,
            // so the difference taken below is not negative.
            if (timeMs < offset + length) {
                break;
            }
            offset += length;
        }
        const int videoWas = video_.holding ? video_.stretch : -1;
        const int audioWas = audio_.holding ? audio_.stretch : -1;
        if (target < count) {
            // Take the target before letting the old stretches go, so a
            // seek inside the stretch already open does not reopen it.
            const enginetimeline::Segment& segment = stretches_[target].segment;
            AVBased::IAVSource* source = acquire(target, -1);
            // For a stretch that starts at 8000 with trim start 2000, timeMs 9500 gives 3500 in
            // the file.
            const uint32_t position =
                static_cast<uint32_t>(segment.trimStartMs + (timeMs - offset));
            if (!source->Seek(position)) {
                // Picks up the error before release, whose calls into the source could replace it.
                // The sides still hold their old stretches.
                CBaseException failure(GetTarvoException());
                release(target);
                throw failure;
            }
            // A second use, so that each side has its own. If both sides are in the target
            // already, users goes from 2 to 4 and back to 2 below.
            acquire(target, -1);
        }
        for (int was : {videoWas, audioWas}) {
            if (was >= 0) {
                release(was);
            }
        }
        for (Side* side : {&video_, &audio_}) {
            // Past the end, target equals the number of stretches and nothing is held, so the next
            // read reports the end of data.
            side->stretch = target;
            side->holding = target < count;
        }
        succeeded();
        return true;
    });
}

bool TimelineSource::switchTrack(int kind, int id) {
    return TARVO_BOUNDARY(false, [&] {
        // Held through the calls into the source, so that release cannot free it in between. With
        // no stretch open the call succeeds and the id is not kept.
        std::lock_guard<std::mutex> lock(tableMutex_);
        auto found = opened_.find(newest_);
        if (found == opened_.end()) {
            succeeded();
            return true;
        }
        auto* track = static_cast<AVBased::IChangeTrack*>(
            found->second.source->GetInterface(AVBased::SOURCE_INTERFACE_CHANGE_TRACK));
        if (track == nullptr) {
            throw CBaseException(GetTarvoException());
        }
        const bool switched = kind == AVBased::STREAM_TYPE_VIDEO   ? track->SetVideoStreamID(id)
                              : kind == AVBased::STREAM_TYPE_AUDIO ? track->SetAudioStreamID(id)
                                                                   : track->SetSubtitleStreamID(id);
        if (!switched) {
            throw CBaseException(GetTarvoException());
        }
        succeeded();
        return true;
    });
}

bool TimelineSource::SetAudioStreamID(int id) {
    return switchTrack(AVBased::STREAM_TYPE_AUDIO, id);
}

bool TimelineSource::SetVideoStreamID(int id) {
    return switchTrack(AVBased::STREAM_TYPE_VIDEO, id);
}

bool TimelineSource::SetSubtitleStreamID(int id) {
    return switchTrack(AVBased::STREAM_TYPE_SUBTITLE, id);
}

}  // namespace stelvor
