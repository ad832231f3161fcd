// The message fan-out interfaces of the base library. A message is four
// values: the sending broadcaster (may be null), a 32-bit identifier and two
// 32-bit parameters. A broadcaster (CBaseBrocaster) sends every message to
// all its listeners; a listener (CListenerImpl) hands each message to the
// handlers registered for its identifier.
//
// The operations are interface boundaries: failures are recorded in the
// calling thread's error object, never thrown. Interfaces declare no
// destructor: each object is owned by whoever made it.
#pragma once

#include <cstdint>

namespace TarvoBased {

class ITarvoBrocaster;

class ITarvoListener {
public:
    virtual void OnNotify(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                          int32_t param2) = 0;
};

class ITarvoBrocaster {
public:
    // BroadcastFrom with this broadcaster as the sender.
    virtual void Broadcast(uint32_t message, int32_t param1, int32_t param2) = 0;
    // OnNotify on every listener; a listener's failure is recorded and the
    // others are still called.
    virtual void BroadcastFrom(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                               int32_t param2) = 0;
    // False with ERR_BAD_POINTER for null, ERR_DUPLICATED "Resource
    // duplicated" for a listener already added; clears the error object on
    // success. The broadcaster does not own its listeners.
    virtual bool AddListener(ITarvoListener* listener) = 0;
    // False with ERR_BAD_POINTER for null, ERR_NOT_FOUND for a listener not
    // added; clears the error object on success.
    virtual bool RemoveListener(ITarvoListener* listener) = 0;
    // Clears the error object and forgets every listener.
    virtual void RemoveAllListeners() = 0;
};

// What a CListenerImpl calls. Retain answers the pointer the listener keeps
// (counting one more holder); Release drops one holder. Reserved is never
// called by the listener.
class IMessageHandler {
public:
    virtual void Invoke(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                        int32_t param2) = 0;
    virtual IMessageHandler* Retain() = 0;
    virtual void Reserved() = 0;
    virtual void Release() = 0;
};

}  // namespace TarvoBased
