// AVBased.h compiles on its own and brings in every library's header.
#include "AVBased.h"

#include <type_traits>

static_assert(std::is_class<AVBased::IAVManager>::value &&
                  std::is_class<AVBased::IAVConverter>::value &&
                  std::is_class<AVBased::IPlayer>::value &&
                  std::is_class<AVBased::IProfile>::value &&
                  std::is_class<AVBased::IBDLoader>::value &&
                  std::is_class<AVBased::ISubtitlePainter>::value,
              "the umbrella declares every library's interfaces");
