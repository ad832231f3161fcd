#include "DiscFileInput.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "CustomInput.h"
#include "Disc.h"
#include "EngineError.h"
#include "SourceKind.h"
#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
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
class MemberOwner : public enginecommon::CustomIoOwner {
public:
    explicit MemberOwner(const std::string& image) : disc(image) {}

    Disc disc;
    DiscFilePtr file;
    int64_t size = -1;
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
    enginecommon::refuseSpecialFile(path);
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
    int error = 0;
    enginecommon::InputFormatPtr input = enginecommon::openCustomInput(
        std::move(owner), {kIoBufferSize, readPacket, seekFile}, path, nullptr, interrupt, &error);
    if (!input) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        throw EngineError(ERR_BAD_FORMAT,
                          "\"" + path + "\" holds no media that can be read (" + text + ")");
    }
    return input;
}

}  // namespace enginebluray
