// avimporter.h compiles on its own.
#include "AVBased/avimporter.h"

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IAVImporter>(), "");
static_assert(isReleasedInterface<AVBased::IChapterInfoName>(), "");
