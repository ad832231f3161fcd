// The functions liblumeran.so exports (AVBased/player.h, AVBased/videodriver.h).
#include "AVBased/player.h"
#include "AVBased/videodriver.h"
#include "BoundaryCall.h"
#include "Player.h"
#include "VideoDriver.h"

AVBased::IPlayer* CreatePlayer() {
    // The cast inside the lambda makes its result the same interface pointer type as the first
    // argument.
    return ENGINE_CALL(static_cast<AVBased::IPlayer*>(nullptr),
                       [] { return static_cast<AVBased::IPlayer*>(new lumeran::Player()); });
}

AVBased::IVideoDriver* CreateVideoDriver(const AVBased::VideoDriverDesc* desc) {
    return ENGINE_CALL(static_cast<AVBased::IVideoDriver*>(nullptr), [&] {
        // Checked inside the lambda so that the throw, like one from the constructor, happens
        // within ENGINE_CALL, and before desc is dereferenced.
        if (desc == nullptr) {
            throw enginecommon::EngineError(ERR_BAD_POINTER, "Bad pointer");
        }
        return static_cast<AVBased::IVideoDriver*>(new lumeran::VideoDriver(*desc));
    });
}
