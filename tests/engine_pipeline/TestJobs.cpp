/*
 * Builds a conversion job from two paths and fixed encoder settings; fields not set here keep
 * whatever defaults ConvertJob gives them.
 */
#include "TestJobs.h"

namespace TestJobs {

kovrane::ConvertJob h264Aac(const std::string& input, const std::string& output) {
    kovrane::ConvertJob job;
    job.inputPath = input;
    job.outputPath = output;
    job.video.encoder = "libx264";
    job.video.quality = 28;
    job.video.options = {{"preset", "ultrafast"}};
    job.audio.encoder = "aac";
    job.audio.bitRate = 96000;
    job.threadBudget = 2;
    return job;
}

}  // namespace TestJobs
