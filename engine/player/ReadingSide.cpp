/*
 * Runs the loop that reads ahead from a source for one stream, and sorts a plain end of the stream
 * from a failure. Each round waits for room and an open gate, reads with the lock released, and
 * stores the outcome under the lock again.
 */
#include "ReadingSide.h"

#include "PlayerLog.h"
#include "TarvoRuntime.h"

namespace lumeran {

bool ReadingSide::readFrame(AVBased::IAVSource* source, int type,
                            AVBased::ReadFrameResult& result) {
    result = AVBased::ReadFrameResult();
    if (source->ReadFrame(&result, type, -1) &&
        result.status == AVBased::ReadFrameResult::STATUS_DELIVERED) {
        failure_.clear();
        return true;
    }
    const ITarvoException* error = GetTarvoException();
    if (error->GetCode() == ERR_END_OF_DATA) {
        failure_.clear();
    } else {
        failure_ = *error->GetMessage() ? error->GetMessage() : "the source delivered nothing";
    }
    return false;
}

void runReadingSide(PlaybackState& state, ReadingSide& side) {
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;) {
        state.changed.wait(
            lock, [&] { return state.quit || (!state.gateClosed && side.wantsMore(state)); });
        if (state.quit) {
            break;
        }
        // Remembered to spot a seek during the read: an item begun in generation 4 is not stored
        // once the state is at 5.
        const uint64_t serial = state.serial;
        ++state.activeReads;
        lock.unlock();
        bool read = false;
        try {
            read = side.readNext(serial);
        } catch (const std::exception& e) {
            // After an exception read is still false, so the side stores an end and the thread
            // lives on for a later seek.
            logLine(kLogError, std::string("Reading stopped: ") + e.what());
        }
        lock.lock();
        // Counted down for an outdated read too, because a seek waits for this to reach zero.
        --state.activeReads;
        if (serial == state.serial) {
            side.store(state, read);
        }
        state.changed.notify_all();
    }
    // The error object of this thread goes with it.
    ReleaseTarvoException();
}

}  // namespace lumeran
