/*
 * Routes each message to the handlers kept under its identifier, with one hold for each pairing of
 * handler and message.
 */
#include "CListenerImpl.h"

#include <vector>

#include "BaseException.h"

namespace TarvoBased {

CListenerImpl::~CListenerImpl() {
    for (auto& entry : m_handlers) {
        for (IMessageHandler* handler : entry.second) {
            handler->Release();
        }
    }
}

void CListenerImpl::OnNotify(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                             int32_t param2) {
    const auto entry = m_handlers.find(message);
    if (entry == m_handlers.end()) {
        return;
    }
    // A copy, since a handler may add or remove handlers while this loop runs.
    const std::vector<IMessageHandler*> handlers(entry->second.begin(), entry->second.end());
    for (IMessageHandler* handler : handlers) {
        if (entry->second.count(handler) == 0) {
            continue;
        }
        TARVO_BOUNDARY_VOID([&] { handler->Invoke(sender, message, param1, param2); });
    }
}

void CListenerImpl::AddHandler(uint32_t message, IMessageHandler* handler) {
    if (!handler) {
        return;
    }
    std::set<IMessageHandler*>& handlers = m_handlers[message];
    // The pointer kept is the one Retain answers, so RemoveHandler finds the handler by that
    // pointer.
    IMessageHandler* kept = handler->Retain();
    if (kept && !handlers.insert(kept).second) {
        kept->Release();
    }
}

void CListenerImpl::RemoveHandler(uint32_t message, IMessageHandler* handler) {
    const auto entry = m_handlers.find(message);
    // An emptied set stays in the map: OnNotify may be holding an iterator to this entry, which
    // erasing it would invalidate.
    if (entry == m_handlers.end() || entry->second.erase(handler) == 0) {
        return;
    }
    handler->Release();
}

}  // namespace TarvoBased
