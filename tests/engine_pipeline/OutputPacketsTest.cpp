// The output check counts the sound packets a copy holds: an output holding
// every packet its copy owes passes, one a single packet short fails naming
// both counts, whether its container counts them in its header (MP4) or
// they are read one by one (Matroska, MP3).
#include <gtest/gtest.h>

#include <string>

#include "ConvertFailure.h"
#include "MediaProbe.h"
#include "OutputVerifier.h"
#include "TestSupport.h"

using namespace kovrane;

TEST(PipelineOutputCheck, RefusesACopyShortOfASingleSoundPacket) {
    TestSupport::TempDir dir;
    struct Case {
        const char* name;
        const char* file;
        const char* codec;
    };
    const Case cases[] = {
        {"MP3", "tone.mp3", "libmp3lame"},
        {"Matroska", "tone.mka", "aac"},
        {"MP4", "tone.m4a", "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(c.file);
        ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i sine=sample_rate=44100:duration=1 -c:a " +
                                       std::string(c.codec) + " " + file));
        const long held = static_cast<long>(MediaProbe::packets(file).size());
        ASSERT_GT(held, 30);
        const auto verdict = [&](long owed) {
            VerifyExpectation expected;
            expected.streams = {"audio"};
            expected.streamPackets = {owed};
            try {
                verifyOutputs({file}, expected);
                return std::string();
            } catch (const StageError& error) {
                EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
                return std::string(error.what());
            }
        };
        EXPECT_EQ(verdict(held), "");
        EXPECT_NE(verdict(held + 1).find("The audio of the output holds " + std::to_string(held) +
                                         " packets of the " + std::to_string(held + 1)),
                  std::string::npos)
            << verdict(held + 1);
    }
}
