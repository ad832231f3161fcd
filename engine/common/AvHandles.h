// Owning holders for every FFmpeg object the pipeline creates. Each holder
// frees its object with the matching FFmpeg close function; every deleter
// accepts null. Holders are moved between stage threads, never shared.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace enginecommon {

// What an input read through an I/O context of our own (AVFMT_FLAG_CUSTOM_IO)
// reads from: that context and its data source. It is kept in the input's
// opaque field and deleted after the input is closed.
class InputOwner {
public:
    virtual ~InputOwner() = default;
};

struct InputFormatDeleter {
    void operator()(AVFormatContext* ctx) const {
        InputOwner* owner = ctx != nullptr && (ctx->flags & AVFMT_FLAG_CUSTOM_IO)
                                ? static_cast<InputOwner*>(ctx->opaque)
                                : nullptr;
        avformat_close_input(&ctx);
        delete owner;
    }
};
// An opened input (avformat_open_input), with its InputOwner if it has one.
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;

struct OutputFormatDeleter {
    // Closes the file without checking for write errors: the Writer flushes and
    // checks before it lets the holder go; this is the clean-up path.
    void operator()(AVFormatContext* ctx) const {
        if (!ctx) {
            return;
        }
        if (ctx->pb && ctx->oformat && !(ctx->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&ctx->pb);
        }
        avformat_free_context(ctx);
    }
};
// A muxer context (avformat_alloc_output_context2) and its file, if open.
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;

struct CodecContextDeleter {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct CodecParametersDeleter {
    void operator()(AVCodecParameters* par) const { avcodec_parameters_free(&par); }
};
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct FilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

struct FilterInOutDeleter {
    void operator()(AVFilterInOut* inOut) const { avfilter_inout_free(&inOut); }
};
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, FilterInOutDeleter>;

struct SwsDeleter {
    void operator()(SwsContext* ctx) const { sws_freeContext(ctx); }
};
using SwsContextPtr = std::unique_ptr<SwsContext, SwsDeleter>;

struct SwrDeleter {
    void operator()(SwrContext* ctx) const { swr_free(&ctx); }
};
using SwrContextPtr = std::unique_ptr<SwrContext, SwrDeleter>;

struct AudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const {
        if (fifo) {
            av_audio_fifo_free(fifo);
        }
    }
};
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// A reference to an FFmpeg buffer (a hardware device or frame pool).
struct BufferRefDeleter {
    void operator()(AVBufferRef* ref) const { av_buffer_unref(&ref); }
};
using BufferRefPtr = std::unique_ptr<AVBufferRef, BufferRefDeleter>;

// An AVDictionary that FFmpeg calls may consume and replace in place: pass
// `address()` to them, the leftover entries are freed with the holder.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&dict_); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void set(const char* key, const char* value) { av_dict_set(&dict_, key, value, 0); }
    AVDictionary** address() { return &dict_; }
    AVDictionary* get() const { return dict_; }

private:
    AVDictionary* dict_ = nullptr;
};

// New empty frame/packet; throw std::bad_alloc when FFmpeg is out of memory.
FramePtr makeFrame();
PacketPtr makePacket();

}  // namespace enginecommon
