// timeline.h compiles on its own.
#include "AVBased/timeline.h"

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::ISimpleEditTimeLine>(), "");
static_assert(isReleasedInterface<AVBased::IOnItemChangedCallBack>(), "");
