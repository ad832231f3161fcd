/*
 * Turns the two bit masks into one choice, trying VA-API before NVENC both times. Decoding and
 * encoding are settled independently, so either may end up without a device while the other has
 * one.
 */
#include "GpuChoice.h"

namespace enginecommon {

GpuChoice chooseGpu(int enabled, int supported) {
    GpuChoice choice;
    if (enabled & kGpuDecoding) {
        // The probe has no decoding bit, so an encoding capability stands in as proof that the
        // device opens: enabled 1 with supported 4 gives CUDA decoding and no encoder.
        choice.decoding = (supported & kGpuVaapiEncoding)   ? GpuDevice::Vaapi
                          : (supported & kGpuNvencEncoding) ? GpuDevice::Cuda
                                                            : GpuDevice::None;
    }
    const int encoding = enabled & supported;
    if (encoding & kGpuVaapiEncoding) {
        choice.encoder = "h264_vaapi";
        choice.encoding = GpuDevice::Vaapi;
    } else if (encoding & kGpuNvencEncoding) {
        choice.encoder = "h264_nvenc";
    }
    return choice;
}

const char* gpuDeviceName(GpuDevice device) {
    switch (device) {
        case GpuDevice::Vaapi:
            return "VA-API";
        case GpuDevice::Cuda:
            return "CUDA";
        default:
            return "";
    }
}

}  // namespace enginecommon
