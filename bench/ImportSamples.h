// What the import benchmarks share: small media files of several kinds made
// with the ffmpeg command line and copied under new names up to a count, and
// the AV manager's bare reading of a list of files, which is the work every
// import of a file asks of the engine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace AVBased {
class IAVManager;
}

namespace ImportSamples {

// count files in folder, the kinds in turn; empty when ffmpeg failed.
std::vector<std::string> make(const std::string& folder, int count);

// Reads every file once, so that no side of a comparison pays for a cold
// disk cache.
void warmCache(const std::vector<std::string>& files);

struct EngineRead {
    int failures = 0;
    std::size_t described = 0;  // streams and chapters reported
    double seconds = 0;
};

// Each file in list order: an importer made by CreateImporterByFile, its
// movies' streams and its chapters read, the importer freed.
EngineRead readWithEngine(AVBased::IAVManager* manager, const std::vector<std::string>& files);

}  // namespace ImportSamples
