/*
 * Delivers one message straight to a listener, keeping any failure in the thread's error object
 * instead of throwing it.
 */
#include "CBaseListener.h"

#include "BaseException.h"

namespace TarvoBased {

void notify_listener(ITarvoListener* listener, uint32_t message, int32_t param1, int32_t param2) {
    TARVO_BOUNDARY_VOID([&] {
        if (!listener) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        listener->OnNotify(nullptr, message, param1, param2);
    });
}

}  // namespace TarvoBased
