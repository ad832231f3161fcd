#include "PicturePresenter.h"

#include <chrono>

#include "TarvoRuntime.h"

namespace lumeran {
namespace {

// A picture this close to its time is shown rather than waited for.
constexpr double kDueWithinMs = 0.5;

}  // namespace

PicturePresenter::PicturePresenter(PlaybackState& state, VideoCallbackSlot& callback)
    : state_(state), callback_(callback), thread_([this] { run(); }) {}

PicturePresenter::~PicturePresenter() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

PicturePtr PicturePresenter::next(std::unique_lock<std::mutex>& lock) {
    PlaybackState& s = state_;
    if (s.refresh) {
        s.refresh = false;
        return s.current;
    }
    if (s.pending) {
        PicturePtr picture = std::move(s.pending);
        s.pending.reset();
        return picture;
    }
    if (s.pictures.empty() || !(s.playing || s.presentNext)) {
        s.changed.wait(lock);
        return nullptr;
    }
    if (s.presentNext || (s.clockHeld && !s.warmingUp)) {
        // The first picture after Play or a seek shows at once; a held clock
        // starts from it once the reader is ahead.
        PicturePtr picture = s.pictures.front();
        s.pictures.pop_front();
        s.presentNext = false;
        if (s.clockHeld) {
            s.warmingUp = true;
            s.warmingFromMs = static_cast<double>(picture->timeMs);
            s.warmingSince = std::chrono::steady_clock::now();
        } else {
            s.releaseClock(static_cast<double>(picture->timeMs));
        }
        s.makeCurrent(picture);
        return picture;
    }
    if (s.warmingUp) {
        const double waited = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - s.warmingSince)
                                  .count();
        if (s.pictureRoom() && !s.videoEnded && waited < PlaybackState::kWarmUpMs) {
            s.changed.wait_for(
                lock, std::chrono::duration<double, std::milli>(PlaybackState::kWarmUpMs - waited));
            return nullptr;
        }
        s.releaseClock(s.warmingFromMs);
    }
    const double now = s.clock.now();
    const PicturePtr& head = s.pictures.front();
    const double wait = static_cast<double>(head->timeMs) - now;
    if (wait > kDueWithinMs) {
        s.changed.wait_for(lock, std::chrono::duration<double, std::milli>(wait));
        return nullptr;
    }
    // Late: skip it when the following picture is due as well.
    if (s.pictures.size() >= 2 && static_cast<double>(s.pictures[1]->timeMs) <= now) {
        s.pictures.pop_front();
        ++dropped_;
        s.changed.notify_all();
        return nullptr;
    }
    PicturePtr picture = head;
    s.pictures.pop_front();
    s.makeCurrent(picture);
    return picture;
}

void PicturePresenter::run() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    while (!state_.quit) {
        PicturePtr picture = next(lock);
        if (!picture || state_.quit) {
            continue;
        }
        // Room in the queue, and the shown picture for a waiting step.
        state_.changed.notify_all();
        lock.unlock();
        callback_.call(picture->frame.get());
        ++presented_;
        lock.lock();
    }
    lock.unlock();
    ReleaseTarvoException();
}

}  // namespace lumeran
