// res_keeper: the owner of one malloc'ed block, freed when the keeper leaves
// its scope, for functions that may leave early through an exception.
//
// Not thread-safe: one keeper belongs to one thread at a time. Allocation
// failures are thrown as CBaseException ERR_NO_MEMORY "No enough memory" and
// never recorded in the thread's error object; after one the keeper holds no
// block.
#pragma once

namespace TarvoBased {

class res_keeper {
public:
    res_keeper() = default;
    ~res_keeper();

    res_keeper(const res_keeper&) = delete;
    res_keeper& operator=(const res_keeper&) = delete;

    // Frees the held block, then takes a new one of size bytes (contents
    // undefined). On failure size becomes 0 and nothing is held.
    void Alloc(int size);
    // Resizes the held block (or takes a new one when none is held), keeping
    // the contents up to the smaller size. On failure the old block is freed,
    // data becomes null and size 0.
    void Realloc(int size);
    // Sets every byte of the held block to 0; does nothing when none is held.
    void Zero();
    // Frees the held block and nulls data; size keeps its last value, so test
    // data, not size, to know whether a block is held.
    void Free();

    // Read directly by users, e.g. as "data, size" of an output buffer.
    void* data = nullptr;
    int size = 0;
};

}  // namespace TarvoBased
