// A callback of the player's owner with its user value. The player's
// threads call it; the owner changes it from its own thread.
//
// A call holds the slot's lock, so once set returns the callback it
// replaced is neither running nor called again: the owner may then free
// what the old user value points to. A callback must therefore not wait for
// the thread that sets it.
#pragma once

#include <mutex>

namespace lumeran {

template <class Function>
class CallbackSlot {
public:
    void set(Function function, void* user) {
        std::lock_guard<std::mutex> lock(mutex_);
        function_ = function;
        user_ = user;
    }

    // Calls the callback with args; without one, returns a value-initialised
    // result and calls nothing.
    template <class... Args>
    auto call(Args... args) {
        std::lock_guard<std::mutex> lock(mutex_);
        using Result = decltype(function_(user_, args...));
        if (function_ == nullptr) {
            return Result();
        }
        return function_(user_, args...);
    }

private:
    std::mutex mutex_;
    Function function_ = nullptr;
    void* user_ = nullptr;
};

}  // namespace lumeran
