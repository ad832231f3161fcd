// converter.h compiles on its own.
#include "AVBased/converter.h"

#include <type_traits>

#include "InterfaceTraits.h"

static_assert(isReleasedInterface<AVBased::IAVConverter>(), "");
// The operand of decltype is not evaluated, so the check needs the declaration alone and no
// library to link with.
static_assert(std::is_same<decltype(&CreateAVConverter),
                           AVBased::IAVConverter* (*)(AVBased::IAVManager*)>::value,
              "CreateAVConverter(manager)");
static_assert(std::is_same<decltype(&RemoveStaleConversionOutputs), int (*)(const char*)>::value,
              "RemoveStaleConversionOutputs(folder)");
