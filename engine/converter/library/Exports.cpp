// The factory libkovrane.so exports.
#include "AVConverter.h"
#include "BaseException.h"
#include "EngineLog.h"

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
