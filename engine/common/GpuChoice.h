// Which GPU work a conversion or a source's decoding tries, from the AV
// manager's two masks: "gpuenabled" (what the user switched on) and
// "gpusupported" (what the probe found on this machine). Software stays
// the fallback of each: a device or codec that does not open is logged and
// the work is done without it.
#pragma once

#include <string>

namespace enginecommon {

// Bits of the masks. Decoding is only ever switched on; the probe answers
// the two encoding capabilities (each a device that opens and FFmpeg's
// encoder for it).
constexpr int kGpuDecoding = 1;
constexpr int kGpuVaapiEncoding = 2;  // H.264 through VA-API (Intel, AMD)
constexpr int kGpuNvencEncoding = 4;  // H.264 through NVENC (NVIDIA)

enum class GpuDevice { None, Vaapi, Cuda };

struct GpuChoice {
    GpuDevice decoding = GpuDevice::None;
    // The H.264 encoder tried first ("" none) and the device its pictures
    // are uploaded to (None: the encoder takes pictures in memory).
    std::string encoder;
    GpuDevice encoding = GpuDevice::None;

    bool any() const { return decoding != GpuDevice::None || !encoder.empty(); }
};

// Decoding on the device of the first capability found (VA-API before
// CUDA); encoding with the first capability both switched on and found.
GpuChoice chooseGpu(int enabled, int supported);

// "VA-API", "CUDA"; "" for None.
const char* gpuDeviceName(GpuDevice device);

}  // namespace enginecommon
