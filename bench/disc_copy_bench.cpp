// Whole-disc copy against the command line.
//
//   disc_copy_bench [--gigabytes N] [--rounds N]
//
// Makes a DVD folder of about N GB (3 unless told): the test disc authored
// at run time (tests/support/DiscFixtures.h), its first title set's video
// grown by VOB parts of at most 1 GB of random bytes, as a long film's
// VTS_01_2.VOB ... are. Then times, in child processes, who goes first
// alternating from round to round:
// - the program's copy ("Copy the entire disc": enginedvd::copyDisc, every
//   file written, flushed, read back and the finished copy judged);
// - `cp -r` of the disc's folder, followed by `sha256sum` of every file of
//   both sides.
// The copies go to the same file system as the disc and are removed after
// each round. Prints a line a round and the medians; the last line is
// "ratio=<program's seconds / command line's seconds>". Figures only;
// nothing here fails on a time.
//
// SIGTERM, SIGINT and SIGHUP end the rounds; the work folder (under $TMPDIR,
// else /tmp) is removed and the run ends by the signal. A run killed
// outright leaves its work folder, which the next run removes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AbandonedFolders.h"
#include "BenchKit.h"
#include "DiscFixtures.h"
#include "DvdCopy.h"
#include "EngineError.h"
#include "NotedKinds.h"

namespace {

namespace fs = std::filesystem;
using namespace BenchKit;

const char* const kWorkFolder = TarvoBased::noted::kDiscCopyBench;
constexpr int64_t kGigabyte = int64_t{1} << 30;
// A VOB part at most, as DVD authoring cuts them.
constexpr int64_t kPartBytes = kGigabyte;
constexpr std::size_t kChunk = std::size_t{1} << 20;

struct Options {
    double gigabytes = 3;
    int rounds = 3;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: disc_copy_bench [--gigabytes N] [--rounds N]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            usage();
        }
        if (arg == "--gigabytes") {
            o.gigabytes = std::atof(argv[++i]);
        } else if (arg == "--rounds") {
            o.rounds = std::atoi(argv[++i]);
        } else {
            usage();
        }
    }
    if (o.gigabytes <= 0 || o.rounds < 1) {
        usage();
    }
    return o;
}

// Writes bytes of random bytes (xorshift) to path; false when it cannot.
bool writeRandom(const std::string& path, int64_t bytes, uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint64_t> chunk(kChunk / sizeof(uint64_t));
    uint64_t x = seed | 1;
    for (int64_t left = bytes; left > 0 && out;) {
        for (uint64_t& word : chunk) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            word = x;
        }
        const auto n = static_cast<std::streamsize>(std::min<int64_t>(left, kChunk));
        out.write(reinterpret_cast<const char*>(chunk.data()), n);
        left -= n;
    }
    return bool(out);
}

// The test disc in folder/disc, grown to about gigabytes GB; the folder
// holding VIDEO_TS, "" when it cannot be made.
std::string makeDisc(const std::string& folder, double gigabytes) {
    const std::string disc = folder + "/disc";
    if (DiscFixtures::dvdFolder().empty() || !DiscFixtures::copyDvdFolder(disc)) {
        return "";
    }
    int64_t left = static_cast<int64_t>(gigabytes * double(kGigabyte));
    for (const auto& entry : fs::recursive_directory_iterator(disc)) {
        left -= entry.is_regular_file() ? static_cast<int64_t>(entry.file_size()) : 0;
    }
    // VTS_01_1.VOB is the authored one; the parts after it hold the rest.
    for (int part = 2; left > 0 && part <= 9; ++part) {
        const int64_t bytes = std::min(left, kPartBytes);
        char name[32];
        std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_01_%d.VOB", part);
        if (!writeRandom(disc + name, bytes, uint64_t(part) * 0x9E3779B97F4A7C15ull)) {
            return "";
        }
        left -= bytes;
    }
    return disc;
}

int64_t bytesBelow(const std::string& folder) {
    int64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        bytes += entry.is_regular_file() ? static_cast<int64_t>(entry.file_size()) : 0;
    }
    return bytes;
}

Measure programCopy(const std::string& disc, const std::string& copy) {
    return inChild([&] {
        try {
            enginedvd::copyDisc(disc, copy, {});
            return true;
        } catch (const enginecommon::EngineError& e) {
            std::fprintf(stderr, "the copy failed: %s\n", e.what());
            return false;
        }
    });
}

Measure commandLineCopy(const std::string& disc, const std::string& copy) {
    // runCommand execs its command: the two run in a shell of their own.
    return runCommand("sh -c " + quote("cp -r " + quote(disc) + " " + quote(copy) +
                                       " && sha256sum " + quote(disc) + "/*/* " + quote(copy) +
                                       "/*/* >/dev/null"));
}

// Removes a copy this run made inside its own work folder (makeWorkFolder:
// new, and only this user may enter it): nothing of anyone else's is in it.
void removeCopy(const std::string& copy) {
    std::error_code ignored;
    fs::remove_all(copy, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    catchInterrupts();
    sweepAbandonedFolders(kWorkFolder);
    const std::string folder = makeWorkFolder(kWorkFolder);
    if (folder.empty()) {
        std::fprintf(stderr, "cannot make a work folder\n");
        return 1;
    }
    const std::string disc = makeDisc(folder, o.gigabytes);
    if (disc.empty()) {
        std::fprintf(stderr, "cannot make the disc (dvdauthor, spumux, ffmpeg?)\n");
        removeWorkFolder(folder);
        return 1;
    }
    const double gigabytes = double(bytesBelow(disc)) / double(kGigabyte);
    std::printf("disc_copy_bench: a DVD folder of %.2f GB; %u cores; load %s\n", gigabytes,
                coreCount(), loadAverage().c_str());
    std::printf("round  program s  cp -r + sha256sum s  ratio\n");
    std::fflush(stdout);
    std::vector<double> ours, theirs, ratios;
    bool ok = true;
    for (int round = 0; round < o.rounds && interrupted() == 0; ++round) {
        Measure program, command;
        const auto runProgram = [&] {
            program = programCopy(disc, folder + "/program copy");
            removeCopy(folder + "/program copy");
        };
        const auto runCommandLine = [&] {
            command = commandLineCopy(disc, folder + "/command copy");
            removeCopy(folder + "/command copy");
        };
        if (round % 2 == 0) {
            runProgram();
            runCommandLine();
        } else {
            runCommandLine();
            runProgram();
        }
        if (interrupted() != 0) {
            break;
        }
        if (!program.ok || !command.ok) {
            std::fprintf(stderr, "round %d: %s failed\n", round + 1,
                         !program.ok ? "the program's copy" : "cp -r + sha256sum");
            ok = false;
            continue;
        }
        ours.push_back(program.seconds);
        theirs.push_back(command.seconds);
        ratios.push_back(program.seconds / command.seconds);
        std::printf("%5d  %9.2f  %19.2f  %5.2f\n", round + 1, program.seconds, command.seconds,
                    ratios.back());
        std::fflush(stdout);
    }
    removeWorkFolder(folder);
    if (const int signal = interrupted()) {
        endBySignal(signal);
    }
    if (ratios.empty()) {
        return 1;
    }
    std::printf("median: program %.2f s (%.0f MB/s), cp -r + sha256sum %.2f s (%.0f MB/s)\n",
                median(ours), gigabytes * 1024 / median(ours), median(theirs),
                gigabytes * 1024 / median(theirs));
    std::printf("ratio=%.2f\n", median(ratios));
    return ok ? 0 : 1;
}
