// player.h compiles on its own.
#include "AVBased/player.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IPlayer>(), "");
static_assert(isReleasedInterface<AVBased::IPlayerAdvanced>(), "");
// Even a new parameter with a default value changes the function's type and fails here.
static_assert(std::is_same<decltype(&CreatePlayer), AVBased::IPlayer* (*)()>::value,
              "CreatePlayer()");
