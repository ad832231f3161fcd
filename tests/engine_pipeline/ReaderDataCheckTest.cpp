// The reader's check of a file whose data after the header give no packet
// (a header followed by what is no media data): made once, at the first
// end of the data, and never when the task was stopped.
#include <gtest/gtest.h>

#include <string>

#include "ConvertFailure.h"
#include "LengthFixtures.h"
#include "Reader.h"
#include "RunControl.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

// Reads packets until the data end (a thousand at most); the failure the
// end threw in *failure, empty when it threw none.
bool readToTheEnd(Reader& reader, std::string* failure) {
    failure->clear();
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    try {
        for (int i = 0; i < 1000; ++i) {
            if (!reader.read(packet.get())) {
                return true;
            }
            av_packet_unref(packet.get());
        }
    } catch (const StageError& e) {
        *failure = e.what();
        return true;
    }
    return false;
}

}  // namespace

TEST(ReaderDataCheck, RunsOnceAndNotForAStoppedTask) {
    TestSupport::TempDir dir;
    const std::string noise = dir.file("header-then-noise.wmv");
    int64_t dataStart = 0;
    ASSERT_TRUE(LengthFixtures::wmvHeaderOverNoise(noise, &dataStart));
    const std::string damaged =
        "The source \"" + noise + "\" is damaged from byte " + std::to_string(dataStart) + " on";

    RunControl running;
    Reader read(noise, &running);
    std::string failure;
    ASSERT_TRUE(readToTheEnd(read, &failure));
    EXPECT_EQ(failure.substr(0, damaged.size()), damaged) << failure;
    // Reading on after the end finds the same end, without a second check.
    ASSERT_TRUE(readToTheEnd(read, &failure));
    EXPECT_EQ(failure, "") << "the check ran again";

    // A stopped task's reading ends as the stop, not as a damaged source:
    // the check's own reading of the file stops with the task.
    RunControl stopped;
    Reader cancelled(noise, &stopped);
    stopped.stop();
    ASSERT_TRUE(readToTheEnd(cancelled, &failure));
    EXPECT_EQ(failure, "") << "a stopped task's source was judged";
}
