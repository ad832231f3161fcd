/*
 * Opens a source and a player for a test and records what the player's callbacks deliver. A test
 * calls openSource, hands the source to openPlayer, puts a Watcher on the player and then plays,
 * steps or seeks. The callbacks append to the Watcher's lists under its mutex and signal its
 * condition variable, and the getters return copies made under the same mutex, so a test can read
 * while playback runs. waitForPicture sleeps on that signal, whereas waitForEnd and
 * waitForPosition poll the player itself.
 */
#include "PlayerKit.h"

#include <gtest/gtest.h>

#include "TestMedia.h"

namespace PlayerKit {

OpenedSource::~OpenedSource() {
    // A source goes before its importer, the importer before the manager.
    source.reset();
    // The manager needs no line here: members are destroyed after this body, so it goes last.
    importer.reset();
}

std::unique_ptr<OpenedSource> openSource(const std::string& path,
                                         const std::function<void(AVBased::IAVManager&)>& prepare) {
    auto opened = std::make_unique<OpenedSource>();
    opened->manager = EngineHandles::makeManager();
    // Calling an empty std::function would throw, and the default is an empty one.
    if (prepare) {
        prepare(*opened->manager);
    }
    opened->importer.reset(opened->manager->CreateImporterByFile(path.c_str()));
    if (!opened->importer) {
        ADD_FAILURE() << "no importer for " << path << ": " << GetTarvoException()->GetMessage();
        // The result itself is never null. After a failure its source is, so callers check
        // opened->source.
        return opened;
    }
    opened->source.reset(opened->importer->CreateRawSource(0, 0, 0));
    if (!opened->source) {
        ADD_FAILURE() << "no source of " << path << ": " << GetTarvoException()->GetMessage();
    }
    return opened;
}

// Null comes back only when no player could be created. When Open fails the test is marked failed,
// but the player is still returned, not open.
PlayerPtr openPlayer(AVBased::IAVSource* source, int channels, int rate) {
    PlayerPtr player(CreatePlayer());
    if (!player) {
        ADD_FAILURE() << "no player: " << GetTarvoException()->GetMessage();
        return player;
    }
    player->SetAVSource(source);
    if (!player->Open(channels, rate, 3, 0, 3)) {
        ADD_FAILURE() << "Open failed: " << GetTarvoException()->GetMessage();
    }
    return player;
}

// The player gets the bare address of this object and the Watcher keeps a bare pointer to the
// player, so the Watcher has to be destroyed first: declare it after the player.
Watcher::Watcher(AVBased::IPlayer* player) : player_(player) {
    player_->SetVideoCallback(&Watcher::onPicture, this);
    player_->SetAudioCallback(&Watcher::onSound, this);
}

Watcher::~Watcher() {
    player_->SetVideoCallback(nullptr, nullptr);
    player_->SetAudioCallback(nullptr, nullptr);
}

int Watcher::onPicture(void* user, AVBased::IRawVideoFrame* frame) {
    auto* self = static_cast<Watcher*>(user);
    Picture picture;
    picture.number = TestMedia::counterOf(frame);
    picture.timeMs = frame->GetTimeStamp();
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Read under the lock that onSound adds under, so the figure matches the sound blocks recorded
    // before this picture.
    picture.soundBeforeMs = self->soundMs_;
    self->pictures_.push_back(picture);
    self->threads_.insert(std::this_thread::get_id());
    self->changed_.notify_all();
    return 1;
}

void Watcher::onSound(void* user, int16_t* samples, int bytes, int rate, int channels, int) {
    auto* self = static_cast<Watcher*>(user);
    Sound sound;
    sound.bytes = bytes;
    sound.rate = rate;
    sound.channels = channels;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->sounds_.push_back(sound);
    if (channels > 0 && rate > 0) {
        // Samples are 16 bits, two bytes each: 17640 bytes of 2 channels at 44100 are 4410 samples
        // a channel, which is 100 ms.
        self->soundMs_ += bytes / 2.0 / channels * 1000.0 / rate;
    }
    if (channels > 0) {
        // Channels are interleaved, so stepping by their count picks the first one; a count of 0
        // would never advance. An incomplete last group is dropped: 10 bytes of 2 channels hold 5
        // values, and only those at 0 and 2 are taken.
        for (int i = 0; i + channels <= bytes / 2; i += channels) {
            self->samples_.push_back(samples[i]);
        }
    }
    self->threads_.insert(std::this_thread::get_id());
    self->changed_.notify_all();
}

std::vector<Watcher::Picture> Watcher::pictures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
}

std::vector<Watcher::Sound> Watcher::sounds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sounds_;
}

std::vector<int16_t> Watcher::samples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
}

std::set<std::thread::id> Watcher::threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
}

bool Watcher::waitForPicture(size_t skip, const std::function<bool(const Picture&)>& test,
                             std::chrono::milliseconds patience) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Each wake scans again from skip, so a picture recorded before the call counts too. test runs
    // with the mutex held and must not call this Watcher's getters, which would lock it a second
    // time.
    return changed_.wait_for(lock, patience, [&] {
        for (size_t i = skip; i < pictures_.size(); ++i) {
            if (test(pictures_[i])) {
                return true;
            }
        }
        return false;
    });
}

Watcher::Picture Watcher::nextPicture(size_t skip) {
    if (!waitForPicture(skip, [](const Picture&) { return true; })) {
        ADD_FAILURE() << "no picture was shown";
        return Picture();
    }
    // The wait has released the lock, but pictures_ only ever grows, so the index is still valid.
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_[skip];
}

bool waitForEnd(AVBased::IPlayer* player, std::chrono::milliseconds patience) {
    const Clock::time_point deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        if (player->IsEndOfMedia()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool waitForPosition(AVBased::IPlayer* player, uint32_t pastMs,
                     std::chrono::milliseconds patience) {
    const Clock::time_point deadline = Clock::now() + patience;
    // A position equal to pastMs keeps waiting, so pastMs 0 means "has moved at all". The position
    // is looked at before the deadline, so one already past succeeds even without patience.
    while (player->GetPosition() <= pastMs) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace PlayerKit
