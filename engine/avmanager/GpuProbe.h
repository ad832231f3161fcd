// Which GPU encoding capabilities this machine really has, found by opening
// the devices through FFmpeg.
#pragma once

namespace stelvor {

// Bit of the first capability: H.264 encoding through VA-API (Intel and AMD
// graphics).
constexpr int kGpuVaapiEncoding = 2;
// Bit of the second capability: H.264 encoding through NVENC (NVIDIA).
constexpr int kGpuNvencEncoding = 4;

// The bit mask of the capabilities whose FFmpeg encoder exists and whose
// device opens. Probes once per process (the first call may take a moment);
// later calls answer at once. Thread-safe, never throws.
int probeGpuSupport();

}  // namespace stelvor
