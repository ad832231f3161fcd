/*
 * Makes media files by running the ffmpeg command line and times how the AV manager reads them.
 * make encodes one short sample per kind and copies them in turn, which costs far less than
 * encoding each file; warmCache reads the copies through, and readWithEngine then opens the same
 * list with the clock running. warmCache has to come before the timed read to have an effect on
 * it.
 */
#include "ImportSamples.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "AVBased.h"

namespace ImportSamples {
namespace {

namespace fs = std::filesystem;

// The sample kinds, each made once and then copied under new names.
struct SampleKind {
    const char* extension;
    const char* arguments;
};

// The row order fixes which kind a numbered file gets. The mkv row maps its inputs by hand because
// ffmpeg by default takes just one audio stream, and this sample is to have two.
const SampleKind kSampleKinds[] = {
    {"mp4",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=r=44100 -t 2 "
     "-c:v libx264 -preset ultrafast -c:a aac"},
    {"mkv",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=r=48000 "
     "-f lavfi -i sine=f=880:r=48000 -t 2 -map 0 -map 1 -map 2 -c:v libx264 "
     "-preset ultrafast -c:a aac"},
    {"ts",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine -t 2 -c:v mpeg2video "
     "-c:a mp2"},
    {"avi",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine -t 2 -c:v mpeg4 "
     "-c:a libmp3lame"},
    {"mp3", "-f lavfi -i sine=r=44100 -t 2 -c:a libmp3lame"},
    {"mxf",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=r=48000 -t 2 "
     "-c:v mpeg2video -c:a pcm_s16le"},
    {"mpg",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=r=48000 -t 2 "
     "-c:v mpeg2video -c:a mp2 -f vob"},
    {"mov",
     "-f lavfi -i testsrc2=size=320x240:rate=30 -f lavfi -i sine=r=48000 -t 2 "
     "-c:v mjpeg -c:a pcm_s16le"},
};

}  // namespace

std::vector<std::string> make(const std::string& folder, int count) {
    std::vector<std::string> originals;
    for (const SampleKind& kind : kSampleKinds) {
        const fs::path path = fs::path(folder) / (std::string("sample.") + kind.extension);
        // -nostdin keeps ffmpeg from reading the terminal, and -y replaces a sample left by an
        // earlier run instead of asking.
        const std::string command = "ffmpeg -nostdin -hide_banner -y -v error " +
                                    std::string(kind.arguments) + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::cerr << "ffmpeg could not make " << path << "\n";
            return {};
        }
        originals.push_back(path.string());
    }
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        // With the eight kinds above, file0 and file8 are both mp4 copies.
        const fs::path original = originals[i % originals.size()];
        const fs::path copy =
            fs::path(folder) / ("file" + std::to_string(i) + original.extension().string());
        fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
        files.push_back(copy.string());
    }
    return files;
}

void warmCache(const std::vector<std::string>& files) {
    std::vector<char> buffer(1 << 16);
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The last, shorter read ends the loop but has still taken in the file's tail. A file that
        // cannot be opened fails the first read and is passed over.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        }
    }
}

EngineRead readWithEngine(AVBased::IAVManager* manager, const std::vector<std::string>& files) {
    EngineRead read;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        AVBased::IAVImporter* importer = manager->CreateImporterByFile(file.c_str());
        if (importer == nullptr) {
            ++read.failures;
            continue;
        }
        for (int i = 0; i < importer->GetMovieCount(); ++i) {
            if (const AVBased::MovieInfo* movie = importer->GetMovieInfo(i)) {
                read.described += movie->streamCount;
            }
        }
        // The chapters interface is optional: null adds nothing to the count. It is used before
        // the importer it came from is freed.
        auto* chapters = static_cast<AVBased::IChapterInfoName*>(
            importer->GetInterface(AVBased::IMPORTER_INTERFACE_CHAPTERS));
        if (chapters != nullptr) {
            read.described += static_cast<std::size_t>(chapters->GetChapterCount());
        }
        importer->Free();
    }
    read.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return read;
}

}  // namespace ImportSamples
