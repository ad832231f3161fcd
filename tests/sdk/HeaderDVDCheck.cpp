// dvd.h compiles on its own.
#include "AVBased/dvd.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IDVDInfo>(), "");
static_assert(isReleasedInterface<AVBased::IDVDLoader>(), "");
// This rules out members such as std::string, and a pointer in a record would be copied as an
// address.
static_assert(std::is_trivially_copyable<AVBased::DVDTitle>::value,
              "title records are copied whole");
