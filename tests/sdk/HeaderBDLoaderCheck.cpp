// bdloader.h compiles on its own.
#include "AVBased/bdloader.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IBDLoader>(), "");
// The program finds the factory with dlsym and calls it through this type.
static_assert(std::is_same<decltype(&CreateBDLoader), CreateBDLoaderFunc>::value,
              "the loader's function type matches its declaration");
