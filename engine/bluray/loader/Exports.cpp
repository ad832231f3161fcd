// The factory libvessari.so exports (AVBased/bdloader.h).
#include <new>

#include "BDLoader.h"
#include "BoundaryCall.h"

AVBased::IBDLoader* CreateBDLoader() {
    return ENGINE_CALL(static_cast<AVBased::IBDLoader*>(nullptr),
                       [] { return static_cast<AVBased::IBDLoader*>(new vessari::BDLoader()); });
}
