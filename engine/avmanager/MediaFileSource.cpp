/*
 * Reads one media file and delivers its chosen video and audio streams frame by frame. Each of the
 * two tracks has its own decoder, position and mutex, while both draw packets from the one shared
 * reader. ReadFrame locks its own track and goes through nextWanted, which drops the frames before
 * a seek target; Seek and a switch of track move the shared reader and therefore lock both. The
 * source owns the frame it hands out, and the next read of that track, a seek or a switch of that
 * track releases it.
 */
#include "MediaFileSource.h"

#include <cstring>

#include "BaseException.h"
#include "EngineBoundary.h"
#include "MediaInput.h"
#include "PictureShape.h"
#include "StreamIds.h"

namespace stelvor {

MediaFileSource::MediaFileSource(const std::string& path, const SourceChoice& choice,
                                 const LiveSources& liveSources)
    : MediaFileSource(openMediaInput(path), choice, liveSources) {}

MediaFileSource::MediaFileSource(enginecommon::InputFormatPtr opened, const SourceChoice& choice,
                                 const LiveSources& liveSources)
    : reader_(std::move(opened)), live_(liveSources) {
    const AVFormatContext* input = reader_.input();
    ids_ = stelvor::streamIds(input);
    // In microseconds. It is taken off each timestamp and added to each seek target, so callers
    // see times that begin near 0 even where the file's own do not.
    startTime_ = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
    // The types come before select, which looks the stream up by them.
    video_.type = AVBased::STREAM_TYPE_VIDEO;
    audio_.type = AVBased::STREAM_TYPE_AUDIO;
    select(video_, choice.videoId);
    select(audio_, choice.audioId);
    if (choice.subtitleId != -1) {
        // Called for its exception only: an unknown subtitle stream must fail here. No subtitle is
        // decoded by this class; the id is just remembered, forced bit included.
        streamIndexOf(choice.subtitleId & ~AVBased::STREAM_ID_FORCED_BIT,
                      AVBased::STREAM_TYPE_SUBTITLE);
        subtitleId_ = choice.subtitleId;
    }
}

MediaFileSource::~MediaFileSource() {
    // Frames and decoders go before the reader they read from.
    videoFrame_.reset();
    audioFrame_.reset();
    video_.decoder.reset();
    audio_.decoder.reset();
}

int MediaFileSource::streamIndexOf(int id, int type) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
        // ids_ runs parallel to the reader's streams, so the position found is the stream index.
        if (ids_[i] == id && streamTypeOf(reader_.stream(static_cast<int>(i))) == type) {
            return static_cast<int>(i);
        }
    }
    TARVO_THROW(ERR_NOT_FOUND, (std::string("No ") + streamKindName(type) + " stream with id " +
                                std::to_string(id) + " in \"" + reader_.input()->url + "\"")
                                   .c_str());
}

void MediaFileSource::select(Track& track, int id) {
    const int oldIndex = track.decoder ? track.decoder->streamIndex() : -1;
    std::unique_ptr<StreamDecoder> decoder;
    if (id != -1) {
        // The new decoder is made first, as the lookup or the construction may throw; until then
        // the track still has its old stream and settings.
        decoder = std::make_unique<StreamDecoder>(reader_, streamIndexOf(id, track.type));
    }
    if (oldIndex >= 0) {
        // The old stream is dropped before the new one is requested. In the other order, choosing
        // the same stream again would leave it unwanted.
        reader_.setWanted(oldIndex, false);
    }
    if (decoder) {
        reader_.setWanted(decoder->streamIndex(), true);
    }
    // Stays empty for sound and for no stream; readVideo turns pictures only if there is a filter
    // text.
    track.turn = decoder && track.type == AVBased::STREAM_TYPE_VIDEO
                     ? enginecommon::TurnFilter(
                           enginecommon::StreamTurn(reader_.stream(decoder->streamIndex())))
                     : std::string();
    track.decoder = std::move(decoder);
    track.id = id;
}

