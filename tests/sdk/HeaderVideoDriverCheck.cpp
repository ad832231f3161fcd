// videodriver.h compiles on its own.
#include "AVBased/videodriver.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IVideoDriver>(), "");
// The record is taken as a pointer to const, and dropping the const would make a different type
// and fail here.
static_assert(std::is_same<decltype(&CreateVideoDriver),
                           AVBased::IVideoDriver* (*)(const AVBased::VideoDriverDesc*)>::value,
              "CreateVideoDriver(record)");
