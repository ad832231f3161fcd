// notify_listener: hands one message to a listener without a broadcaster.
#pragma once

#include "ITarvoBrocaster.h"

namespace TarvoBased {

// OnNotify(null sender, message, param1, param2) as a boundary: a null
// listener records ERR_BAD_POINTER "Bad pointer", the listener's failure is
// recorded too.
void notify_listener(ITarvoListener* listener, uint32_t message, int32_t param1, int32_t param2);

}  // namespace TarvoBased