void* MediaFileSource::GetInterface(const char* name) {
    if (name != nullptr && std::strcmp(name, AVBased::SOURCE_INTERFACE_CHANGE_TRACK) == 0) {
        succeeded();
        return static_cast<AVBased::IChangeTrack*>(this);
    }
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

void MediaFileSource::Free() {
    delete this;
}

enginecommon::FramePtr MediaFileSource::nextWanted(Track& track, int64_t* timeMs,
                                                   int64_t* durationMs) {
    // Needs a track with a decoder and its mutex held by the caller. Null means the decoder has no
    // more frames.
    const AVStream* stream = reader_.stream(track.decoder->streamIndex());
    for (;;) {
        enginecommon::FramePtr frame = track.decoder->next();
        if (!frame) {
            return nullptr;
        }
        // Microseconds, so that skipping after a seek is not thrown off by
        // rounding to milliseconds.
        int64_t startUs = AV_NOPTS_VALUE;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            // Ticks of the stream become microseconds from the file's start: 216000 ticks of
            // 1/90000 are 2400000, and with a start time of 1400000 the frame is at 1000000.
            startUs =
                av_rescale_q(frame->best_effort_timestamp, stream->time_base, AV_TIME_BASE_Q) -
                startTime_;
        }
        int64_t durationUs = -1;
        // The best known length wins: the packet's own, then for sound the sample count (1024
        // samples at 48000 Hz are 21333 microseconds), then the average frame rate (25/1 gives
        // 40000). Otherwise it stays unknown at -1.
        if (frame->pkt_duration > 0) {
            durationUs = av_rescale_q(frame->pkt_duration, stream->time_base, AV_TIME_BASE_Q);
        } else if (track.type == AVBased::STREAM_TYPE_AUDIO && frame->sample_rate > 0) {
            durationUs = av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate);
        } else if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
            durationUs =
                av_rescale(AV_TIME_BASE, stream->avg_frame_rate.den, stream->avg_frame_rate.num);
        }
        if (track.skipUntilMs >= 0 && startUs != AV_NOPTS_VALUE) {
            const int64_t targetUs = track.skipUntilMs * 1000;
            // The frame that covers the target is kept. For a target of 1000 ms and frames of 40
            // ms, the one at 960 ms ends at 1000000 and is dropped, while the one at 980 ms ends
            // at 1020000 and is delivered. Without a length only the start can be compared.
            const bool before =
                durationUs > 0 ? startUs + durationUs <= targetUs : startUs < targetUs;
            if (before) {
                continue;
            }
        }
        // The first frame delivered ends the skipping, in the decoder as well as here. A frame
        // without a timestamp also ends it, as it cannot be compared with the target.
        if (track.skipUntilMs >= 0) {
            track.decoder->skipBefore(AV_NOPTS_VALUE);
        }
        track.skipUntilMs = -1;
        const int64_t ms = startUs == AV_NOPTS_VALUE ? -1 : startUs / 1000;
        // A frame without a time leaves the last known position, which a later switch of track
        // returns to.
        if (ms >= 0) {
            track.lastMs = ms;
        }
        *timeMs = ms;
        *durationMs = durationUs > 0 ? durationUs / 1000 : -1;
        return frame;
    }
}

void MediaFileSource::readVideo(AVBased::ReadFrameResult* result) {
    int64_t ms = -1;
    int64_t duration = -1;
    enginecommon::FramePtr picture = nextWanted(video_, &ms, &duration);
    if (!picture) {
        TARVO_THROW(ERR_END_OF_DATA, "End of file");
    }
    // Read now, because the picture is moved away below.
    const bool key = picture->key_frame != 0;
    decoratePicture(*picture);
    videoFrame_.reset();
    // Pictures leave upright, turned as the stream's display matrix asks
    // (the stream's description gives the upright size).
    videoFrame_ = pictures_.make(std::move(picture));
    if (!video_.turn.empty()) {
        videoFrame_ = engineCall(__LINE__, __FILE__,
                                 [&] { return turner_.run(video_.turn, videoFrame_.get()); });
    }
    // Set after the turning, which puts another frame in place of the first.
    videoFrame_->SetTimeStamp(static_cast<int>(ms));
    result->frame = videoFrame_.get();
    result->audioFrame = nullptr;
    result->streamId = video_.id;
    result->timeStampMs = static_cast<int>(ms);
    result->keyFrame = key;
    result->durationMs = static_cast<int>(duration);
    result->status = AVBased::ReadFrameResult::STATUS_DELIVERED;
}

void MediaFileSource::readAudio(AVBased::ReadFrameResult* result) {
    int64_t ms = -1;
    int64_t duration = -1;
    enginecommon::FramePtr decoded = nextWanted(audio_, &ms, &duration);
    if (!decoded) {
        TARVO_THROW(ERR_END_OF_DATA, "End of file");
    }
    int64_t units = -1;
    if (decoded->best_effort_timestamp != AV_NOPTS_VALUE) {
        const AVStream* stream = reader_.stream(audio_.decoder->streamIndex());
        const int64_t us =
            av_rescale_q(decoded->best_effort_timestamp, stream->time_base, AV_TIME_BASE_Q);
        // Computed from microseconds rather than from ms, which has lost the fraction. The factor
        // is an integer division, so the unit rate has to be a whole multiple of AV_TIME_BASE.
        units = (us - startTime_) * (DecodedAudioFrame::kTimeUnitsPerSecond / AV_TIME_BASE);
    }
    audioFrame_.reset();
    audioFrame_ = samples_.make(decoded.get(), units);
    result->frame = nullptr;
    result->audioFrame = audioFrame_.get();
    result->streamId = audio_.id;
    result->timeStampMs = static_cast<int>(ms);
    result->keyFrame = true;
    result->durationMs = static_cast<int>(duration);
    result->status = AVBased::ReadFrameResult::STATUS_DELIVERED;
}

