#include "DescriptorIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace kovrane {

namespace {

constexpr int kBufferSize = 1 << 16;

// One I/O context's view of the file: a duplicate of the descriptor with
// its own position, so that a reading and a writing context do not move
// each other.
struct Descriptor {
    explicit Descriptor(int fd) : fd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd;
    int64_t position = 0;
};

struct BufferFree {
    void operator()(uint8_t* buffer) const { av_free(buffer); }
};

int readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* d = static_cast<Descriptor*>(opaque);
    ssize_t n;
    do {
        n = ::pread(d->fd, buffer, static_cast<std::size_t>(size), d->position);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return AVERROR(errno);
    }
    if (n == 0) {
        return AVERROR_EOF;
    }
    d->position += n;
    return static_cast<int>(n);
}

int writePacket(void* opaque, uint8_t* buffer, int size) {
    auto* d = static_cast<Descriptor*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(d->fd, buffer + done, static_cast<std::size_t>(size - done), d->position);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return AVERROR(n < 0 ? errno : ENOSPC);
        }
        done += static_cast<int>(n);
        d->position += n;
    }
    return done;
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    auto* d = static_cast<Descriptor*>(opaque);
    struct stat info {};
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return ::fstat(d->fd, &info) == 0 ? info.st_size : AVERROR(errno);
        case SEEK_SET:
            d->position = offset;
            return d->position;
        case SEEK_CUR:
            d->position += offset;
            return d->position;
        case SEEK_END:
            if (::fstat(d->fd, &info) != 0) {
                return AVERROR(errno);
            }
            d->position = info.st_size + offset;
            return d->position;
        default:
            return AVERROR(EINVAL);
    }
}

bool isOurs(const AVIOContext* io) {
    return io != nullptr && (io->write_packet == writePacket || io->read_packet == readPacket);
}

// An I/O context over a duplicate of fd, for writing or reading; 0 or an
// AVERROR.
int openOn(int fd, bool write, AVIOContext** io) {
    std::unique_ptr<Descriptor> d(new (std::nothrow) Descriptor(fd));
    if (!d) {
        return AVERROR(ENOMEM);
    }
    if (d->fd < 0) {
        return AVERROR(errno);
    }
    std::unique_ptr<uint8_t, BufferFree> buffer(static_cast<uint8_t*>(av_malloc(kBufferSize)));
    if (!buffer) {
        return AVERROR(ENOMEM);
    }
    *io = avio_alloc_context(buffer.get(), kBufferSize, write ? 1 : 0, d.get(),
                             write ? nullptr : readPacket, write ? writePacket : nullptr, seekTo);
    if (*io == nullptr) {
        return AVERROR(ENOMEM);
    }
    (*io)->seekable = AVIO_SEEKABLE_NORMAL;
    buffer.release();
    d.release();
    return 0;
}

// Flushes (when writing) and frees *io; the first error met.
int closeOn(AVIOContext** io) {
    if (*io == nullptr) {
        return 0;
    }
    if ((*io)->write_flag) {
        avio_flush(*io);
    }
    int error = (*io)->error < 0 ? (*io)->error : 0;
    std::unique_ptr<Descriptor> d(static_cast<Descriptor*>((*io)->opaque));
    if (::close(d->fd) != 0 && error == 0 && errno != EINTR) {
        error = AVERROR(errno);
    }
    d->fd = -1;
    av_freep(&(*io)->buffer);
    avio_context_free(io);
    return error;
}

}  // namespace

// What the muxer's context carries for the re-opens of its url.
struct DescriptorOutput::Route {
    int fd = -1;
    std::string url;
    int (*defaultOpen)(AVFormatContext*, AVIOContext**, const char*, int,
                       AVDictionary**) = nullptr;
    int (*defaultClose)(AVFormatContext*, AVIOContext*) = nullptr;

    static int open(AVFormatContext* ctx, AVIOContext** io, const char* url, int flags,
                    AVDictionary** options) {
        auto* route = static_cast<Route*>(ctx->opaque);
        if (url != nullptr && route->url == url) {
            return openOn(route->fd, (flags & AVIO_FLAG_WRITE) != 0, io);
        }
        return route->defaultOpen(ctx, io, url, flags, options);
    }

    static int close(AVFormatContext* ctx, AVIOContext* io) {
        if (isOurs(io)) {
            return closeOn(&io);
        }
        return static_cast<Route*>(ctx->opaque)->defaultClose(ctx, io);
    }
};

DescriptorOutput::DescriptorOutput(AVFormatContext* ctx, int fd)
    : ctx_(ctx), route_(std::make_unique<Route>()) {
    const int error = openOn(fd, true, &ctx->pb);
    if (error == AVERROR(ENOMEM)) {
        throw std::bad_alloc();
    }
    if (error < 0) {
        throw std::system_error(AVUNERROR(error), std::generic_category(),
                                "duplicating the output's descriptor");
    }
    route_->fd = static_cast<Descriptor*>(ctx->pb->opaque)->fd;
    route_->url = ctx->url != nullptr ? ctx->url : "";
    route_->defaultOpen = ctx->io_open;
    route_->defaultClose = ctx->io_close2;
    ctx->opaque = route_.get();
    ctx->io_open = Route::open;
    ctx->io_close2 = Route::close;
}

DescriptorOutput::~DescriptorOutput() {
    if (isOurs(ctx_->pb)) {
        // No flush: a failed output is left as it is.
        std::unique_ptr<Descriptor> d(static_cast<Descriptor*>(ctx_->pb->opaque));
        av_freep(&ctx_->pb->buffer);
        avio_context_free(&ctx_->pb);
    }
    ctx_->io_open = route_->defaultOpen;
    ctx_->io_close2 = route_->defaultClose;
    ctx_->opaque = nullptr;
}

int DescriptorOutput::close() {
    return isOurs(ctx_->pb) ? closeOn(&ctx_->pb) : 0;
}

}  // namespace kovrane
