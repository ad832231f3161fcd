// Timelines used by several test files: one that sets every setting the
// model holds to a value other than its default.
#pragma once

#include "Timeline.h"

namespace TimelineSamples {

// Two items; the first carries every kind of edit, the second a nested
// source with only trims.
enginetimeline::Timeline everySetting();

}  // namespace TimelineSamples
