/*
 * Fills stream records with known values, sends them through copying, clearing, assignment and
 * moving, and compares the results field by field. A shared filler sets a value in each field that
 * the two comparison helpers look at, so a field that one of these operations drops shows up as a
 * mismatch. Texts are judged by pointer as well as by content, which tells a deep copy from a
 * shared or transferred block. The last test covers the packing of a frame rate into one 64-bit
 * number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "AVBased/avbase_types.h"

using AVBased::StreamInfo;

namespace {

// A stream as a library would hand it out, every field set.
void fillStream(StreamInfo& s) {
    // The texts are separate heap blocks from strdup, so a record can own and free them. A string
    // literal could be neither freed nor written to, and one test overwrites the first letter of
    // the name.
    s.name = ::strdup("Main");
    s.type = AVBased::STREAM_TYPE_VIDEO;
    s.id = 0x1011;
    s.codec = ::strdup("h264");
    // All four bytes are used and no terminator follows, so this field has to be compared with
    // memcmp, not as a C string.
    std::memcpy(s.fourcc, "avc1", 4);
    s.language = ::strdup("eng");
    s.width = 1920;
    s.height = 1080;
    s.frameRate = AVBased::MakeFrameRate(24000, 1001);
    s.videoExtra = 7;
    s.sampleRate = 48000;
    s.channels = 6;
    // Negative and too large for 32 bits, so a copy through a narrower or unsigned 32-bit type
    // would change it.
    s.opaque = -123456789012LL;
    s.bitRate = 1500000;
    s.duration = 61.5;
    s.flags = StreamInfo::STREAM_FLAG_COPY;
    s.pixelAspectNum = 32;
    s.pixelAspectDen = 27;
}

// Covers the plain values only. Texts and the four-character code are left to the caller, because
// a deep copy has other pointers and bytes after a zero in the code are not kept.
void expectNumbersEqual(const StreamInfo& a, const StreamInfo& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.frameRate, b.frameRate);
    EXPECT_EQ(a.videoExtra, b.videoExtra);
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.opaque, b.opaque);
    EXPECT_EQ(a.bitRate, b.bitRate);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.pixelAspectNum, b.pixelAspectNum);
    EXPECT_EQ(a.pixelAspectDen, b.pixelAspectDen);
}

void expectAllZero(const StreamInfo& s) {
    EXPECT_EQ(s.name, nullptr);
    EXPECT_EQ(s.codec, nullptr);
    EXPECT_EQ(s.language, nullptr);
    const char zeros[4] = {};
    EXPECT_EQ(std::memcmp(s.fourcc, zeros, 4), 0);
    // The numbers are compared with those of a newly constructed record; type, frame rate and
    // duration are also held against zero itself.
    StreamInfo fresh;
    expectNumbersEqual(s, fresh);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.frameRate, 0u);
    EXPECT_EQ(s.duration, 0.0);
}

}  // namespace

TEST(StreamInfo, NewRecordIsAllZero) {
    StreamInfo s;
    expectAllZero(s);
}

TEST(StreamInfo, CopyDuplicatesTextsAndCopiesEveryValue) {
    StreamInfo source;
    fillStream(source);
    StreamInfo copy;
    copy.CopyStreamInfo(&source);

    ASSERT_NE(copy.name, nullptr);
    // Different pointers with equal text prove a duplicate: with a shared block, freeing it
    // through one record would leave the other dangling.
    EXPECT_NE(copy.name, source.name);
    EXPECT_STREQ(copy.name, "Main");
    ASSERT_NE(copy.codec, nullptr);
    EXPECT_NE(copy.codec, source.codec);
    EXPECT_STREQ(copy.codec, "h264");
    ASSERT_NE(copy.language, nullptr);
    EXPECT_NE(copy.language, source.language);
    EXPECT_STREQ(copy.language, "eng");
    EXPECT_EQ(std::memcmp(copy.fourcc, "avc1", 4), 0);
    expectNumbersEqual(copy, source);
}

TEST(StreamInfo, NullTextsStayNull) {
    StreamInfo source;
    source.id = 5;
    source.codec = ::strdup("aac");
    StreamInfo copy;
    copy.CopyStreamInfo(&source);
    EXPECT_EQ(copy.name, nullptr);
    EXPECT_EQ(copy.language, nullptr);
    EXPECT_STREQ(copy.codec, "aac");
    EXPECT_EQ(copy.id, 5);
}

// The four-character code is copied like strncpy of four bytes: a full code
// without terminator comes over whole; after a zero byte the rest is zero.
TEST(StreamInfo, FourCCCopiedAsFourBytesUpToAZero) {
    StreamInfo full;
    std::memcpy(full.fourcc, "WVC1", 4);
    StreamInfo fullCopy;
    fullCopy.CopyStreamInfo(&full);
    EXPECT_EQ(std::memcmp(fullCopy.fourcc, "WVC1", 4), 0);

    StreamInfo shortCode;
    // The 'Z' behind the zero byte must arrive as zero. Only memcmp sees this, since a string
    // comparison would stop at the third byte.
    const char bytes[4] = {'d', 'x', '\0', 'Z'};
    std::memcpy(shortCode.fourcc, bytes, 4);
    StreamInfo shortCopy;
    shortCopy.CopyStreamInfo(&shortCode);
    const char expected[4] = {'d', 'x', '\0', '\0'};
    EXPECT_EQ(std::memcmp(shortCopy.fourcc, expected, 4), 0);
}

TEST(StreamInfo, CopyOutlivesItsSource) {
    StreamInfo copy;
    {
        StreamInfo source;
        fillStream(source);
        copy.CopyStreamInfo(&source);
        // Changes the source's own text after the copy; the source is then destroyed at the end of
        // the block, before the copy is read.
        source.name[0] = 'X';
    }
    EXPECT_STREQ(copy.name, "Main");
    EXPECT_STREQ(copy.language, "eng");
}

TEST(StreamInfo, ClearFreesTextsAndZeroesEveryField) {
    StreamInfo s;
    fillStream(s);
    s.ClearStreamInfo();
    expectAllZero(s);
    // Clearing twice is harmless.
    s.ClearStreamInfo();
    expectAllZero(s);
}

TEST(StreamInfo, CopyOntoItselfOrFromNullChangesNothing) {
    StreamInfo s;
    fillStream(s);
    // An unchanged pointer shows that the text was not replaced. A copy that cleared its target
    // first would lose the very texts it is about to read when both are one record.
    char* name = s.name;
    s.CopyStreamInfo(&s);
    EXPECT_EQ(s.name, name);
    s.CopyStreamInfo(nullptr);
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.id, 0x1011);
}

TEST(StreamInfo, AssignmentReplacesOldContentsWithADeepCopy) {
    StreamInfo source;
    fillStream(source);
    StreamInfo target;
    // The target starts with contents of its own, so the assignment has an old text to replace and
    // a channel count to change from 2 to 6.
    target.name = ::strdup("old");
    target.channels = 2;
    target = source;
    EXPECT_STREQ(target.name, "Main");
    EXPECT_NE(target.name, source.name);
    expectNumbersEqual(target, source);

    // A second name for the same object, which makes the assignment below a self-assignment.
    StreamInfo& same = target;
    char* name = target.name;
    target = same;
    EXPECT_EQ(target.name, name);
}

TEST(StreamInfo, CopyConstructionIsDeep) {
    StreamInfo source;
    fillStream(source);
    StreamInfo copy(source);
    EXPECT_NE(copy.codec, source.codec);
    EXPECT_STREQ(copy.codec, "h264");
    expectNumbersEqual(copy, source);
}

TEST(StreamInfo, MoveTakesTheTextsAndEmptiesTheSource) {
    StreamInfo source;
    fillStream(source);
    // The same address must turn up in the new record: a move hands the block over instead of
    // duplicating it, and the source must let go of it so that it has one owner.
    char* codec = source.codec;
    StreamInfo moved(std::move(source));
    EXPECT_EQ(moved.codec, codec);
    expectAllZero(source);

    StreamInfo target;
    fillStream(target);
    target = std::move(moved);
    EXPECT_EQ(target.codec, codec);
    expectAllZero(moved);
}

TEST(FrameRate, NumeratorHighDenominatorLow) {
    const uint64_t rate = AVBased::MakeFrameRate(30000, 1001);
    // 30000 is 0x7530 and 1001 is 0x3E9, so the packed value is 0x00007530000003E9.
    EXPECT_EQ(rate, (uint64_t{30000} << 32) | 1001u);
    EXPECT_EQ(AVBased::FrameRateNumerator(rate), 30000u);
    EXPECT_EQ(AVBased::FrameRateDenominator(rate), 1001u);

    // Both halves have their top bit set and differ in the lowest bit, so sign extension, a lost
    // bit or swapped halves would show.
    const uint64_t largest = AVBased::MakeFrameRate(0xFFFFFFFFu, 0xFFFFFFFEu);
    EXPECT_EQ(AVBased::FrameRateNumerator(largest), 0xFFFFFFFFu);
    EXPECT_EQ(AVBased::FrameRateDenominator(largest), 0xFFFFFFFEu);
}
