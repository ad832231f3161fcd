// subtitle.h compiles on its own.
#include "AVBased/subtitle.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::ISubtitlePainter>(), "");
// The int parameter has to be passed explicitly as far as this type shows, since default arguments
// are not part of it.
static_assert(
    std::is_same<decltype(&CreateSubtitlePainter), AVBased::ISubtitlePainter* (*)(int)>::value,
    "CreateSubtitlePainter(0)");
