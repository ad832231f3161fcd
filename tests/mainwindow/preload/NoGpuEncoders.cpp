// Preloaded into the program by the settings tests: no hardware encoder
// exists, so the GPU probe finds no capability whatever the machine has.
extern "C" __attribute__((visibility("default"))) const void* avcodec_find_encoder_by_name(
    const char*) {
    return nullptr;
}
