// The factory libkovrane.so exports.
#include "AVConverter.h"
#include "AbandonedEntries.h"
#include "BaseException.h"
#include "EngineLog.h"
#include "OutputFiles.h"
#include "VerifiedCopy.h"

TARVO_EXPORT AVBased::IAVConverter* CreateAVConverter(AVBased::IAVManager* manager) {
    return TARVO_BOUNDARY(static_cast<AVBased::IAVConverter*>(nullptr), [&] {
        static const bool routed = [] {
            kovrane::routeFfmpegLog();
            return true;
        }();
        (void)routed;
        auto* converter = new kovrane::AVConverter(manager);
        GetTarvoException()->Clear();
        return static_cast<AVBased::IAVConverter*>(converter);
    });
}

static_assert(enginecommon::kCreationGraceSeconds == AVBased::STALE_OUTPUT_GRACE_SECONDS,
              "the grace the library's callers are told is the one it keeps");

TARVO_EXPORT int RemoveStaleConversionOutputs(const char* folder) {
    return TARVO_BOUNDARY(0, [&] {
        GetTarvoException()->Clear();
        return folder ? kovrane::removeStaleTemporaries(folder) +
                            enginecommon::removeStalePartialFolders(folder)
                      : 0;
    });
}
