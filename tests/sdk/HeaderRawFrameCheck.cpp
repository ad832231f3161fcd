// rawframe.h compiles on its own.
#include "AVBased/rawframe.h"

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IRawVideoFrame>(), "");
static_assert(isReleasedInterface<AVBased::IMVCRawVideoFrame>(), "");
static_assert(isReleasedInterface<AVBased::IRawAudioFrame>(), "");
static_assert(isReleasedInterface<AVBased::ICompressedFrame>(), "");
// The number itself is fixed here, so a renumbering of the formats that moves this one stops the
// build.
static_assert(AVBased::PIXEL_FORMAT_RGB32 == 30, "the program's 32-bit format");
