// The output check's judgement of a copy against its range: a copy begins
// with the key picture at or before its range's start, so its first group
// of pictures holds the range's start (never a group or a clip before it,
// never after it), in Matroska, MP4 and an MPEG program stream in open
// groups of pictures whose key pictures carry no presentation time; and the
// parts of a copy split by size run on from that key picture to the range's
// end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ConvertFailure.h"
#include "CopiedRanges.h"
#include "CountedPictures.h"
#include "MediaProbe.h"
#include "OutputVerifier.h"
#include "Pipeline.h"
#include "TestPicture.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

// The check's reason for the copy at file whose range begins lead seconds
// after its start; "" when it passes.
std::string verdict(const std::string& file, double lead) {
    VerifyExpectation expected;
    expected.streams = {"video"};
    expected.pictureStream = 0;
    expected.rangeLead = lead;
    try {
        verifyOutputs({file}, expected);
        return "";
    } catch (const StageError& error) {
        EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
        return error.what();
    }
}

// How long the first group of pictures of file lasts: its pictures as they
// are shown (from the first key picture to the second, as ffprobe decodes
// them; in an open group of pictures some decoded after the second are
// shown before it) over rate; 0 when it holds one group.
double firstGroup(const std::string& file, double rate) {
    std::istringstream lines(TestPicture::commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 " +
        TestPicture::shellQuoted(file)));
    int pictures = 0;
    bool keySeen = false;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;  // the frame's side data, listed apart
        }
        const bool key = line.compare(0, 1, "1") == 0;
        if (key && keySeen) {
            return pictures / rate;
        }
        keySeen = keySeen || key;
        pictures += keySeen ? 1 : 0;
    }
    return 0.0;
}

}  // namespace

// Copies with groups of pictures of a second or half of one: the range may
// begin anywhere in the first; where it begins at the next key picture or a clip
// later, or before the copy, the copy is refused.
TEST(PipelineCopiedRange, TheOutputCheckJudgesACopyAgainstItsRange) {
    TestSupport::TempDir dir;
    struct Output {
        const char* name;
        const char* codec;  // ffmpeg's options of the pictures
        double rate;
    };
    const char* const h264 =
        "-c:v libx264 -preset ultrafast -bf 3 -g 25 -keyint_min 25 -sc_threshold 0";
    const Output outputs[] = {
        {"copy.mkv", h264, 25},
        {"copy.mp4", h264, 25},
        {"copy.vob", "-c:v mpeg2video -g 15 -bf 2 -r 30000/1001 -f vob", 30000 / 1001.0},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        const std::string file = dir.file(o.name);
        ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i \"nullsrc=s=160x120:r=25:d=4," +
                                       CountedPictures::counterFilter(0) + "\" " + o.codec +
                                       " -pix_fmt yuv420p " + file));
        const double group = firstGroup(file, o.rate);
        ASSERT_GT(group, 0.2);
        const struct {
            const char* name;
            double lead;
            bool passes;
        } cases[] = {
            {"the range begins with the copy's key picture", 0.0, true},
            {"a millisecond cut off the range's start", -0.001, true},
            {"the range begins inside the first group", 0.5 * group, true},
            {"the range begins a picture before the next key picture", group - 0.04, true},
            {"the range begins at the next key picture", group, false},
            {"the range begins a clip later", 3 * group, false},
            {"the range begins a picture before the copy", -0.04, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string why = verdict(file, c.lead);
            EXPECT_EQ(why.empty(), c.passes) << why;
        }
    }
}

// A copy of a range split into parts by size: the parts begin with the key
// picture at or before the range's start and end with its last picture, the
// pictures running on from part to part without a gap or a repeat.
TEST(PipelineCopiedRange, PartsOfASplitCopyRunOnThroughTheRange) {
    const std::string source = CopiedRanges::countedFile();
    ASSERT_FALSE(source.empty());
    TestSupport::TempDir dir;
    ConvertJob job;
    job.inputPath = source;
    job.outputPath = dir.file("range.mkv");
    job.videoMode = job.audioMode = StreamMode::Copy;
    job.startTime = CopiedRanges::fileTime(112.5);
    job.length = CopiedRanges::fileTime(280) - job.startTime;
    job.maxBytesPerFile = MediaProbe::fileSize(source) / 5;
    job.threadBudget = 2;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    const std::vector<std::string> parts = pipeline.outputFiles();
    ASSERT_GE(parts.size(), 3u);
    std::vector<int> shown;
    for (const std::string& part : parts) {
        const std::vector<int> numbers = CountedPictures::shownNumbers(part);
        ASSERT_FALSE(numbers.empty()) << part;
        shown.insert(shown.end(), numbers.begin(), numbers.end());
    }
    EXPECT_EQ(shown.front(), 100);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i], shown[i - 1] + 1) << "picture " << i;
    }
    EXPECT_GE(shown.back(), 279);
    EXPECT_LE(shown.back(), 282);
}
