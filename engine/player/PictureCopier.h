// Copies the source's pictures for the player's queue (the source reuses
// its frame at its next read). The copies' memory comes from a pool that
// keeps the buffers of pictures already shown, so playback does not ask
// the system for fresh pages (and have them cleared) at every picture.
//
// Copies hold the visible picture top-down in the source's pixel format,
// with the source frame's time stamp and values; owned by whoever takes
// them (Release deletes), their buffers return to the pool on release,
// even after the copier is gone. One thread at a time.
#pragma once

#include "AvHandles.h"
#include "MediaItems.h"

namespace lumeran {

class PictureCopier {
public:
    PictureCopier() = default;
    ~PictureCopier();
    PictureCopier(const PictureCopier&) = delete;
    PictureCopier& operator=(const PictureCopier&) = delete;

    // Throws EngineError for a frame that cannot be read (ViewPicture's
    // reasons), std::bad_alloc when memory runs out.
    OwnedFrame copy(AVBased::IRawVideoFrame* frame);

private:
    AVBufferPool* pool_ = nullptr;
    int poolSize_ = 0;
};

}  // namespace lumeran
