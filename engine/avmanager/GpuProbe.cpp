#include "GpuProbe.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "AvmLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

namespace stelvor {
namespace {

// Asking FFmpeg for a device that cannot exist only fills the log with its
// complaints, so the cheap signs are looked at first.
bool hasRenderNode() {
    DIR* dir = ::opendir("/dev/dri");
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool hasCudaDriver() {
    void* library = ::dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    ::dlclose(library);
    return true;
}

bool deviceOpens(AVHWDeviceType type) {
    AVBufferRef* device = nullptr;
    const bool opened = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) >= 0;
    av_buffer_unref(&device);
    return opened;
}

int probe() {
    int supported = 0;
    if (avcodec_find_encoder_by_name("h264_vaapi") != nullptr && hasRenderNode() &&
        deviceOpens(AV_HWDEVICE_TYPE_VAAPI)) {
        supported |= kGpuVaapiEncoding;
    }
    if (avcodec_find_encoder_by_name("h264_nvenc") != nullptr && hasCudaDriver() &&
        deviceOpens(AV_HWDEVICE_TYPE_CUDA)) {
        supported |= kGpuNvencEncoding;
    }
    logLine(kLogInfo, "GPU encoding capabilities: " + std::to_string(supported));
    return supported;
}

}  // namespace

int probeGpuSupport() {
    static std::once_flag once;
    static int supported = 0;
    std::call_once(once, [] { supported = probe(); });
    return supported;
}

}  // namespace stelvor
