// Import benchmark of the AV manager (libstelvor.so).
//
//   import_bench                 makes 200 small media files with the ffmpeg
//                                command line, describes each of them once
//                                through CreateImporterByFile / GetMovieInfo
//                                and once with ffprobe, and prints both times;
//                                the last line is "ratio=<engine/ffprobe>".
//   import_bench --json FILE...  prints, per file, one JSON object of what the
//                                engine reports about it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "AVBased.h"
#include "BenchKit.h"
#include "ImportSamples.h"

// POSIX leaves this declaration to the program; runQuietly passes it on so that a child runs with
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFileCount = 200;

// Runs a program with its output thrown away; true when it exits with 0.
bool runQuietly(const std::vector<std::string>& args) {
    // These pointers borrow the strings in args, which must stay unchanged until the spawn call
    // returns. The cast is needed because posix_spawnp takes char* entries; it does not write
    // through them.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument list ends at a null pointer, as exec requires.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are redirected in the child only, so this process can still print its
    // figures.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The return value is itself the error number. Anything but 0 means there is no child to wait
    // for.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // Waiting here keeps the runs strictly one after another and reaps the child. A child killed
    // by a signal fails WIFEXITED and counts as a failure, as does any exit code other than 0.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A null pointer becomes the bare word null, while an empty string becomes a quoted empty one, so
// readers can tell them apart. Bytes from 0x20 up, except the quote and the backslash, are copied
// unchanged, which keeps UTF-8 sequences whole.
std::string jsonText(const char* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // With a signed char, a UTF-8 byte such as 0xC3 would be negative, pass the test for
        // control characters and be escaped wrongly.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value) {
    std::ostringstream out;
    // This counts significant digits, not decimals. The stream's default of six would turn
    // 3723.456 into 3723.46.
    out.precision(10);
    out << value;
    return out.str();
}

const char* typeName(int type) {
    switch (type) {
        case AVBased::STREAM_TYPE_VIDEO:
            return "video";
        case AVBased::STREAM_TYPE_AUDIO:
            return "audio";
        case AVBased::STREAM_TYPE_SUBTITLE:
            return "subtitle";
        default:
            return "none";
    }
}

std::string streamJson(const AVBased::StreamInfo& stream) {
    // A code that fills the whole array has no terminating zero, so the length is bounded by the
    // array's size; the copy then gives jsonText a terminated string.
    std::string fourcc(stream.fourcc, strnlen(stream.fourcc, sizeof stream.fourcc));
    std::string out =
        "{\"type\":" + jsonText(typeName(stream.type)) + ",\"id\":" + std::to_string(stream.id) +
        ",\"codec\":" + jsonText(stream.codec) + ",\"fourcc\":" + jsonText(fourcc.c_str()) +
        ",\"name\":" + jsonText(stream.name) + ",\"language\":" + jsonText(stream.language) +
        ",\"bit_rate\":" + std::to_string(stream.bitRate) +
        ",\"duration\":" + jsonNumber(stream.duration);
    // The keys from here on depend on the type, so a reader of the JSON has to look at "type"
    // before expecting them.
    if (stream.type == AVBased::STREAM_TYPE_VIDEO || stream.type == AVBased::STREAM_TYPE_SUBTITLE) {
        out += ",\"width\":" + std::to_string(stream.width) +
               ",\"height\":" + std::to_string(stream.height);
    }
    if (stream.type == AVBased::STREAM_TYPE_VIDEO) {
        // Written as a fraction in a string so that a rate like 30000/1001 stays exact instead of
        // being rounded to 29.97.
        out += ",\"frame_rate\":\"" +
               std::to_string(AVBased::FrameRateNumerator(stream.frameRate)) + "/" +
               std::to_string(AVBased::FrameRateDenominator(stream.frameRate)) + "\"";
    }
    if (stream.type == AVBased::STREAM_TYPE_AUDIO) {
        out += ",\"sample_rate\":" + std::to_string(stream.sampleRate) +
               ",\"channels\":" + std::to_string(stream.channels);
    }
    return out + "}";
}

std::string movieJson(const AVBased::MovieInfo& movie) {
    std::string out =
        "{\"id\":" + std::to_string(movie.id) + ",\"name\":" + jsonText(movie.name) +
        ",\"format\":" + jsonText(movie.secondText) + ",\"interlaced\":" +
        ((movie.flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED) ? "true" : "false") +
        ",\"encrypted\":" +
        ((movie.flags & AVBased::MovieInfo::MOVIE_FLAG_ENCRYPTED) ? "true" : "false") +
        ",\"streams\":[";
    for (uint32_t i = 0; i < movie.streamCount; ++i) {
        out += (i ? "," : "") + streamJson(movie.streams[i]);
    }
    out += "],\"tags\":{";
    for (uint32_t i = 0; i < movie.pairCount; ++i) {
        // A JSON key must be a string, so a null key becomes an empty one; a null value may stay
        // null.
        out += std::string(i ? "," : "") +
               jsonText(movie.pairs[i].first ? movie.pairs[i].first : "") + ":" +
               jsonText(movie.pairs[i].second);
    }
    return out + "}}";
}

std::string chaptersJson(AVBased::IAVImporter* importer) {
    auto* chapters = static_cast<AVBased::IChapterInfoName*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_CHAPTERS));
    std::string out = "[";
    // An importer without the chapter interface counts as having no chapters and gives an empty
    // array.
    const int count = chapters ? chapters->GetChapterCount() : 0;
    for (int i = 0; i < count; ++i) {
        const AVBased::ChapterInfo* chapter = chapters->GetChapter(i);
        if (chapter == nullptr) {
            continue;
        }
        // The comma depends on what has been written, not on i: if chapter 0 is null and skipped,
        // chapter 1 still comes first and gets none.
        out += std::string(out.size() > 1 ? "," : "") +
               "{\"start_ms\":" + std::to_string(chapter->startMs) +
               ",\"end_ms\":" + std::to_string(chapter->endMs) +
               ",\"name\":" + jsonText(chapter->name) + "}";
    }
    return out + "]";
}

