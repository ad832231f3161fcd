#include "Playback.h"

#include <algorithm>
#include <chrono>

#include "BaseException.h"
#include "EngineError.h"
#include "PlayerLog.h"
#include "QtSoundOutput.h"
#include "SilentSoundOutput.h"

namespace lumeran {
namespace {

// The longest a step waits for the reader's next picture before it gives
// up (a source that stalls must not freeze the caller for good).
constexpr auto kStepPatience = std::chrono::seconds(10);
// How far a backward step looks back when the first try found no earlier
// picture (durations unknown), growing each time.
constexpr int64_t kStepBackMs = 40;
constexpr int kStepBackTries = 6;

// Reads the first item of a side; false with the reason logged when it
// delivers none.
bool readFirst(ReadingSide& side, uint64_t serial, const char* what, std::string* reason) {
    try {
        if (side.readNext(serial)) {
            return true;
        }
        *reason = side.failure();
    } catch (const std::exception& e) {
        *reason = e.what();
    }
    if (!reason->empty()) {
        logLine(kLogInfo, std::string("No ") + what + " to play: " + *reason);
    }
    return false;
}

}  // namespace

Playback::Playback(AVBased::IAVSource* source, SoundFormat format, VideoCallbackSlot& video,
                   AudioCallbackSlot& audio)
    : source_(source), pictures_(source), sounds_(source, format) {
    // A source played before stands where it was left: start at its start
    // (one that cannot seek plays from where it stands).
    if (!source_->Seek(0)) {
        logLine(kLogInfo, std::string("The source plays from where it stands: ") +
                              GetTarvoException()->GetMessage());
    }
    std::string pictureReason;
    std::string soundReason;
    const bool picture = readFirst(pictures_, state_.serial, "pictures", &pictureReason);
    const bool sound = readFirst(sounds_, state_.serial, "sound", &soundReason);
    if (!picture && !sound) {
        const std::string reason = !pictureReason.empty() ? pictureReason : soundReason;
        throw enginecommon::EngineError(
            ERR_EMPTY_OBJECT,
            "The source has nothing to play" + (reason.empty() ? "" : ": " + reason));
    }
    {
        std::lock_guard<std::mutex> lock(state_.mutex);
        pictures_.store(state_, picture);
        sounds_.store(state_, sound);
        if (!state_.pictures.empty()) {
            state_.positionMs = state_.pictures.front()->timeMs;
        } else if (!state_.sounds.empty()) {
            state_.positionMs = static_cast<int64_t>(std::max(0.0, state_.sounds.front().timeMs));
        }
        state_.clock.set(static_cast<double>(state_.positionMs), false);
    }
    startOutput(format, audio);
    presenter_ = std::make_unique<PicturePresenter>(state_, video);
    pictureThread_ = std::thread([this] { runReadingSide(state_, pictures_); });
    soundThread_ = std::thread([this] { runReadingSide(state_, sounds_); });
}

Playback::~Playback() {
    {
        std::lock_guard<std::mutex> lock(state_.mutex);
        state_.quit = true;
        state_.changed.notify_all();
    }
    output_.reset();
    presenter_.reset();
    if (pictureThread_.joinable()) {
        pictureThread_.join();
    }
    if (soundThread_.joinable()) {
        soundThread_.join();
    }
}

void Playback::startOutput(SoundFormat format, AudioCallbackSlot& audio) {
    bool sound = false;
    {
        std::lock_guard<std::mutex> lock(state_.mutex);
        sound = !state_.sounds.empty();
    }
    if (sound) {
        output_ = QtSoundOutput::open(state_, audio, format);
    }
    if (!output_) {
        output_ = std::make_unique<SilentSoundOutput>(state_, audio, format);
    }
}

void Playback::wakeAll(std::unique_lock<std::mutex>& lock) {
    state_.changed.notify_all();
    output_->wake();
}

void Playback::play() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    if (state_.endOfMedia()) {
        // At the end (playing through or not), Play starts over.
        lock.unlock();
        seekSource(0, false);
        lock.lock();
    } else if (state_.playing) {
        return;
    }
    state_.playing = true;
    // The clock starts with the next picture (or, without pictures, the
    // next sound), so that the first one is never late however long its
    // thread takes to wake.
    state_.presentNext = false;
    state_.clockHeld = true;
    wakeAll(lock);
}

void Playback::pauseLocked() {
    if (!state_.playing) {
        return;
    }
    state_.playing = false;
    state_.clock.pause();
    if (state_.clockHeld) {
        // The picture the clock waited for is shown when paused, unless it
        // already was (warming up).
        state_.presentNext = !state_.warmingUp;
        state_.clockHeld = false;
        state_.warmingUp = false;
    }
}

