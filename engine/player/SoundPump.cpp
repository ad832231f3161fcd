/*
 * Feeds queued sound to the audio device from a timer and keeps the playback clock close to what
 * the device has taken. Each tick first deals with quit, a seek and a pause, then fills the
 * device's free space or, once the device has failed, hands out blocks by the clock alone. The
 * timer stops whenever there is nothing to do, so a wake is needed after play, a seek or a quit.
 * The state's lock is held throughout a tick except around the audio callback.
 */
#include "SoundPump.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "PlayerLog.h"

namespace lumeran {
namespace {

constexpr int kTickMs = 10;
// How far the clock may be from what the device takes before it follows
// the device (more than a device's own chunks and buffers).
constexpr double kDriftMs = 250.0;
// A device holding sound that takes none for this long has stopped.
constexpr double kStalledMs = 1500.0;

QAudioFormat formatOf(const SoundFormat& sound) {
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channels);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

}  // namespace

// The timer is a child of the pump and so moves to the sound thread with it. NaN in the two times
// means that nothing has been written or taken yet.
SoundPump::SoundPump(PlaybackState& state, AudioCallbackSlot& callback, SoundFormat format)
    : state_(state),
      callback_(callback),
      format_(format),
      timer_(this),
      writtenEndMs_(std::numeric_limits<double>::quiet_NaN()),
      takenMs_(std::numeric_limits<double>::quiet_NaN()) {
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SoundPump::tick);
}

SoundPump::~SoundPump() = default;

bool SoundPump::start() {
    const QAudioFormat format = formatOf(format_);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || !device.isFormatSupported(format)) {
        return false;
    }
    // Created here and not in the constructor, because start runs on the thread whose event loop
    // serves the device.
    output_ = std::make_unique<QAudioOutput>(device, format);
    device_ = output_->start();
    if (device_ == nullptr || deviceFailed()) {
        output_.reset();
        device_ = nullptr;
        return false;
    }
    logLine(kLogInfo, "Sound goes to \"" + device.deviceName().toStdString() + "\"");
    std::lock_guard<std::mutex> lock(state_.mutex);
    // Taking over the current generation keeps the first tick from restarting a device that has
    // just been opened.
    serial_ = state_.serial;
    return true;
}

// An underrun is left out on purpose: it only means that the device ran short of sound for a
// while.
bool SoundPump::deviceFailed() const {
    const QAudio::Error error = output_->error();
    return error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError;
}

void SoundPump::wake() {
    if (!timer_.isActive()) {
        timer_.start();
    }
    // Ticks at once, so that a pause or seek does not wait for the next timer interval.
    tick();
}

void SoundPump::shutdown() {
    timer_.stop();
    if (output_) {
        output_->stop();
        output_.reset();
        device_ = nullptr;
    }
}

// Called with the state's lock held when the generation has changed. A device that has failed is
// not tried again; only the bookkeeping is reset.
void SoundPump::restartDevice() {
    pending_.clear();
    pendingOffset_ = 0;
    starting_ = true;
    writtenEndMs_ = std::numeric_limits<double>::quiet_NaN();
    takenMs_ = std::numeric_limits<double>::quiet_NaN();
    if (!failed_ && output_) {
        // What the device holds belongs to the old position.
        output_->stop();
        device_ = output_->start();
        if (device_ == nullptr || deviceFailed()) {
            failed_ = true;
        }
    }
}

void SoundPump::tick() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    if (state_.quit || !output_) {
        timer_.stop();
        return;
    }
    if (serial_ != state_.serial) {
        serial_ = state_.serial;
        restartDevice();
    }
    if (!state_.playing) {
        if (!failed_ && output_->state() != QAudio::SuspendedState) {
            // Suspending keeps the sound already in the device, so resuming goes on where it
            // paused.
            output_->suspend();
        }
        timer_.stop();
        return;
    }
    if (!failed_ && deviceFailed()) {
        logLine(kLogWarning, "The audio device failed; playing on without sound");
        failed_ = true;
    }
    if (failed_) {
        feedByClock(lock);
    } else {
        feedDevice(lock);
    }
}

