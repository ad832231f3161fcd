// What convert_bench tells of inputs that cannot be converted, as a user
// meets them: each failure says what is wrong with what (a file cut inside
// its header, a damaged header, data that is no media data after a header,
// a Blu-ray folder copied in part, chapters a title lacks, a temporary
// folder that is gone); and no debug line of the program reaches the
// terminal.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "BlurayFixtures.h"
#include "LengthFixtures.h"
#include "MediaProbe.h"
#include "TestPicture.h"
#include "TestSupport.h"

namespace {

using BenchCommand::Bench;

// Little-endian bytes of value, count of them.
std::string littleEndian(uint64_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

std::string firstBytes(const std::string& path, std::size_t count) {
    return TestSupport::readFile(path).substr(0, count);
}

// A WAV whose format chunk declares 0 channels over a second of silence.
bool wavWithoutChannels(const std::string& path) {
    const std::string data(16000, '\0');
    const std::string format = littleEndian(1, 2) + littleEndian(0, 2) + littleEndian(8000, 4) +
                               littleEndian(16000, 4) + littleEndian(2, 2) + littleEndian(16, 2);
    return writeBytes(path, "RIFF" + littleEndian(36 + data.size(), 4) + "WAVE" + "fmt " +
                                littleEndian(format.size(), 4) + format + "data" +
                                littleEndian(data.size(), 4) + data);
}

// What a run wrote when it ended by itself, as a user sees it.
std::string runToItsEnd(const std::vector<std::string>& args, const std::string& tmp,
                        const TestSupport::TempDir& dir) {
    const std::string log = dir.file("bench.log");
    Bench bench(args, tmp, log);
    if (!bench.process().wait(300000)) {
        return "did not end: " + TestSupport::readFile(log);
    }
    return TestSupport::readFile(log);
}

}  // namespace

TEST(ConvertBenchMessages, EachFailureSaysWhatIsWrongWithWhat) {
    TestSupport::TempDir dir;
    const std::string out = dir.mkdir("out");
    const std::string tmp = dir.mkdir("tmp");
    const std::string clip = dir.file("clip.mkv");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-f lavfi -i testsrc2=s=160x120:r=10:d=2 -f lavfi -i sine=duration=2 "
                           "-c:v libx264 -preset ultrafast -c:a aac " +
                           TestPicture::shellQuoted(clip)));
    const std::string cutMkv = dir.file("first-300-bytes.mkv");
    ASSERT_TRUE(writeBytes(cutMkv, firstBytes(clip, 300)));
    const std::string noChannels = dir.file("no-channels.wav");
    ASSERT_TRUE(wavWithoutChannels(noChannels));
    const std::string noise = dir.file("header-then-noise.wmv");
    int64_t dataStart = 0;
    ASSERT_TRUE(LengthFixtures::wmvHeaderOverNoise(noise, &dataStart));
    // A Blu-ray folder copied in part: its BDMV folder holds index.bdmv
    // alone.
    const std::string partial = dir.mkdir("partial");
    const bool discs = BlurayFixtures::toolsAvailable();
    const std::string disc = discs ? BlurayFixtures::discFolder() : std::string();
    if (discs) {
        ASSERT_FALSE(disc.empty());
        dir.mkdir("partial/BDMV");
        ASSERT_TRUE(writeBytes(partial + "/BDMV/index.bdmv",
                               TestSupport::readFile(disc + "/BDMV/index.bdmv")));
    }
    const std::string profile[] = {"--profile", "10001001", "--out", out};
    const auto convert = [&profile](std::vector<std::string> rest) {
        std::vector<std::string> args(std::begin(profile), std::end(profile));
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    };
    const struct {
        const char* name;
        bool needsDiscs;
        std::vector<std::string> args;
        std::string temporary;  // TMPDIR
        std::string says;       // the line of the run that tells it
    } cases[] = {
        {"an MKV's first 300 bytes", false, convert({cutMkv}), tmp,
         "  reason=cannot be opened: \"" + cutMkv +
             "\" looks like Matroska / WebM but cannot be read (Input/output error): it ends "
             "after 300 bytes, inside its header; the file is probably incomplete"},
        {"a WAV of 0 channels", false, convert({noChannels}), tmp,
         "  reason=The source \"" + noChannels +
             "\" has a damaged header: its sound stream #0 declares 0 channels, with which it "
             "cannot be decoded"},
        {"a WMV header over noise", false, convert({noise}), tmp,
         "  reason=The source \"" + noise + "\" is damaged from byte " + std::to_string(dataStart) +
             " on: none of the 20000 bytes after its header can be read as its streams' data"},
        {"a BDMV folder holding index.bdmv alone", true, convert({"--title", "1", partial}), tmp,
         "  reason=The Blu-ray folder \"" + partial +
             "\" is incomplete: its BDMV folder lacks MovieObject.bdmv, PLAYLIST, CLIPINF and "
             "STREAM"},
        {"the BDMV folder itself", true, convert({"--title", "1", partial + "/BDMV"}), tmp,
         "  reason=The Blu-ray folder \"" + partial +
             "\" is incomplete: its BDMV folder lacks MovieObject.bdmv, PLAYLIST, CLIPINF and "
             "STREAM"},
        {"chapters a Blu-ray title lacks", true,
         convert({"--title", "2", "--chapters", "2-3", disc}), tmp,
         "  reason=title 2 has chapters 1 to 2, not 2 to 3"},
        {"a temporary folder that is gone", false, convert({clip}), dir.file("gone"),
         "cannot make a work folder in \"" + dir.file("gone") +
             "\" (named by TMPDIR): No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsDiscs && !discs) {
            std::printf("skipped \"%s\": the disc tools are missing\n", c.name);
            continue;
        }
        const std::string output = runToItsEnd(c.args, c.temporary, dir);
        EXPECT_NE(("\n" + output).find("\n" + c.says + "\n"), std::string::npos) << output;
        // Debug lines go to the run's log alone.
        EXPECT_EQ(output.find("initUserDefaultSysInfo"), std::string::npos) << output;
        EXPECT_EQ(output.find("makePath("), std::string::npos) << output;
    }
    EXPECT_TRUE(MediaProbe::listFolder(out).empty());
}
