/*
 * Cuts the prefixed name first, because pthread_setname_np refuses longer text with ERANGE.
 */
#include "StageThread.h"

#include <pthread.h>

#include <string>

namespace kovrane {

void nameStageThread(const char* name) {
    const std::string text = std::string("kv-") + name;
    pthread_setname_np(pthread_self(), text.substr(0, 15).c_str());
}

}  // namespace kovrane
