// profile.h compiles on its own.
#include "AVBased/profile.h"

#include <type_traits>

#include "InterfaceTraits.h"

// The check fails when an interface gains a virtual destructor or has no pure virtual function
// left, so either change to these types is found while compiling.
static_assert(isReleasedInterface<AVBased::IProfile>(), "");
static_assert(isReleasedInterface<AVBased::IProfileInfo>(), "");
static_assert(isReleasedInterface<AVBased::IProfileAudio>(), "");
static_assert(isReleasedInterface<AVBased::IProfileVideo>(), "");
static_assert(isReleasedInterface<AVBased::IProfileOptions>(), "");
static_assert(isReleasedInterface<AVBased::IProfileFormat>(), "");
static_assert(isReleasedInterface<AVBased::IProfileChoices>(), "");
static_assert(isReleasedInterface<AVBased::IMultiTrackProfile>(), "");
// The result is a plain pointer, so the compiler does not make callers release it.
static_assert(std::is_same<decltype(&CreateProfile), AVBased::IProfile* (*)()>::value,
              "CreateProfile()");
