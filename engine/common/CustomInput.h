// Inputs read through an I/O context of our own (AVFMT_FLAG_CUSTOM_IO): a
// DVD title's cells, a file inside a disc image. The caller's owner holds
// the data source and its read and seek callbacks; openCustomInput makes the
// I/O context and the input, which owns the owner from then on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AvHandles.h"

namespace enginecommon {

// An InputOwner whose I/O context openCustomInput made; the context and
// its buffer go with the owner.
class CustomIoOwner : public InputOwner {
public:
    ~CustomIoOwner() override;

    AVIOContext* io = nullptr;
};

// The callbacks of a custom input; opaque is the owner. seek may be null
// for a source that cannot seek.
struct CustomIo {
    int bufferSize = 0;
    int (*read)(void* opaque, uint8_t* buffer, int size) = nullptr;
    int64_t (*seek)(void* opaque, int64_t offset, int whence) = nullptr;
};

// Opens name (as FFmpeg logs it) read through io, as format (null: probed),
// with interrupt if given. When FFmpeg cannot open it, the owner is deleted,
// *error gets FFmpeg's code and the answer is empty. Throws std::bad_alloc.
InputFormatPtr openCustomInput(std::unique_ptr<CustomIoOwner> owner, const CustomIo& io,
                               const std::string& name, const AVInputFormat* format,
                               const AVIOInterruptCB* interrupt, int* error);

}  // namespace enginecommon
