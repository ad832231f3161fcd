/*
 * Sets up FFmpeg's hardware contexts and moves pictures between GPU memory and ordinary memory.
 * openDecoder tries a context with the device attached, then a second one in software; once the
 * first is in use, the decoder calls pickFormat to settle where its pictures land, and
 * downloadPicture brings those on the GPU back. In the other direction, makeSurfacePool prepares
 * surfaces on a device and uploadPicture fills one from the pool for each picture.
 */
#include "GpuCodecs.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace enginecommon {

namespace {

std::string errorText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(err, text, sizeof text);
    return text;
}

// Walks the codec's hardware configurations until FFmpeg answers null. AV_PIX_FMT_NONE as format
// matches any picture format: openDecoder asks that way before a device is opened, while
// pickFormat asks about one exact format.
bool decodesOn(const AVCodec* codec, AVHWDeviceType type, AVPixelFormat format) {
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        if (config == nullptr) {
            return false;
        }
        // Only configurations that work from a device context count, since hw_device_ctx is all
        // that openDecoder provides.
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) &&
            config->device_type == type &&
            (format == AV_PIX_FMT_NONE || config->pix_fmt == format)) {
            return true;
        }
    }
}

// The decoder's choice of picture format: the device's own where the
// decoder offers it for this stream, else the first one in memory.
AVPixelFormat pickFormat(AVCodecContext* ctx, const AVPixelFormat* formats) {
    // openDecoder sets hw_device_ctx before it installs this callback, so the device is present
    // here.
    const auto* device = reinterpret_cast<const AVHWDeviceContext*>(ctx->hw_device_ctx->data);
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (decodesOn(ctx->codec, device->type, *f)) {
            return *f;
        }
    }
    // Reached when the decoder offers no format of the device for this stream. Other hardware
    // formats are skipped, as nothing here has set them up.
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (!(av_pix_fmt_desc_get(*f)->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
            return *f;
        }
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace

AVHWDeviceType gpuDeviceType(GpuDevice device) {
    switch (device) {
        case GpuDevice::Vaapi:
            return AV_HWDEVICE_TYPE_VAAPI;
        case GpuDevice::Cuda:
            return AV_HWDEVICE_TYPE_CUDA;
        default:
            return AV_HWDEVICE_TYPE_NONE;
    }
}

BufferRefPtr openGpuDevice(GpuDevice device, std::string* why) {
    AVBufferRef* opened = nullptr;
    const int err = av_hwdevice_ctx_create(&opened, gpuDeviceType(device), nullptr, nullptr, 0);
    if (err < 0) {
        *why = std::string("the ") + gpuDeviceName(device) +
               " device does not open: " + errorText(err);
        return nullptr;
    }
    return BufferRefPtr(opened);
}

CodecContextPtr openDecoder(const std::function<CodecContextPtr()>& make, GpuDevice gpu,
                            const std::function<void(const std::string&)>& fallback, int* err) {
    if (gpu != GpuDevice::None) {
        CodecContextPtr ctx = make();
        if (!ctx) {
            *err = AVERROR(ENOMEM);
            return nullptr;
        }
        std::string why;
        BufferRefPtr device;
        // Asked before the device is opened, so a codec without support for it costs no device
        // initialisation.
        if (!decodesOn(ctx->codec, gpuDeviceType(gpu), AV_PIX_FMT_NONE)) {
            why = std::string("the ") + ctx->codec->name + " decoder cannot decode on " +
                  gpuDeviceName(gpu);
        } else {
            device = openGpuDevice(gpu, &why);
        }
        if (device) {
            // The context takes over the reference and frees it with itself; release() keeps the
            // device pointer from freeing it a second time.
            ctx->hw_device_ctx = device.release();
            ctx->get_format = pickFormat;
            ctx->thread_count = 1;
            *err = avcodec_open2(ctx.get(), ctx->codec, nullptr);
            if (*err >= 0) {
                return ctx;
            }
            why = std::string("the ") + ctx->codec->name + " decoder does not open on " +
                  gpuDeviceName(gpu) + ": " + errorText(*err);
        }
        fallback(std::string("GPU decoding through ") + gpuDeviceName(gpu) + " is not available (" +
                 why + "); decoding in software");
    }
    // A fresh context, because the one tried above carries the device and the callback and may
    // have failed halfway through opening. An error code left by that attempt is overwritten
    // below.
    CodecContextPtr ctx = make();
    if (!ctx) {
        *err = AVERROR(ENOMEM);
        return nullptr;
    }
    *err = avcodec_open2(ctx.get(), ctx->codec, nullptr);
    return *err >= 0 ? std::move(ctx) : nullptr;
}

int downloadPicture(FramePtr& frame) {
    if (frame->hw_frames_ctx == nullptr) {
        return 0;
    }
    // The copy has no format or buffers yet, so the transfer allocates them and picks a layout the
    // device can deliver.
    FramePtr copy = makeFrame();
    int err = av_hwframe_transfer_data(copy.get(), frame.get(), 0);
    if (err >= 0) {
        // The transfer moves only picture data; timestamps, colour information and the like need
        // this separate step.
        err = av_frame_copy_props(copy.get(), frame.get());
    }
    if (err < 0) {
        return err;
    }
    // Replaced only after both steps succeed, which is what leaves the caller's frame intact on an
    // error.
    frame = std::move(copy);
    return 0;
}

BufferRefPtr makeSurfacePool(AVBufferRef* device, AVPixelFormat surfaceFormat, const AVFrame& like,
                             std::string* why) {
    // Enough surfaces for an encoder's look-ahead and reference pictures.
    constexpr int kSurfaces = 32;
    BufferRefPtr pool(av_hwframe_ctx_alloc(device));
    if (!pool) {
        *why = "out of memory";
        return nullptr;
    }
    // The layout must be complete before av_hwframe_ctx_init, which creates the surfaces from it.
    // format is the GPU side and sw_format the layout that pictures have in memory when they are
    // transferred.
    auto* frames = reinterpret_cast<AVHWFramesContext*>(pool->data);
    frames->format = surfaceFormat;
    frames->sw_format = static_cast<AVPixelFormat>(like.format);
    frames->width = like.width;
    frames->height = like.height;
    frames->initial_pool_size = kSurfaces;
    const int err = av_hwframe_ctx_init(pool.get());
    if (err < 0) {
        *why = "no surfaces for the pictures: " + errorText(err);
        return nullptr;
    }
    return pool;
}

int uploadPicture(AVBufferRef* pool, const AVFrame& picture, FramePtr& surface) {
    // The caller's previous surface is let go first, so after an error surface no longer holds the
    // earlier picture.
    surface = makeFrame();
    int err = av_hwframe_get_buffer(pool, surface.get(), 0);
    if (err >= 0) {
        err = av_hwframe_transfer_data(surface.get(), &picture, 0);
    }
    if (err >= 0) {
        err = av_frame_copy_props(surface.get(), &picture);
    }
    return err;
}

}  // namespace enginecommon