// One line of JSON about path, as the engine sees it.
std::string describeJson(AVBased::IAVManager* manager, const std::string& path) {
    AVBased::IAVImporter* importer = manager->CreateImporterByFile(path.c_str());
    // A file that cannot be opened yields an error object in place of the description, so the
    // caller's loop goes on to the next file.
    if (importer == nullptr) {
        ITarvoException* error = GetTarvoException();
        return "{\"file\":" + jsonText(path.c_str()) +
               ",\"error\":{\"code\":" + std::to_string(error->GetCode()) +
               ",\"message\":" + jsonText(error->GetMessage()) + "}}";
    }
    std::string out = "{\"file\":" + jsonText(path.c_str()) +
                      ",\"importer\":" + jsonText(importer->GetImporterInfo()->name) +
                      ",\"movies\":[";
    const int movies = importer->GetMovieCount();
    for (int i = 0; i < movies; ++i) {
        if (const AVBased::MovieInfo* movie = importer->GetMovieInfo(i)) {
            out += (i ? "," : "") + movieJson(*movie);
        }
    }
    // Only the presence of the extended interface is reported; nothing is read through it.
    out += "],\"chapters\":" + chaptersJson(importer) + ",\"extended_info\":" +
           (importer->GetInterface(AVBased::IMPORTER_INTERFACE_MOVIE_INFO_EXT) ? "true" : "false") +
           "}";
    // Freed only after the last read through the importer; out holds its own copies of the text.
    importer->Free();
    return out;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns 0 only if neither side failed on a file. The sample folder is removed on each path after
// it was made.
int runBenchmark(AVBased::IAVManager* manager) {
    const std::string folder = BenchKit::makeFolder("import_bench");
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", BenchKit::workFolderFailure().c_str());
        return 1;
    }
    const std::vector<std::string> files = ImportSamples::make(folder, kFileCount);
    if (files.empty()) {
        BenchKit::removeFolder(folder);
        return 1;
    }
    // Done before either clock starts, so its cost lands in neither time.
    ImportSamples::warmCache(files);

    const ImportSamples::EngineRead engine = ImportSamples::readWithEngine(manager, files);
    const int engineFailures = engine.failures;
    const size_t described = engine.described;
    const double engineSeconds = engine.seconds;

    int ffprobeFailures = 0;
    const Clock::time_point ffprobeStart = Clock::now();
    for (const std::string& file : files) {
        // A failed run is counted and the loop continues, so its time stays in the total. Each
        // file costs a process start, which is part of the ffprobe figure.
        if (!runQuietly({"ffprobe", "-v", "error", "-of", "json", "-show_streams", "-show_format",
                         "-show_chapters", file})) {
            ++ffprobeFailures;
        }
    }
    // Taken before the folder is removed, so that the deletion is not timed.
    const double ffprobeSeconds = secondsSince(ffprobeStart);
    BenchKit::removeFolder(folder);

    std::printf("files=%zu streams_described=%zu engine_failures=%d ffprobe_failures=%d\n",
                files.size(), described, engineFailures, ffprobeFailures);
    std::printf("engine_seconds=%.3f\n", engineSeconds);
    std::printf("ffprobe_seconds=%.3f\n", ffprobeSeconds);
    // Below 1 the engine was faster: 0.5 s against 10 s prints 0.050. The test avoids a division
    // by zero.
    std::printf("ratio=%.3f\n", ffprobeSeconds > 0 ? engineSeconds / ffprobeSeconds : 0.0);
    return engineFailures == 0 && ffprobeFailures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    AVBased::IAVManager* manager = CreateAVManager(fs::current_path().c_str(), 0);
    if (manager == nullptr) {
        std::cerr << "CreateAVManager failed: " << GetTarvoException()->GetMessage() << "\n";
        return 1;
    }
    int status = 0;
    // With --json, a file that fails shows up only in its own line of output; the exit status
    // stays 0.
    if (argc > 1 && std::strcmp(argv[1], "--json") == 0) {
        for (int i = 2; i < argc; ++i) {
            std::cout << describeJson(manager, argv[i]) << "\n";
        }
    } else if (argc > 1) {
        std::cerr << "usage: import_bench [--json FILE...]\n";
        // Wrong usage exits with 2, apart from the 1 of a failed benchmark or manager.
        status = 2;
    } else {
        status = runBenchmark(manager);
    }
    // All three branches meet here, so the manager outlives every importer made from it in
    // describeJson.
    manager->Free();
    return status;
}
