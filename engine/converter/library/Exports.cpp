// The factory libkovrane.so exports.
#include "AVConverter.h"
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

TARVO_EXPORT int RemoveStaleConversionOutputs(const char* folder) {
    return TARVO_BOUNDARY(0, [&] {
        GetTarvoException()->Clear();
        return folder ? kovrane::removeStaleTemporaries(folder) +
                            enginecommon::removeStalePartialFolders(folder)
                      : 0;
    });
}
