#include "CustomInput.h"

#include <new>

extern "C" {
#include <libavutil/mem.h>
}

namespace enginecommon {

CustomIoOwner::~CustomIoOwner() {
    if (io != nullptr) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

InputFormatPtr openCustomInput(std::unique_ptr<CustomIoOwner> owner, const CustomIo& io,
                               const std::string& name, const AVInputFormat* format,
                               const AVIOInterruptCB* interrupt, int* error) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(io.bufferSize));
    if (buffer == nullptr) {
        throw std::bad_alloc();
    }
    owner->io =
        avio_alloc_context(buffer, io.bufferSize, 0, owner.get(), io.read, nullptr, io.seek);
    if (owner->io == nullptr) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    raw->pb = owner->io;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->opaque = owner.get();
    if (interrupt != nullptr) {
        raw->interrupt_callback = *interrupt;
    }
    // From here the context owns the owner, also when the open fails.
    CustomIoOwner* kept = owner.release();
    const int opened = avformat_open_input(&raw, name.c_str(), format, nullptr);
    if (opened < 0) {
        // avformat_open_input freed the context but not the custom I/O.
        delete kept;
        if (error != nullptr) {
            *error = opened;
        }
        return nullptr;
    }
    return InputFormatPtr(raw);
}

}  // namespace enginecommon
