// One reading side of the player (pictures or sound): a thread that reads
// its stream type from the source into its queue, ahead of the output, up
// to the queue's bound.
//
// runReadingSide is the thread's body: it waits (without CPU) while the
// queue is full, the stream has ended or the reading gate is closed, reads
// one item with the state's lock released, and queues it only when no seek
// came in between. It returns once the state says quit.
#pragma once

#include <cstdint>
#include <string>

#include "AVBased/avbase_types.h"
#include "AVBased/avsource.h"
#include "PlaybackState.h"

namespace lumeran {

class ReadingSide {
public:
    virtual ~ReadingSide() = default;

    // Under the state's lock: the side's queue takes another item and its
    // stream has not ended.
    virtual bool wantsMore(const PlaybackState& state) const = 0;
    // Without the lock: reads the next item of generation serial into the
    // side's hand. False at the end of the stream or on a failure (the reason
    // is kept in failure()).
    virtual bool readNext(uint64_t serial) = 0;
    // Under the lock, when the generation the read began in is still the
    // current one: queues the item in hand (read true) or marks the end.
    virtual void store(PlaybackState& state, bool read) = 0;

    // Why the last readNext failed, "" at a plain end of the stream.
    const std::string& failure() const { return failure_; }

protected:
    // Reads one frame of type from source; true when one was delivered.
    // Otherwise records the reason (a plain end leaves it empty).
    bool readFrame(AVBased::IAVSource* source, int type, AVBased::ReadFrameResult& result);

private:
    std::string failure_;
};

void runReadingSide(PlaybackState& state, ReadingSide& side);

}  // namespace lumeran
