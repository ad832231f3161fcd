// FFmpeg I/O over a file descriptor of the caller's: a muxer writes, seeks
// and reads back (MP4's second pass, which moves its index to the front)
// the very file the descriptor is open on, whatever its name leads to
// meanwhile: nothing is opened by name, so a link or another file put in
// its place is never written.
//
// Used by the thread that owns the muxer.
#pragma once

#include <memory>
#include <string>

#include "AvHandles.h"

namespace kovrane {

class DescriptorOutput {
public:
    // Gives ctx (not yet writing) an I/O context writing into fd
    // (duplicated: fd stays the caller's), and sends the muxer's own
    // re-opens of ctx's url to fd as well. Throws std::bad_alloc, or
    // std::system_error when fd cannot be duplicated.
    DescriptorOutput(AVFormatContext* ctx, int fd);
    // Frees what close() did not (no flush): ctx's I/O context and routes.
    ~DescriptorOutput();
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Flushes and frees ctx's I/O context (ctx->pb is null after). Answers
    // the first error met writing or closing, 0 when none.
    int close();

    struct Route;

private:
    AVFormatContext* ctx_;
    std::unique_ptr<Route> route_;
};

}  // namespace kovrane
