// Jobs the pipeline tests convert with.
#pragma once

#include <string>

#include "ConvertJob.h"

namespace TestJobs {

// H.264 (ultrafast, quality 28) and AAC at 96 kb/s, two codec threads.
kovrane::ConvertJob h264Aac(const std::string& input, const std::string& output);

}  // namespace TestJobs
