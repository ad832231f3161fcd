// Preloaded into the program by the start-up tests: the AV manager cannot be
// made, as when the media library fails to set itself up.
namespace AVBased {
class IAVManager;
}

extern "C" __attribute__((visibility("default"))) AVBased::IAVManager* CreateAVManager(const char*,
                                                                                       int) {
    return nullptr;
}
