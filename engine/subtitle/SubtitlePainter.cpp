/*
 * Loads a subtitle file by first running a small trial picture through a filter, then paints the
 * subtitles onto each picture at its time stamp. Load turns the path into a filter description and
 * keeps it with a new filter; Overlay runs both on the caller's frame and keeps the result. An
 * empty description marks the unloaded state, in which Overlay hands the frame back untouched.
 */
#include "SubtitlePainter.h"

#include <sys/stat.h>

#include "BoundaryCall.h"
#include "EffectRegistry.h"
#include "EngineError.h"
#include "TarvoErrors.h"

namespace capsolen {
namespace {

// The trial picture Load reads the file with.
constexpr int kTrialSize = 64;

[[noreturn]] void fail(int code, const std::string& reason) {
    throw enginecommon::EngineError(code, reason);
}

}  // namespace

void SubtitlePainter::Release() {
    delete this;
}

bool SubtitlePainter::Load(const char* path) {
    return ENGINE_CALL(false, [&] {
        if (path == nullptr || *path == '\0') {
            fail(ERR_BAD_POINTER, "Bad pointer");
        }
        struct stat info = {};
        // stat follows symbolic links, so a link to a regular file passes while a directory is
        // refused.
        if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
            fail(ERR_NOT_FOUND, std::string("No subtitle file \"") + path + "\"");
        }
        const std::string description = enginecommon::SubtitleFilter(path);
        std::unique_ptr<enginecommon::VideoFrame> trial =
            enginecommon::VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, kTrialSize, kTrialSize);
        if (!trial) {
            throw std::bad_alloc();
        }
        // A filter of its own for the trial leaves filter_ and the file loaded before untouched if
        // this one is refused.
        enginecommon::PictureFilter probe;
        try {
            probe.runAt(description, trial.get(), 0);
        } catch (const enginecommon::EngineError&) {
            fail(ERR_BAD_FORMAT, std::string("\"") + path + "\" holds no subtitles to show");
        }
        // The file has passed its checks, so the old picture and filter can go. description_ is
        // set after filter_, so a non-empty description implies that a filter exists.
        painted_.reset();
        filter_ = std::make_unique<enginecommon::PictureFilter>();
        description_ = description;
        return true;
    });
}

void SubtitlePainter::Unload() {
    description_.clear();
    filter_.reset();
    painted_.reset();
    GetTarvoException()->Clear();
}

AVBased::IRawVideoFrame* SubtitlePainter::Overlay(AVBased::IRawVideoFrame* frame) {
    return ENGINE_CALL(static_cast<AVBased::IRawVideoFrame*>(nullptr),
                       [&]() -> AVBased::IRawVideoFrame* {
                           if (frame == nullptr) {
                               fail(ERR_BAD_POINTER, "Bad pointer");
                           }
                           if (description_.empty()) {
                               return frame;
                           }
                           // runAt finishes before the assignment frees the previous picture.
                           painted_ = filter_->runAt(description_, frame, frame->GetTimeStamp());
                           return painted_.get();
                       });
}

}  // namespace capsolen
