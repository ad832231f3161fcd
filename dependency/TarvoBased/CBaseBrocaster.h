// CBaseBrocaster: the broadcaster of ITarvoBrocaster.h. Listeners are called
// in ascending pointer order. A listener may add or remove listeners (itself
// included) from inside its notification: the broadcast walks the set as it
// was when it began and skips listeners removed meanwhile, so a listener
// removed and destroyed during a broadcast is never called.
//
// Made thread-safe, every operation holds the broadcaster's recursive
// critical section for its whole run (so a listener may broadcast again on
// the same thread); otherwise it belongs to one thread.
#pragma once

#include <set>

#include "ITarvoBrocaster.h"
#include "sysutils_sync.h"

namespace TarvoBased {

class CBaseBrocaster : public ITarvoBrocaster {
public:
    explicit CBaseBrocaster(bool threadSafe);
    virtual ~CBaseBrocaster();
    CBaseBrocaster(const CBaseBrocaster&) = delete;
    CBaseBrocaster& operator=(const CBaseBrocaster&) = delete;

    void Broadcast(uint32_t message, int32_t param1, int32_t param2) override;
    void BroadcastFrom(ITarvoBrocaster* sender, uint32_t message, int32_t param1,
                       int32_t param2) override;
    bool AddListener(ITarvoListener* listener) override;
    bool RemoveListener(ITarvoListener* listener) override;
    void RemoveAllListeners() override;

private:
    std::set<ITarvoListener*> m_listeners;
    critical_section* m_lock = nullptr;
};

}  // namespace TarvoBased
