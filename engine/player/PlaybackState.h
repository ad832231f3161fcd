// What the threads of one opened source share: the seek generation, the
// reading gate, the picture and sound queues, what is shown, and the clock.
//
// Every field below the clock is guarded by mutex; changed is notified
// (to all) on every change a waiting thread may care for. No thread holds
// mutex across a decode or a callback: the readers read with it released
// and the reading gate lets a seek wait until no read is under way.
//
// Generations: a seek bumps serial and empties the queues; an item read in
// an older generation is dropped where it meets the new one, so nothing
// stops or restarts to seek.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>

#include "MediaClock.h"
#include "MediaItems.h"

namespace lumeran {

class PlaybackState {
public:
    // Pictures decoded ahead, and milliseconds of sound.
    static constexpr size_t kPictureLimit = 8;
    static constexpr double kSoundLimitMs = 500.0;
    // Sound that ends this far before the clock is not played any more (what
    // a step or the first picture after a seek left behind).
    static constexpr double kStaleSoundMs = 100.0;
    // The longest the clock stays at the first picture after Play or a seek
    // while the reader gets ahead.
    static constexpr double kWarmUpMs = 250.0;

    std::mutex mutex;
    std::condition_variable changed;
    MediaClock clock;

    uint64_t serial = 1;
    bool quit = false;
    bool playing = false;
    // At Play, and after a seek while playing, the clock waits for the next
    // picture (or, without pictures, the next sound block).
    bool clockHeld = false;
    // That picture is shown at once; the clock then stays at it (warming up)
    // until the reader is ahead (its queue full, or no picture left to
    // read) or kWarmUpMs have passed, so that the pictures after it do not
    // come late while the decoder's threads get going.
    bool warmingUp = false;
    double warmingFromMs = 0.0;
    std::chrono::steady_clock::time_point warmingSince;

    // The reading gate: a seek closes it and waits until no read is under
    // way; readers start a read only while it is open.
    bool gateClosed = false;
    int activeReads = 0;

    std::deque<PicturePtr> pictures;
    bool videoEnded = false;   // the video side read its last picture (or has none)
    PicturePtr current;        // the picture shown last (or chosen by a step)
    PicturePtr pending;        // chosen by a step, for the presenter to show
    bool presentNext = false;  // show the next queued picture while not playing
    bool refresh = false;      // show current again
    int64_t positionMs = 0;    // time of current, or of the last seek

    std::deque<SoundBlock> sounds;
    double queuedSoundMs = 0.0;
    bool audioEnded = false;
    // End of the last sound block handed to the output.
    double soundEndMs = -std::numeric_limits<double>::infinity();

    bool pictureRoom() const { return pictures.size() < kPictureLimit; }
    bool soundRoom() const { return queuedSoundMs < kSoundLimitMs; }

    // No picture is left to show.
    bool videoFinished() const { return videoEnded && pictures.empty() && !pending; }
    // No sound is left, and the clock has passed the end of what was played.
    bool soundFinished() const {
        return audioEnded && sounds.empty() && clock.now() + 1.0 >= soundEndMs;
    }
    bool endOfMedia() const { return videoFinished() && soundFinished(); }

    // The position GetPosition reports: the picture shown while pictures
    // come; the clock once they have ended (sound only, or sound outlasting
    // the pictures), held at the end of the sound.
    int64_t position() const;

    // Starts a new generation: empties the queues and forgets the ends and
    // what a step or refresh asked for.
    void newGeneration();
    // Makes picture the one shown.
    void makeCurrent(const PicturePtr& picture);
    // Places the clock at timeMs (running while playing) and lets it go if
    // it was held.
    void releaseClock(double timeMs);

    void pushSound(SoundBlock block);
    SoundBlock popSound();
};

}  // namespace lumeran
