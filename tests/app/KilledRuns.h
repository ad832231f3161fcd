// Runs of the program's tools in a sandbox's folders, killed or not, and
// the sources they convert: the commit tests kill them at a call of the
// file system shim (tests/support/preload), the record tests after that.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AppSandbox.h"
#include "TestSupport.h"

namespace KilledRuns {

// How long a run may take before it counts as hanging.
constexpr int kRunLimitMs = 120000;

// The sources: a clip of one second, and the test DVD.
struct Media {
    TestSupport::TempDir dir;
    std::string clip;
    std::string disc;
};
bool makeMedia(Media* media);

// How a process run in the sandbox's folders ended and what it said.
struct Ran {
    bool ended = false;
    bool killed = false;  // by SIGKILL
    bool exitedWell = false;
    std::string output;
};

using Settings = std::vector<std::pair<std::string, std::string>>;

// Runs command in the sandbox's folders with added set in its environment,
// for kRunLimitMs at most.
Ran runIn(const AppSandbox& sandbox, const std::vector<std::string>& command,
          const Settings& added);

}  // namespace KilledRuns
