// The functions libmedabri.so exports (AVBased/image.h).
#include <cstring>

#include "AVBased/image.h"
#include "ImageConverter.h"
#include "ImageDeinterlace.h"
#include "ImageError.h"
#include "RawVideoFrameCropPan.h"

void* AVBasedMemCopy(void* destination, const void* source, size_t count) {
    if (count != 0) {
        std::memcpy(destination, source, count);
    }
    return destination;
}

AVBased::IImageConverter* CreateImageConverter(int pixelFormat) {
    return CreateImageConverterEx(pixelFormat, 0, 0, 0);
}

AVBased::IImageConverter* CreateImageConverterEx(int pixelFormat, int width, int height,
                                                 int flags) {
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

int can_use_intel_decoder() {
    return 0;
}
