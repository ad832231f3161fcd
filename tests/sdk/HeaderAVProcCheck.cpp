// avproc.h compiles on its own.
#include "AVBased/avproc.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IAVProc>(), "");
static_assert(isReleasedInterface<AVBased::IAVFrameProc>(), "");
// This holds for a base class of any access, so it proves the inheritance itself and not that a
// pointer converts.
static_assert(std::is_base_of<AVBased::IAVProc, AVBased::IAVFrameProc>::value,
              "every processing object is an IAVProc");
static_assert(isReleasedInterface<AVBased::IAVComposite>(), "");
static_assert(isReleasedInterface<AVBased::ISimpleHTMLRender>(), "");
