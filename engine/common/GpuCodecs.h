// The FFmpeg side of GPU work (GpuChoice.h): opening a device, a decoder
// that decodes on it, pictures brought back into memory and uploaded to it.
#pragma once

#include <functional>
#include <string>

#include "AvHandles.h"
#include "GpuChoice.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace enginecommon {

AVHWDeviceType gpuDeviceType(GpuDevice device);

// Opens the device (the system's default one of its kind); null, with the
// reason in *why, when it does not open.
BufferRefPtr openGpuDevice(GpuDevice device, std::string* why);

// Opens a decoder on gpu, and in software when that does not work. make
// answers a fresh context set up for the stream (null: out of memory);
// fallback hears why the GPU was left (its device does not open, the
// decoder cannot use it or does not open on it). A decoder on the GPU works
// on one thread; pictures it cannot decode there FFmpeg decodes in software
// itself. Answers the open decoder, or null and FFmpeg's error code in *err.
CodecContextPtr openDecoder(const std::function<CodecContextPtr()>& make, GpuDevice gpu,
                            const std::function<void(const std::string&)>& fallback, int* err);

// A picture decoded into GPU memory replaced by its copy in memory (the
// device's own layout, e.g. NV12, with the picture's properties); any other
// frame is left alone. 0, or an FFmpeg error code (the frame kept).
int downloadPicture(FramePtr& frame);

// A pool of surfaces of the device in surfaceFormat (the device's own
// format, e.g. AV_PIX_FMT_VAAPI) holding pictures like like (its size and
// memory format); null, with the reason in *why, when it cannot be made.
BufferRefPtr makeSurfacePool(AVBufferRef* device, AVPixelFormat surfaceFormat, const AVFrame& like,
                             std::string* why);

// A picture in memory copied into a new surface of the pool (an
// AVHWFramesContext) with its properties; 0 or an FFmpeg error code.
int uploadPicture(AVBufferRef* pool, const AVFrame& picture, FramePtr& surface);

}  // namespace enginecommon
