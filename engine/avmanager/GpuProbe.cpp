/*
 * Finds out which GPU encoders work here and picks the decoding device for sources. The probe runs
 * at most once and its mask is cached; a faked mask, held in an atomic, takes precedence over it.
 * sourceDecodingDevice combines the enabled mask with that answer.
 */
#include "GpuProbe.h"

#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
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

constexpr int kNotFaked = -1;
std::atomic<int> g_faked{kNotFaked};
std::atomic<int> g_enabled{0};

// Asking FFmpeg for a device that cannot exist only fills the log with its
// complaints, so the cheap signs are looked at first.
bool hasRenderNode() {
    DIR* dir = ::opendir("/dev/dri");
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        // Compares the first 7 characters, so "renderD128" matches while "card0" does not.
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
    // Needed after success to drop the test device; after a failure the pointer is null and this
    // does nothing.
    av_buffer_unref(&device);
    return opened;
}

int probe() {
    int supported = 0;
    // The order matters: && stops at the first failure, so the device is opened only after the
    // cheaper checks pass.
    if (avcodec_find_encoder_by_name("h264_vaapi") != nullptr && hasRenderNode() &&
        deviceOpens(AV_HWDEVICE_TYPE_VAAPI)) {
        supported |= enginecommon::kGpuVaapiEncoding;
    }
    if (avcodec_find_encoder_by_name("h264_nvenc") != nullptr && hasCudaDriver() &&
        deviceOpens(AV_HWDEVICE_TYPE_CUDA)) {
        supported |= enginecommon::kGpuNvencEncoding;
    }
    logLine(kLogInfo, "GPU encoding capabilities: " + std::to_string(supported));
    return supported;
}

}  // namespace

int probeGpuSupport() {
    const int faked = g_faked.load();
    if (faked != kNotFaked) {
        return faked;
    }
    static std::once_flag once;
    static int supported = 0;
    // Threads that arrive during the first probe wait here for its result. A faked answer returns
    // earlier and so never enters the cache.
    std::call_once(once, [] { supported = probe(); });
    return supported;
}

void setGpuEnabled(int mask) {
    g_enabled = mask;
}

enginecommon::GpuDevice sourceDecodingDevice() {
    const int enabled = g_enabled.load();
    // Checked first so that, with decoding switched off, no probe is started and no device opened.
    if (!(enabled & enginecommon::kGpuDecoding)) {
        return enginecommon::GpuDevice::None;
    }
    return enginecommon::chooseGpu(enabled, probeGpuSupport()).decoding;
}

}  // namespace stelvor

void StelvorFakeGpuSupport(int mask) {
    stelvor::g_faked = mask < 0 ? stelvor::kNotFaked : mask;
}
