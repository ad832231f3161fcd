// avmanager.h compiles on its own.
#include "AVBased/avmanager.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IAVManager>(), "");
static_assert(isReleasedInterface<AVBased::IVfwCodec>(), "");
// The whole pointer type is compared, so a changed parameter or result stops the build even where
// existing calls would still compile.
static_assert(
    std::is_same<decltype(&CreateAVManager), AVBased::IAVManager* (*)(const char*, int)>::value,
    "CreateAVManager(application folder, 0)");
