/*
 * Reads in two phases, so that decoding and copying need no state lock: readNext prepares one
 * picture in inHand_, and store then queues it or marks the video as ended.
 */
#include "PictureReader.h"

#include <memory>

namespace lumeran {
namespace {

// Spacing assumed for pictures that tell neither their time nor their
// duration.
constexpr int64_t kFallbackDurationMs = 40;

}  // namespace

bool PictureReader::wantsMore(const PlaybackState& state) const {
    return !state.videoEnded && state.pictureRoom();
}

bool PictureReader::readNext(uint64_t serial) {
    inHand_.reset();
    // A new generation must not continue the estimated times of the previous one.
    if (serial != serial_) {
        serial_ = serial;
        nextTimeMs_ = 0;
    }
    AVBased::ReadFrameResult result;
    if (!readFrame(source_, AVBased::STREAM_TYPE_VIDEO, result) || result.frame == nullptr) {
        return false;
    }
    auto picture = std::make_shared<Picture>();
    picture->frame = copier_.copy(result.frame);
    // A negative time stamp means none was given. After a picture at 1000 ms without a duration,
    // an untimed one gets 1040.
    picture->timeMs = result.timeStampMs >= 0 ? result.timeStampMs : nextTimeMs_;
    picture->durationMs = result.durationMs > 0 ? result.durationMs : -1;
    picture->frame->SetTimeStamp(static_cast<int>(picture->timeMs));
    picture->serial = serial;
    nextTimeMs_ =
        picture->timeMs + (picture->durationMs > 0 ? picture->durationMs : kFallbackDurationMs);
    inHand_ = std::move(picture);
    return true;
}

// A read that yielded no picture ends the video until newGeneration clears the mark.
void PictureReader::store(PlaybackState& state, bool read) {
    if (read && inHand_) {
        state.pictures.push_back(std::move(inHand_));
    } else {
        state.videoEnded = true;
    }
    inHand_.reset();
}

}  // namespace lumeran
