// Owning holders for the media libraries' objects in tests: each calls the
// object's own Free or Release.
#pragma once

#include <memory>

#include "AVBased.h"

namespace EngineHandles {

// The call operator is a template, so one stateless deleter serves holders of unrelated
// interfaces: T is deduced from the pointer, and any type with a Free() will do.
struct FreeObject {
    template <class T>
    void operator()(T* object) const {
        if (object) {
            object->Free();
        }
    }
};

// The same for objects given up through Release(): the holder gives up its own reference once,
// when it is reset or destroyed.
struct ReleaseObject {
    template <class T>
    void operator()(T* object) const {
        if (object) {
            object->Release();
        }
    }
};

using ManagerPtr = std::unique_ptr<AVBased::IAVManager, FreeObject>;
using ImporterPtr = std::unique_ptr<AVBased::IAVImporter, FreeObject>;
using SourcePtr = std::unique_ptr<AVBased::IAVSource, FreeObject>;
using ConverterPtr = std::unique_ptr<AVBased::IAVConverter, FreeObject>;

using ProfilePtr = std::unique_ptr<AVBased::IProfile, ReleaseObject>;
using DevicePtr = std::unique_ptr<AVBased::IDeviceProfile, ReleaseObject>;
using ProcPtr = std::unique_ptr<AVBased::IAVFrameProc, ReleaseObject>;

// The caller owns the manager; a null result makes an empty holder, whose end calls nothing.
inline ManagerPtr makeManager() {
    return ManagerPtr(CreateAVManager("/tmp", 0));
}

}  // namespace EngineHandles
