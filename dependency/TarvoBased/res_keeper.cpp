#include "res_keeper.h"

#include <cstdlib>
#include <cstring>

#include "BaseException.h"

namespace TarvoBased {

namespace {

// A request for 0 bytes still takes a real block: malloc and realloc may answer
// null for it, which would read as a failure, and realloc would free the old
// block on the way.
size_t blockBytes(int size) {
    return size > 0 ? static_cast<size_t>(size) : 1;
}

}  // namespace

res_keeper::~res_keeper() {
    Free();
}

void res_keeper::Alloc(int size) {
    Free();
    data = size < 0 ? nullptr : std::malloc(blockBytes(size));
    if (!data) {
        this->size = 0;
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    this->size = size;
}

void res_keeper::Realloc(int size) {
    void* grown = size < 0 ? nullptr : std::realloc(data, blockBytes(size));
    if (!grown) {
        // realloc leaves the old block allocated when it fails; the keeper
        // ends empty, so release that block rather than lose it.
        std::free(data);
        data = nullptr;
        this->size = 0;
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    data = grown;
    this->size = size;
}

void res_keeper::Zero() {
    if (data) {
        std::memset(data, 0, static_cast<size_t>(size));
    }
}

void res_keeper::Free() {
    if (data) {
        std::free(data);
        data = nullptr;
    }
}

}  // namespace TarvoBased