bool MediaFileSource::ReadFrame(AVBased::ReadFrameResult* result, int streamType, int streamId) {
    return TARVO_BOUNDARY(false, [&] {
        if (result == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (streamType != AVBased::STREAM_TYPE_VIDEO && streamType != AVBased::STREAM_TYPE_AUDIO) {
            TARVO_THROW(ERR_BAD_PARAM, "A media-file source delivers video and audio frames only");
        }
        Track& track = streamType == AVBased::STREAM_TYPE_VIDEO ? video_ : audio_;
        // One lock per track lets picture and sound be read from two threads. The id is checked
        // under it because switchTrack may change it.
        std::lock_guard<std::mutex> lock(track.mutex);
        if (track.id == -1) {
            TARVO_THROW(ERR_NOT_FOUND,
                        (std::string("The source has no ") + streamKindName(track.type) + " stream")
                            .c_str());
        }
        // -1 asks for whatever stream the track currently has.
        if (streamId != -1 && streamId != track.id) {
            TARVO_THROW(ERR_BAD_PARAM, ("Stream " + std::to_string(streamId) + " is not the " +
                                        streamKindName(track.type) + " stream of the source")
                                           .c_str());
        }
        if (&track == &video_) {
            readVideo(result);
        } else {
            readAudio(result);
        }
        succeeded();
        return true;
    });
}

void MediaFileSource::seekLocked(int64_t timeMs) {
    // The caller holds both track mutexes. The target is put into the file's own time: 2000 ms in
    // a file that starts at 1400000 is 3400000.
    if (!reader_.seek(startTime_ + timeMs * 1000)) {
        TARVO_THROW(ERR_BAD_STATE, (std::string("Cannot seek in \"") + reader_.input()->url +
                                    "\" to " + std::to_string(timeMs) + " ms")
                                       .c_str());
    }
    for (Track* track : {&video_, &audio_}) {
        if (track->decoder) {
            // Flushed after the reader has moved, so that nothing decoded from the old position
            // comes out as a frame of the new one.
            track->decoder->flush();
            const AVStream* stream = reader_.stream(track->decoder->streamIndex());
            // The decoder takes the limit in stream ticks (3400000 microseconds are 306000 ticks
            // of 1/90000); skipUntilMs makes nextWanted apply it exactly.
            track->decoder->skipBefore(
                av_rescale_q(startTime_ + timeMs * 1000, AV_TIME_BASE_Q, stream->time_base));
            track->skipUntilMs = timeMs;
            // The target counts as the position at once, so a switch of track before the next read
            // comes back to it.
            track->lastMs = timeMs;
        }
    }
    videoFrame_.reset();
    audioFrame_.reset();
    repositioned();
}

bool MediaFileSource::Seek(uint32_t timeMs) {
    return TARVO_BOUNDARY(false, [&] {
        // scoped_lock takes the two mutexes without risk of deadlock, in whatever order other
        // threads hold them.
        std::scoped_lock lock(video_.mutex, audio_.mutex);
        seekLocked(timeMs);
        succeeded();
        return true;
    });
}

int64_t MediaFileSource::currentPositionMs() const {
    // The picture leads; the sound's position counts only where the video track has none.
    if (video_.lastMs >= 0) {
        return video_.lastMs;
    }
    return audio_.lastMs;
}

bool MediaFileSource::switchTrack(Track& track, int id) {
    return TARVO_BOUNDARY(false, [&] {
        std::scoped_lock lock(video_.mutex, audio_.mutex);
        // Choosing the current stream again changes nothing and costs no seek.
        if (id != track.id) {
            // Taken before the streams change. The seek below moves both tracks there, since they
            // share the reader, so the track that was not switched also resumes from this time.
            const int64_t position = currentPositionMs();
            select(track, id);
            if (&track == &video_) {
                videoFrame_.reset();
            } else {
                audioFrame_.reset();
            }
            // The new stream's packets read so far were dropped: read the
            // file again from where the source stands.
            if (position >= 0) {
                seekLocked(position);
            }
        }
        succeeded();
        return true;
    });
}

bool MediaFileSource::SetVideoStreamID(int id) {
    return switchTrack(video_, id);
}

bool MediaFileSource::SetAudioStreamID(int id) {
    return switchTrack(audio_, id);
}

bool MediaFileSource::SetSubtitleStreamID(int id) {
    return TARVO_BOUNDARY(false, [&] {
        if (id != -1) {
            // Only checks that the stream exists. As no packets are read for subtitles here, the
            // change needs no seek.
            streamIndexOf(id & ~AVBased::STREAM_ID_FORCED_BIT, AVBased::STREAM_TYPE_SUBTITLE);
        }
        subtitleId_ = id;
        succeeded();
        return true;
    });
}

}  // namespace stelvor
