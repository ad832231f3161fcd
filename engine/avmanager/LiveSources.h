// How many raw sources of one importer are alive, so that the registry
// destroys a freed importer only once they are gone. The importer keeps the
// LiveSources; each source it makes holds a LiveSources::Hold for its whole
// life. The count lives as long as the last of them, so a source may
// outlive its importer. Any thread.
#pragma once

#include <atomic>
#include <memory>

namespace stelvor {

class LiveSources {
public:
    // Counts one source from its construction to its destruction.
    class Hold {
    public:
        explicit Hold(const LiveSources& sources) : count_(sources.count_) { ++*count_; }
        ~Hold() { --*count_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<std::atomic<int>> count_;
    };

    bool any() const { return *count_ > 0; }

private:
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace stelvor
