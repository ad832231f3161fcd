// Turns decoded pictures into raw video frames of the media libraries. A
// picture whose FFmpeg pixel format has a media-library equivalent is handed
// on as it is; others (10-bit, semi-planar, ...) are converted with
// libswscale to the nearest 8-bit format (PixelFormats.h).
//
// Used by one thread at a time (the source's video side).
#pragma once

#include <memory>

#include "AvHandles.h"
#include "VideoFrame.h"

namespace stelvor {

class PictureMaker {
public:
    // A frame the source keeps (its Release does nothing). Throws
    // CBaseException ERR_BAD_FORMAT for pictures that cannot be converted.
    std::unique_ptr<enginecommon::VideoFrame> make(enginecommon::FramePtr picture);

private:
    enginecommon::SwsContextPtr scaler_;
};

}  // namespace stelvor
