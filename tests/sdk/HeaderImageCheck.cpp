// image.h compiles on its own.
#include "AVBased/image.h"

#include <cstddef>
#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IImageConverter>(), "");
static_assert(isReleasedInterface<AVBased::IImageDeinterlace>(), "");
static_assert(isReleasedInterface<AVBased::IRawVideoFrameCropPan>(), "");
// The pixel format is a plain int; is_same allows no conversion, so an enum parameter would fail.
static_assert(
    std::is_same<decltype(&CreateImageConverter), AVBased::IImageConverter* (*)(int)>::value,
    "CreateImageConverter(pixel format)");
// All four parameters are int, so the compiler cannot notice swapped arguments in a call; callers
// must keep the order given in the message.
static_assert(std::is_same<decltype(&CreateImageConverterEx),
                           AVBased::IImageConverter* (*)(int, int, int, int)>::value,
              "CreateImageConverterEx(pixel format, width, height, flags)");
static_assert(std::is_same<decltype(&AVBasedMemCopy), void* (*)(void*, const void*, size_t)>::value,
              "AVBasedMemCopy(destination, source, count)");
