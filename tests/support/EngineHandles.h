// Owning holders for the AV manager's objects in tests: each calls the
// object's own Free.
#pragma once

#include <memory>

#include "AVBased.h"

namespace EngineHandles {

struct FreeObject {
    template <class T>
    void operator()(T* object) const {
        if (object) {
            object->Free();
        }
    }
};

using ManagerPtr = std::unique_ptr<AVBased::IAVManager, FreeObject>;
using ImporterPtr = std::unique_ptr<AVBased::IAVImporter, FreeObject>;
using SourcePtr = std::unique_ptr<AVBased::IAVSource, FreeObject>;

inline ManagerPtr makeManager() {
    return ManagerPtr(CreateAVManager("/tmp", 0));
}

}  // namespace EngineHandles
