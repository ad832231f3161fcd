// Every picture of a source reaches the output when the timing is kept: a
// Matroska film at 24 per second, whose millisecond timestamps start off
// the picture grid (21 ms late, behind its sound's priming), and the same
// film whose track declares 16 per second, each converted as one timeline
// item and as two items merged into one file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ConverterKit.h"
#include "MediaProbe.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;
using namespace TimelineKit;

namespace {

constexpr int kPictures = 240;  // 10 s at 24 per second

// Rewrites the track's default duration (Matroska element 0x23E383, stored
// in four bytes by ffmpeg) to nanoseconds; false when it is not found.
bool setDefaultDuration(const std::string& path, uint32_t nanoseconds) {
    std::string bytes = TestSupport::readFile(path);
    const std::string id("\x23\xE3\x83\x84", 4);  // the id and a size of 4
    const std::size_t at = bytes.find(id);
    if (at == std::string::npos) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        bytes[at + id.size() + i] = static_cast<char>(nanoseconds >> (8 * (3 - i)));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

TEST(ConverterPictures, EveryPictureOfAMillisecondTimedFilmIsKept) {
    TestSupport::TempDir dir;
    const std::string film = dir.file("film.mkv");
    ASSERT_TRUE(MediaProbe::makeClip(film, kPictures / 24.0, 320, 240, 24));
    const std::string misstated = dir.file("misstated.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + film + " -c copy " + misstated));
    ASSERT_TRUE(setDefaultDuration(misstated, 62500000));  // 16 per second
    ASSERT_EQ(MediaProbe::probe(misstated).first("video")->frameRate, "16/1");
    struct Case {
        const char* name;
        std::string source;
        int items;
    };
    const Case cases[] = {
        {"film, one item", film, 1},
        {"film, two items merged", film, 2},
        {"misstated rate, one item", misstated, 1},
        {"misstated rate, two items merged", misstated, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetimeline::Timeline timeline;
        for (int i = 0; i < c.items; ++i) {
            timeline.items.push_back(item(c.source));
        }
        const std::string output = dir.file("out" + std::to_string(n++) + ".mp4");
        const Outcome o = convert(save(timeline, dir.path()), output);
        ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
        ASSERT_NE(facts.first("video"), nullptr);
        // Merged items are made at one rate over each item's whole length,
        // its sound's included: a picture more at a seam is no loss.
        EXPECT_GE(facts.first("video")->frames, c.items * kPictures);
        EXPECT_LE(facts.first("video")->frames, c.items * (kPictures + 1));
    }
}

}  // namespace
