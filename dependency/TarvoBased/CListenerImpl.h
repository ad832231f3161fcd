// CListenerImpl: a listener that hands each message to the handlers
// registered for its identifier, in ascending pointer order. A handler's
// failure is recorded in the thread's error object and the next handler is
// still called; a handler removed by another handler during the same message
// is not called. The listener holds each registered handler once (Retain)
// and lets it go (Release) when it is removed or the listener ends.
//
// No lock: the listener belongs to one thread, or its owner guards it.
#pragma once

#include <map>
#include <set>

#include "ITarvoBrocaster.h"

namespace TarvoBased {

class CListenerImpl : public ITarvoListener {
public:
    CListenerImpl() = default;
    virtual ~CListenerImpl();
    CListenerImpl(const CListenerImpl&) = delete;
    CListenerImpl& operator=(const CListenerImpl&) = delete;

    void OnNotify(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                  int32_t param2) override;

    // Keeps what handler->Retain() answers under message; a handler already
    // kept there is kept once (the extra hold is given back at once).
    void AddHandler(uint32_t message, IMessageHandler* handler);
    // Releases and forgets handler under message; nothing when it is not
    // kept there.
    void RemoveHandler(uint32_t message, IMessageHandler* handler);

private:
    std::map<uint32_t, std::set<IMessageHandler*>> m_handlers;
};

}  // namespace TarvoBased
