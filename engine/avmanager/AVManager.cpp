/*
 * Creates importers and frame processors for callers that see them only through interface
 * pointers, and stores named options. An importer is built from a type name or a file path and
 * moved into importers_, and the caller receives the plain pointer that adopt returns; frame
 * processors are not entered there. Pointer arguments are checked before they are used, and
 * succeeded() comes last, once the result is ready. Work that can throw runs inside a boundary,
 * which answers null or false in its place.
 */
#include "AVManager.h"

#include <cstring>

#include "AvmLog.h"
#include "BaseException.h"
#include "DVDImporter.h"
#include "CompositeProc.h"
#include "EngineBoundary.h"
#include "EffectProc.h"
#include "HtmlTextImporter.h"
#include "MediaFileImporter.h"
#include "OpenRequest.h"
#include "SimpleEditImporter.h"
#include "TimelineFile.h"

namespace stelvor {

AVManager::AVManager(std::string appFolder) : appFolder_(std::move(appFolder)) {}

void AVManager::Free() {
    // Requires an object made with new, as CreateAVManager does; no member may be touched after
    // this.
    delete this;
}

AVBased::IAVImporter* AVManager::CreateImporter(const char* name) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVImporter*>(nullptr), [&] {
        // Must stay ahead of strcmp, which needs a real string. The comparisons are exact, so a
        // name in different case falls through to the error.
        requirePointer(name);
        if (std::strcmp(name, AVBased::IMPORTER_SIMPLE_EDIT) == 0) {
            AVBased::IAVImporter* made =
                importers_.adopt(std::make_unique<SimpleEditImporter>(importers_));
            succeeded();
            return made;
        }
        if (std::strcmp(name, AVBased::IMPORTER_HTML_TEXT) == 0) {
            AVBased::IAVImporter* made =
                importers_.adopt(std::make_unique<HtmlTextImporter>(importers_));
            succeeded();
            return made;
        }
        if (std::strcmp(name, AVBased::IMPORTER_DVD) == 0) {
            AVBased::IAVImporter* made =
                importers_.adopt(std::make_unique<DVDImporter>(importers_));
            succeeded();
            return made;
        }
        TARVO_THROW(ERR_NOT_FOUND, (std::string("Unknown importer \"") + name + "\"").c_str());
        // The cast gives this return the same type as the others; a bare nullptr would break the
        // deduction of the lambda's return type.
        return static_cast<AVBased::IAVImporter*>(nullptr);
    });
}

AVBased::IAVImporter* AVManager::CreateImporterByFile(const char* path) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVImporter*>(nullptr), [&] {
        requirePointer(path);
        try {
            const OpenRequest request = resolveOpenRequest(path);
            std::unique_ptr<ManagedImporter> importer;
            // The test looks at the resolved path, not the caller's argument. Timeline files go to
            // the edit importer, and everything else to the media importer, which gets the whole
            // request.
            if (enginetimeline::isTimelinePath(request.path)) {
                importer = std::make_unique<SimpleEditImporter>(importers_, request.path);
            } else {
                importer = std::make_unique<MediaFileImporter>(importers_, request);
            }
            AVBased::IAVImporter* made = importers_.adopt(std::move(importer));
            succeeded();
            return made;
        } catch (const CBaseException& failure) {
            // Logs and rethrows, so the boundary still sees the failure. A null path is checked
            // before the try and is not logged here.
            logLine(kLogWarning, std::string("Cannot import: ") + failure.GetMessage());
            throw;
        }
    });
}

void AVManager::ReleaseUselessImporters() {
    TARVO_BOUNDARY_VOID([&] { importers_.releaseUseless(); });
}

AVBased::IAVFrameProc* AVManager::CreateAVProc(const char* name) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVFrameProc*>(nullptr), [&] {
        requirePointer(name);
        if (std::strcmp(name, AVBased::AVPROC_VIDEO_COMPOSITE) == 0) {
            auto* compositor = new CompositeProc();
            succeeded();
            return static_cast<AVBased::IAVFrameProc*>(compositor);
        }
        // Any other name goes to EffectProc as it is, so this method has no unknown-name error of
        // its own, unlike CreateImporter.
        auto* proc = new EffectProc(name);
        succeeded();
        return static_cast<AVBased::IAVFrameProc*>(proc);
    });
}

AVBased::IVfwCodec* AVManager::GetVfwCodec(const char* name) {
    // The name is not looked at, so even a null one gets this same answer.
    GetTarvoException()->Set(ERR_NOT_FOUND, "No Video-for-Windows codecs exist on this platform",
                             __LINE__, __FILE__);
    return nullptr;
}

bool AVManager::SetOption(const char* name, const char* value) {
    return TARVO_BOUNDARY(false, [&] {
        requirePointer(name);
        requirePointer(value);
        options_.set(name, value);
        succeeded();
        return true;
    });
}

bool AVManager::GetOption(const char* name, char* buffer, int* size) {
    return TARVO_BOUNDARY(false, [&] {
        requirePointer(name);
        requirePointer(buffer);
        requirePointer(size);
        const std::string value = options_.get(name);
        // Counts the terminating zero: "abc" needs 4. With *size at 3 the call fails and sets
        // *size to 4; a second call with 4 copies all four bytes and sets *size to 3, the length
        // without the zero. A caller reusing the variable must therefore set it to the buffer's
        // size again. The buffer pointer is checked even when only the size is wanted.
        const int needed = static_cast<int>(value.size()) + 1;
        if (*size < needed) {
            *size = needed;
            TARVO_THROW(ERR_BUFFER_TOO_SMALL, "Dest buffer is not enough");
        }
        std::memcpy(buffer, value.c_str(), static_cast<size_t>(needed));
        *size = needed - 1;
        succeeded();
        return true;
    });
}

}  // namespace stelvor

AVBased::IAVManager* CreateAVManager(const char* appFolder, int reserved) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVManager*>(nullptr), [&] {
        // A null folder becomes an empty string, since std::string cannot be built from null. The
        // reserved argument is not used.
        auto* manager = new stelvor::AVManager(appFolder ? appFolder : "");
        GetTarvoException()->Clear();
        return static_cast<AVBased::IAVManager*>(manager);
    });
}
