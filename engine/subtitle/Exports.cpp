// The function libCapsolen.so exports (AVBased/subtitle.h).
#include "AVBased/subtitle.h"
#include "BoundaryCall.h"
#include "SubtitlePainter.h"

// The argument is ignored. The caller owns the painter and ends it with Release, which deletes it.
AVBased::ISubtitlePainter* CreateSubtitlePainter(int reserved) {
    return ENGINE_CALL(static_cast<AVBased::ISubtitlePainter*>(nullptr), [] {
        return static_cast<AVBased::ISubtitlePainter*>(new capsolen::SubtitlePainter());
    });
}
