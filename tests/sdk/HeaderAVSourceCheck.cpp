// avsource.h compiles on its own.
#include "AVBased/avsource.h"

#include "InterfaceTraits.h"

// Each interface must be fully defined by the header, because std::is_abstract does not accept an
// incomplete class.
static_assert(isReleasedInterface<AVBased::IAVSource>(), "");
static_assert(isReleasedInterface<AVBased::IChangeTrack>(), "");
static_assert(isReleasedInterface<AVBased::IDVDControl>(), "");
