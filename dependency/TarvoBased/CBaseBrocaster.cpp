/*
 * Keeps a set of listeners and passes messages to them. Each operation runs inside a boundary and
 * under the locker, so failures land in the thread's error object instead of reaching the caller.
 * Adding and removing clear that object when they succeed; a broadcast does not.
 */
#include "CBaseBrocaster.h"

#include <vector>

#include "BaseException.h"

namespace TarvoBased {

CBaseBrocaster::CBaseBrocaster(bool threadSafe) {
    if (threadSafe) {
        m_lock = create_critical_section();
    }
}

CBaseBrocaster::~CBaseBrocaster() {
    if (m_lock) {
        delete_critical_section(m_lock);
    }
}

void CBaseBrocaster::Broadcast(uint32_t message, int32_t param1, int32_t param2) {
    BroadcastFrom(this, message, param1, param2);
}

void CBaseBrocaster::BroadcastFrom(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                                   int32_t param2) {
    TARVO_BOUNDARY_VOID([&] {
        CCriticalSectionLocker locker(m_lock);
        // Erasing from a set invalidates the iterator standing on that element, so a listener
        // removing itself would break a loop over m_listeners.
        const std::vector<ITarvoListener*> listeners(m_listeners.begin(), m_listeners.end());
        for (ITarvoListener* listener : listeners) {
            // Looks up the pointer without following it. If the first of three listeners removes
            // the second, the third is called next; one added meanwhile waits for the next
            // broadcast.
            if (m_listeners.count(listener) == 0) {
                continue;
            }
            // This inner boundary confines a failure to its listener; with the outer one alone,
            // the first throw would end the loop.
            TARVO_BOUNDARY_VOID([&] { listener->OnNotify(sender, message, param1, param2); });
        }
    });
}

bool CBaseBrocaster::AddListener(ITarvoListener* listener) {
    return TARVO_BOUNDARY(false, [&] {
        CCriticalSectionLocker locker(m_lock);
        if (!listener) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (m_listeners.count(listener) != 0) {
            TARVO_THROW(ERR_DUPLICATED, "Resource duplicated");
        }
        if (!m_listeners.insert(listener).second) {
            TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
        }
        GetTarvoException()->Clear();
        return true;
    });
}

bool CBaseBrocaster::RemoveListener(ITarvoListener* listener) {
    return TARVO_BOUNDARY(false, [&] {
        CCriticalSectionLocker locker(m_lock);
        if (!listener) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (m_listeners.erase(listener) == 0) {
            TARVO_THROW(ERR_NOT_FOUND, "The request resource does not exist");
        }
        GetTarvoException()->Clear();
        return true;
    });
}

void CBaseBrocaster::RemoveAllListeners() {
    TARVO_BOUNDARY_VOID([&] {
        CCriticalSectionLocker locker(m_lock);
        GetTarvoException()->Clear();
        m_listeners.clear();
    });
}

}  // namespace TarvoBased
