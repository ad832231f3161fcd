// deviceprofile.h compiles on its own.
#include "AVBased/deviceprofile.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IDeviceProfile>(), "");
// The address of an overloaded name has no single type, so a second overload would also fail here.
static_assert(std::is_same<decltype(&CreateDeviceProfile), AVBased::IDeviceProfile* (*)()>::value,
              "CreateDeviceProfile()");
