// The picture side of the player: reads the source's pictures into the
// picture queue, each a copy of the player's own (PictureCopier.h),
// stamped with its time and generation.
//
// readNext runs on the reading thread only (and once in Open, before the
// thread starts); store under the state's lock.
#pragma once

#include "PictureCopier.h"
#include "ReadingSide.h"

namespace lumeran {

class PictureReader final : public ReadingSide {
public:
    explicit PictureReader(AVBased::IAVSource* source) : source_(source) {}

    bool wantsMore(const PlaybackState& state) const override;
    bool readNext(uint64_t serial) override;
    void store(PlaybackState& state, bool read) override;

private:
    AVBased::IAVSource* source_;
    PictureCopier copier_;
    PicturePtr inHand_;
    uint64_t serial_ = 0;
    int64_t nextTimeMs_ = 0;  // for pictures that come without a time
};

}  // namespace lumeran
