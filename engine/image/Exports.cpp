// The functions libmedabri.so exports (AVBased/image.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "AVBased/image.h"
#include "ImageConverter.h"
#include "ImageDeinterlace.h"
#include "ImageError.h"
#include "RawVideoFrameCropPan.h"

// memcpy wants valid pointers even for no bytes, so a count of 0 skips it and the pointers may
// then be null. The two ranges must not overlap.
void* AVBasedMemCopy(void* destination, const void* source, size_t count) {
    if (count != 0) {
        std::memcpy(destination, source, count);
    }
    return destination;
}

AVBased::IImageConverter* CreateImageConverter(int pixelFormat) {
    return CreateImageConverterEx(pixelFormat, 0, 0, 0);
}

// A format or size the constructor refuses comes back as null with the reason in the error object.
// The caller ends the converter with Release, which deletes it.
AVBased::IImageConverter* CreateImageConverterEx(int pixelFormat, int width, int height,
                                                 int flags) {
    // The cast gives imageBoundary its return type; a bare nullptr would make that std::nullptr_t,
    // which the new pointer cannot convert to.
    return IMAGE_BOUNDARY(static_cast<AVBased::IImageConverter*>(nullptr), [&] {
        return static_cast<AVBased::IImageConverter*>(
            new medabri::ImageConverter(pixelFormat, width, height));
    });
}

AVBased::IImageDeinterlace* CreateImageDeinterlace() {
    return IMAGE_BOUNDARY(static_cast<AVBased::IImageDeinterlace*>(nullptr), [] {
        return static_cast<AVBased::IImageDeinterlace*>(new medabri::ImageDeinterlace());
    });
}

AVBased::IRawVideoFrameCropPan* CreateRawVideoFrameCropPan() {
    return IMAGE_BOUNDARY(static_cast<AVBased::IRawVideoFrameCropPan*>(nullptr), [] {
        return static_cast<AVBased::IRawVideoFrameCropPan*>(new medabri::RawVideoFrameCropPan());
    });
}

// Turns a quality code into kilobits per second: 1 is high, 2 medium, 3 low, and -1 counts as
// medium. Values above 3 are already bit rates and come back unchanged, as does 0. A failure also
// gives 0, so only the error object tells the two apart.
int AVBasedMapBitrateCode(int bitrate, int width, int height, double frameRate) {
    // The extra parentheses keep the commas of the array initializer below from splitting the
    // lambda into several macro arguments.
    return IMAGE_BOUNDARY(0, ([&] {
        if (bitrate < -1) {
            medabri::fail(ERR_BAD_PARAM,
                          "no bit rate or bit-rate code " + std::to_string(bitrate));
        }
        if (bitrate == 0 || bitrate > 3) {
            return bitrate;
        }
        // Only codes get this far, so a plain bit rate needs no picture size. The negated
        // comparison also refuses a frame rate that is not a number.
        if (width <= 0 || height <= 0 || !(frameRate > 0.0)) {
            medabri::fail(ERR_BAD_PARAM, "a bit-rate code needs a picture size and rate");
        }
        // Bits per pixel of high, medium and low quality.
        constexpr double kBitsPerPixel[] = {0.12, 0.08, 0.05};
        const double perPixel = kBitsPerPixel[bitrate == -1 ? 1 : bitrate - 1];
        // For example code 2 at 1280 x 720 and 25 frames per second: 0.08 * 921600 * 25 / 1000 =
        // 1843.2, returned as 1843.
        const double kbps = perPixel * width * height * frameRate / 1000.0;
        // The lower bound keeps a tiny picture's result out of the range 1 to 3, where it would
        // read as a code again; the upper bound fits an int.
        return static_cast<int>(std::lround(std::clamp(kbps, 100.0, 1e9)));
    }));
}

int can_use_intel_decoder() {
    return 0;
}
