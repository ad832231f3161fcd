// Tells whether chosen heap blocks were released with delete. The test
// executable replaces the global operator delete to note the blocks that a
// watch is looking for; nothing else changes about allocation.
#pragma once

#include <initializer_list>

class DeleteWatch {
public:
    static constexpr int kMaxWatched = 16;

    // Watches the given blocks until the watch ends; one watch at a time.
    explicit DeleteWatch(std::initializer_list<const void*> blocks);
    ~DeleteWatch();
    DeleteWatch(const DeleteWatch&) = delete;
    DeleteWatch& operator=(const DeleteWatch&) = delete;

    bool deleted(const void* block) const;
    // How many deletions of watched blocks were seen (a double delete
    // counts twice).
    int deletions() const;
};
