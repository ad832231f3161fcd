// Which GPU capabilities this machine really has, found by opening the
// devices through FFmpeg, and the GPU decoding the sources of this library
// follow.
#pragma once

#include "GpuChoice.h"
#include "TarvoRuntime.h"

namespace stelvor {

// The bit mask of the capabilities (enginecommon::kGpuVaapiEncoding,
// kGpuNvencEncoding) whose FFmpeg encoder exists and whose device opens.
// Probes once per process (the first call may take a moment); later calls
// answer at once. Thread-safe, never throws.
int probeGpuSupport();

// The AV manager's "gpuenabled" mask, which the picture decoders of the
// sources follow from their next opening on (one for the process, as the
// font configuration is). Thread-safe.
void setGpuEnabled(int mask);
// The device a source's picture decoder tries first (None: software), from
// that mask and the probe's answer.
enginecommon::GpuDevice sourceDecodingDevice();

}  // namespace stelvor

// For tests of the paths a GPU opens: from now on the probe answers mask
// (the bits above) whatever the machine has; -1 probes the machine again.
// Only the answer is made up: a device the machine lacks still fails to open
// when it is used, and the work falls back to software.
TARVO_EXPORT void StelvorFakeGpuSupport(int mask);
