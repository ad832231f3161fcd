// The AV manager's GPU probe made to answer capabilities this machine does
// not have, for the life of the object (libstelvor.so's seam for tests). The
// devices themselves are still opened for real when used, so the GPU work
// falls back to software as it would where a device stopped working.
#pragma once

#include "TarvoRuntime.h"

TARVO_EXPORT void StelvorFakeGpuSupport(int mask);

class FakeGpu {
public:
    // mask: the "gpusupported" bits (2 VA-API, 4 NVENC).
    explicit FakeGpu(int mask) { StelvorFakeGpuSupport(mask); }
    ~FakeGpu() { StelvorFakeGpuSupport(-1); }
    FakeGpu(const FakeGpu&) = delete;
    FakeGpu& operator=(const FakeGpu&) = delete;
};