// Expects the lock held and returns with it held. Writes until the device is full or no block is
// left, then compares the clock with the device.
void SoundPump::feedDevice(std::unique_lock<std::mutex>& lock) {
    if (output_->state() == QAudio::SuspendedState) {
        output_->resume();
        // The device took nothing while paused.
        takenAt_ = std::chrono::steady_clock::now();
        // Lets nextSound drop blocks that a step has left behind the clock; this ends with the
        // first block taken.
        starting_ = true;
    }
    const double bytesPerMs = format_.bytesPerSecond() / 1000.0;
    const size_t frameBytes = static_cast<size_t>(format_.channels) * 2;
    for (;;) {
        if (pendingOffset_ >= pending_.size()) {
            SoundBlock block;
            double unused = 0.0;
            if (nextSound(state_, false, starting_, &block, &unused) != SoundTake::Taken) {
                break;
            }
            starting_ = false;
            const uint64_t serial = state_.serial;
            lock.unlock();
            offerSound(callback_, block, format_);
            lock.lock();
            // The callback ran without the lock, so a seek or pause may have come in between, and
            // this block must not reach the device.
            if (serial != state_.serial || !state_.playing) {
                return;  // the next tick starts over
            }
            const char* bytes = reinterpret_cast<const char*>(block.samples.data());
            pending_.assign(bytes, bytes + block.samples.size() * sizeof(int16_t));
            pendingOffset_ = 0;
            pendingTimeMs_ = block.timeMs;
        }
        const qint64 room = output_->bytesFree();
        size_t count = std::min(static_cast<size_t>(std::max<qint64>(room, 0)),
                                pending_.size() - pendingOffset_);
        // Only whole frames are written, or the channels would get out of step: in stereo a frame
        // has 4 bytes, so 1023 free bytes take 1020.
        count -= count % frameBytes;
        if (count == 0) {
            break;
        }
        const qint64 written = device_->write(pending_.data() + pendingOffset_, count);
        // What the device did not accept stays in pending_ from the offset on and is written at a
        // later tick.
        if (written <= 0) {
            break;
        }
        pendingOffset_ += static_cast<size_t>(written);
        // Keeps the time of the first byte not yet written: at 192 bytes per millisecond, 1920
        // bytes move it on by 10 ms.
        pendingTimeMs_ += written / bytesPerMs;
        writtenEndMs_ = pendingTimeMs_;
    }
    const qint64 buffered = output_->bufferSize() - output_->bytesFree();
    if (!std::isnan(writtenEndMs_)) {
        // What is written but still buffered has not been taken: with sound written up to 2000 ms
        // and 100 ms of it buffered, the device has taken it up to 1900 ms.
        followDevice(writtenEndMs_ - std::max<qint64>(buffered, 0) / bytesPerMs, buffered > 0);
    }
    // Stops only when the device, the pending bytes and the queue are all empty and the stream has
    // ended; a queue that is merely empty may fill again.
    if (buffered <= 0 && pendingOffset_ >= pending_.size() && state_.sounds.empty() &&
        state_.audioEnded) {
        timer_.stop();
    }
}

void SoundPump::followDevice(double takenMs, bool holding) {
    const auto now = std::chrono::steady_clock::now();
    // Only progress resets takenAt_, so the time since then tells how long the device has taken
    // nothing.
    if (std::isnan(takenMs_) || takenMs > takenMs_) {
        takenMs_ = takenMs;
        takenAt_ = now;
        // When the device takes sound, what it took is about what is heard.
        // It takes in chunks and plays from buffers of its own, so small
        // differences are its rhythm; a large one is a device that stalled
        // or drifted from the clock, which then follows the device.
        if (std::fabs(state_.clock.now() - takenMs) > kDriftMs) {
            state_.clock.update(takenMs, now);
        }
    }
    const double sinceMs = std::chrono::duration<double, std::milli>(now - takenAt_).count();
    // A device with an empty buffer has nothing to take, so only one that still holds sound counts
    // as stalled. From the next tick on, feedByClock takes over.
    if (holding && sinceMs > kStalledMs) {
        logLine(kLogWarning, "The audio device stopped taking sound; playing on without it");
        failed_ = true;
    }
}

void SoundPump::feedByClock(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        SoundBlock block;
        double waitMs = 0.0;
        // A block that is not due yet ends the loop and waitMs goes unused, since the running
        // timer asks again at its next tick.
        if (nextSound(state_, true, true, &block, &waitMs) != SoundTake::Taken) {
            return;
        }
        lock.unlock();
        offerSound(callback_, block, format_);
        lock.lock();
    }
}

}  // namespace lumeran