void Playback::pause() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    pauseLocked();
    wakeAll(lock);
}

void Playback::stop() {
    pause();
    seekSource(0, false);
    std::lock_guard<std::mutex> lock(state_.mutex);
    state_.current.reset();
}

bool Playback::seekSource(uint32_t timeMs, bool show) {
    std::unique_lock<std::mutex> lock(state_.mutex);
    state_.newGeneration();
    state_.gateClosed = true;
    state_.changed.notify_all();
    state_.changed.wait(lock, [&] { return state_.activeReads == 0; });
    lock.unlock();
    const bool sought = source_->Seek(timeMs);
    CBaseException failure;
    if (!sought) {
        failure.Assign(GetTarvoException());
    }
    lock.lock();
    state_.gateClosed = false;
    state_.positionMs = timeMs;
    state_.clock.set(timeMs, false);
    if (state_.playing) {
        state_.clockHeld = true;
    } else {
        state_.presentNext = show;
    }
    wakeAll(lock);
    if (!sought) {
        if (failure.GetCode() == 0) {
            failure.Set(ERR_UNEXPECTED, "The source cannot seek", __LINE__, __FILE__);
        }
        throw failure;
    }
    return true;
}

bool Playback::seek(uint32_t timeMs) {
    return seekSource(timeMs, true);
}

bool Playback::nextFrame() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    pauseLocked();
    state_.presentNext = false;
    state_.changed.wait_for(lock, kStepPatience, [&] {
        return state_.quit || !state_.pictures.empty() || state_.videoEnded;
    });
    if (state_.pictures.empty()) {
        wakeAll(lock);
        return false;
    }
    PicturePtr picture = state_.pictures.front();
    state_.pictures.pop_front();
    state_.pending = picture;
    state_.makeCurrent(picture);
    state_.clock.set(static_cast<double>(picture->timeMs), false);
    wakeAll(lock);
    return true;
}

bool Playback::previousFrame() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    pauseLocked();
    const PicturePtr shown = state_.current;
    const int64_t from = shown ? shown->timeMs : state_.positionMs;
    int64_t back = shown && shown->durationMs > 1 ? shown->durationMs / 2 : 1;
    for (int attempt = 0; attempt < kStepBackTries; ++attempt) {
        const int64_t target = std::max<int64_t>(0, from - back);
        lock.unlock();
        seekSource(static_cast<uint32_t>(target), false);
        lock.lock();
        // Decode forward from there: the last picture before the one shown
        // is the previous one.
        PicturePtr previous;
        for (;;) {
            state_.changed.wait_for(lock, kStepPatience, [&] {
                return state_.quit || !state_.pictures.empty() || state_.videoEnded;
            });
            if (state_.pictures.empty() || state_.pictures.front()->timeMs >= from) {
                break;
            }
            previous = state_.pictures.front();
            state_.pictures.pop_front();
            state_.changed.notify_all();
        }
        // The picture shown already must not come again as the next one.
        if (!state_.pictures.empty() && state_.pictures.front()->timeMs == from && !previous) {
            state_.pictures.pop_front();
        }
        if (previous) {
            state_.pending = previous;
            state_.makeCurrent(previous);
            state_.clock.set(static_cast<double>(previous->timeMs), false);
            wakeAll(lock);
            return true;
        }
        if (target == 0 || state_.quit) {
            break;
        }
        back = std::max(back * 4, kStepBackMs);
    }
    // Nothing before it: the picture shown stays.
    state_.positionMs = from;
    state_.clock.set(static_cast<double>(from), false);
    wakeAll(lock);
    return false;
}

bool Playback::refresh() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    if (!state_.current) {
        return false;
    }
    state_.refresh = true;
    wakeAll(lock);
    return true;
}

AVBased::IRawVideoFrame* Playback::currentFrame() {
    PicturePtr picture;
    {
        std::lock_guard<std::mutex> lock(state_.mutex);
        picture = state_.current;
    }
    if (!picture) {
        return nullptr;
    }
    AVBased::IRawVideoFrame* copy = picture->frame->Clone();
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    return copy;
}

bool Playback::currentTimes(int* timeMs, int* durationMs) {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (!state_.current) {
        return false;
    }
    *timeMs = static_cast<int>(state_.current->timeMs);
    *durationMs = static_cast<int>(std::max<int64_t>(0, state_.current->durationMs));
    return true;
}

uint32_t Playback::position() {
    std::lock_guard<std::mutex> lock(state_.mutex);
    return static_cast<uint32_t>(std::clamp<int64_t>(state_.position(), 0, UINT32_MAX));
}

bool Playback::endOfMedia() {
    std::lock_guard<std::mutex> lock(state_.mutex);
    return state_.endOfMedia();
}

}  // namespace lumeran
