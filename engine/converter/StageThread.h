// How a task's stage threads present themselves to the system.
#pragma once

namespace kovrane {

// Names the calling thread "kv-<name>" (cut to the system's 15 characters)
// for top -H and debuggers; the threads it starts, a codec's among them,
// inherit the name. Never fails.
void nameStageThread(const char* name);

}  // namespace kovrane
