// Picture tools of libmedabri.so: the image converter, the deinterlacer, the
// crop/pan object and the library's memory copy.
//
// Each object is made by its factory, owned by the caller and released with
// its Release. An object is used by one thread at a time. A frame an object
// returns belongs to that object: it stays valid until the object's next call
// of the same operation or its Release, and the caller never releases it.
// Failures follow the convention of avbase_types.h.
#pragma once

#include <cstddef>

#include "TarvoRuntime.h"
#include "rawframe.h"

namespace AVBased {

// Converts frames to one pixel format (and size).
class IImageConverter {
public:
    virtual void Release() = 0;
    // The picture of frame in the converter's pixel format. The result holds
    // its own copy of the picture, also when frame already has that format,
    // so frame may be released at once. Null on failure (an unsupported
    // format is ERR_BAD_PARAM).
    virtual IRawVideoFrame* Convert(IRawVideoFrame* frame) = 0;
};

class IImageDeinterlace {
public:
    // A deinterlaced copy of frame.
    virtual IRawVideoFrame* Deinterlace(IRawVideoFrame* frame) = 0;
    // Deinterlaces frame in place.
    virtual bool DeinterlaceInPlace(IRawVideoFrame* frame) = 0;
    virtual void Release() = 0;
};

// Cuts margins off frames.
class IRawVideoFrameCropPan {
public:
    virtual void Release() = 0;
    // Margins in pixels kept for the following Crop calls; negative values
    // fail with ERR_BAD_PARAM.
    virtual bool SetMargins(int left, int top, int right, int bottom) = 0;
    // The part of frame inside the margins. The result may describe frame's
    // own memory: it is valid only while frame is. Margins that leave nothing
    // fail with ERR_BAD_PARAM.
    virtual IRawVideoFrame* Crop(IRawVideoFrame* frame) = 0;
};

}  // namespace AVBased

// Copies exactly count bytes from source to destination (the areas must not
// overlap); returns destination.
TARVO_EXPORT void* AVBasedMemCopy(void* destination, const void* source, size_t count);

// A converter to pixelFormat (AVBased::PixelFormat; the program uses
// PIXEL_FORMAT_RGB32) keeping each frame's size. Null for a format it cannot
// make.
TARVO_EXPORT AVBased::IImageConverter* CreateImageConverter(int pixelFormat);

// A converter to pixelFormat and to width x height (0 x 0 keeps each frame's
// size); flags is 0. Null on failure.
TARVO_EXPORT AVBased::IImageConverter* CreateImageConverterEx(int pixelFormat, int width,
                                                              int height, int flags);

TARVO_EXPORT AVBased::IImageDeinterlace* CreateImageDeinterlace();

TARVO_EXPORT AVBased::IRawVideoFrameCropPan* CreateRawVideoFrameCropPan();

// The video bit rate in kbit/s that a profile's bit-rate value stands for
// with pictures of width x height at frameRate frames per second. The quality
// codes 1, 2 and 3 (high, medium, low) and -1 (automatic, taken as medium)
// map to 0.12, 0.08 and 0.05 bits per pixel (at least 100 kbit/s); 0 (the
// source's rate) stays 0 and a rate above 3 is already kbit/s and stays as
// it is. A value below -1, or a code to map with a size or frame rate that
// is not positive, fails with ERR_BAD_PARAM and answers 0.
TARVO_EXPORT int AVBasedMapBitrateCode(int bitrate, int width, int height, double frameRate);

// Whether Intel hardware decoding can be used: always 0 here (no such decoder
// exists on this platform).
TARVO_EXPORT int can_use_intel_decoder();
