#include "DiscFileInput.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>

#include "Disc.h"
#include "EngineError.h"
#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace enginebluray {
namespace {

using enginecommon::EngineError;

constexpr int kIoBufferSize = 192 * 1024;

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// What the input reads from: the image's disc object and the open file.
class MemberOwner : public enginecommon::InputOwner {
public:
    explicit MemberOwner(const std::string& image) : disc(image) {}
    ~MemberOwner() override {
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    Disc disc;
    DiscFilePtr file;
    int64_t size = -1;
    AVIOContext* io = nullptr;
};

int readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* owner = static_cast<MemberOwner*>(opaque);
    const int64_t got = owner->file->read(owner->file.get(), buffer, size);
    if (got < 0) {
        return AVERROR(EIO);
    }
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
    auto* owner = static_cast<MemberOwner*>(opaque);
    if (whence & AVSEEK_SIZE) {
        return owner->size >= 0 ? owner->size : AVERROR(ENOSYS);
    }
    whence &= ~AVSEEK_FORCE;
    const int64_t at = owner->file->seek(owner->file.get(), offset, whence);
    return at < 0 ? AVERROR(EIO) : at;
}

}  // namespace

void refuseProtectedDiscFile(const std::string& path) {
    const std::string root = discRootOf(path);
    if (root.empty()) {
        return;
    }
    const char* kind = exists(root + "/AACS/Unit_Key_RO.inf") ? "AACS"
                       : exists(root + "/BDSVM/00000.svm")    ? "BD+"
                                                              : nullptr;
    if (kind != nullptr) {
        throw EngineError(ERR_BAD_STATE, "\"" + path + "\" belongs to a protected Blu-ray disc (" +
                                             kind + "); protected discs are not read");
    }
}

enginecommon::InputFormatPtr openImageMember(const std::string& path,
                                             const AVIOInterruptCB* interrupt) {
    const std::optional<ImageMember> member = imageMember(path);
    if (!member) {
        return nullptr;
    }
    auto owner = std::make_unique<MemberOwner>(member->image);
    owner->disc.refuseProtected();
    owner->file = owner->disc.openFile(member->member);
    owner->size = owner->file->seek(owner->file.get(), 0, SEEK_END);
    if (owner->size <= 0 || owner->file->seek(owner->file.get(), 0, SEEK_SET) != 0) {
        throw EngineError(ERR_BAD_FORMAT, "\"" + path + "\" is empty or cannot be read");
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) {
        throw std::bad_alloc();
    }
    owner->io =
        avio_alloc_context(buffer, kIoBufferSize, 0, owner.get(), readPacket, nullptr, seekFile);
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
    MemberOwner* keep = owner.release();
    const int opened = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (opened < 0) {
        // avformat_open_input freed the context but not the custom I/O.
        delete keep;
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        throw EngineError(ERR_BAD_FORMAT,
                          "\"" + path + "\" holds no media that can be read (" + text + ")");
    }
    return enginecommon::InputFormatPtr(raw);
}

}  // namespace enginebluray
