#include "ProfileTask.h"

namespace {

SingleProfileTask* g_singleProfileTask = nullptr;

}  // namespace

SingleProfileTask* SingleProfileTask::instance() {
    if (g_singleProfileTask == nullptr) {
        g_singleProfileTask = new SingleProfileTask;
    }
    return g_singleProfileTask;
}

SingleProfileTask::~SingleProfileTask() {
    // A later instance() must not hand out the deleted object.
    if (g_singleProfileTask == this) {
        g_singleProfileTask = nullptr;
    }
}
