// The crop/pan object: describes the part of a frame inside margins, without
// copying. The result is a frame of the object's own over the given frame's
// memory: valid until the next Crop or Release, and only while the given
// frame is.
//
// Left and top edges of formats whose samples come in groups (4:2:2 packed
// pairs, one-bit pixels) move back to the start of their group, keeping the
// cropped size; chroma planes of subsampled planar formats start at the
// chroma sample that covers the left and top edge. One thread at a time.
#pragma once

#include <memory>

#include "AVBased/image.h"
#include "VideoFrame.h"

namespace medabri {

class RawVideoFrameCropPan final : public AVBased::IRawVideoFrameCropPan {
public:
    void Release() override;
    // ERR_BAD_PARAM for a negative margin.
    bool SetMargins(int left, int top, int right, int bottom) override;
    // ERR_BAD_POINTER for a null frame or plane; ERR_BAD_PARAM for margins
    // that leave nothing or a format without FFmpeg layout.
    AVBased::IRawVideoFrame* Crop(AVBased::IRawVideoFrame* frame) override;

private:
    AVBased::IRawVideoFrame* crop(AVBased::IRawVideoFrame* frame);

    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    std::unique_ptr<enginecommon::VideoFrame> view_;
};

}  // namespace medabri
