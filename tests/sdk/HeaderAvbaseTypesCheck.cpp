// avbase_types.h compiles on its own.
#include "AVBased/avbase_types.h"

#include <type_traits>

// A growing std::vector copies its elements if their move constructor may throw and they can be
// copied, so the move must stay noexcept.
static_assert(std::is_nothrow_move_constructible<AVBased::StreamInfo>::value,
              "stream tables grow by moving");
static_assert(std::is_nothrow_move_constructible<AVBased::MovieInfo>::value,
              "movie tables grow by moving");
static_assert(AVBased::STREAM_ID_COPY_BIT != AVBased::STREAM_ID_FORCED_BIT,
              "the two stream-id bits differ");
