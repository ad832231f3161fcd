/*
 * Pins down how raw audio frames and compressed packets of AVBased behave. The tests build a frame
 * from format numbers, hang sample buffers on it through GetPlaneDesc, and read the result back
 * through GetPlane, GetSampleCount and the other getters. A descriptor only points at a vector the
 * test owns, so that vector has to outlive the reads. Clone hands back a separate object that the
 * test ends with Release.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "BaseException.h"
#include "avbase_crawaudioframe.h"

using AVBased::CCompressedFrame;
using AVBased::CRawAudioFrame;
using AVBased::IRawAudioFrame;

// Layout 0 is passed in, so the mask comes from the channel count: 6 gives 0x60F, while 9 has no
// default and stays 0. Interleaved frames have one plane, planar ones a plane per channel. That is
// why planar mono also counts as packed.
TEST(RawAudioFrame, PlanesAndLayoutFromChannels) {
    struct Case {
        bool interleaved;
        int channels;
        int planes;
        uint64_t layout;
    };
    const std::vector<Case> cases = {
        {true, 2, 1, 0x3},         {false, 2, 2, 0x3},   {false, 6, 6, 0x60F},
        {true, 6, 1, 0x60F},       {false, 9, 9, 0},     {false, 1, 1, 0x4},
        {true, 10, 1, 0x6000063F}, {false, 8, 8, 0x63F}, {true, 5, 1, 0x607},
    };
    for (const Case& c : cases) {
        CRawAudioFrame frame(3, true, c.interleaved, 44100, c.channels, 0, false);
        EXPECT_EQ(frame.GetChannelLayout(), c.layout) << c.channels;
        EXPECT_EQ(frame.IsPacked(), c.planes == 1) << c.channels;
        int size = -1;
        for (int i = 0; i < c.planes; ++i) {
            EXPECT_EQ(frame.GetPlane(i, &size), nullptr);
            EXPECT_EQ(size, 0);
        }
        // One past the last plane returns null and leaves size alone. The -1 tells this apart from
        // an existing but empty plane, which also returns null but sets size to 0.
        size = -1;
        EXPECT_EQ(frame.GetPlane(c.planes, &size), nullptr);
        EXPECT_EQ(size, -1);
    }
    // A mask given by the caller wins over the default: 0x30 stays, although two channels would
    // otherwise get 0x3.
    CRawAudioFrame given(3, false, true, 48000, 2, 0x30, false);
    EXPECT_EQ(given.GetChannelLayout(), 0x30u);
    EXPECT_FALSE(given.GetFlag());
    EXPECT_EQ(given.GetSampleRate(), 48000);
    EXPECT_EQ(given.GetChannels(), 2);
    EXPECT_EQ(given.GetSampleFormat(), 3);
}

TEST(RawAudioFrame, SampleCount) {
    // Format 3 takes 2 bytes per sample, so 176400 / (2 channels * 2 bytes) = 44100.
    std::vector<unsigned char> samples(176400);
    CRawAudioFrame stereo(3, true, true, 44100, 2, 0, false);
    stereo.GetPlaneDesc(0)->data = samples.data();
    stereo.GetPlaneDesc(0)->size = 176400;
    EXPECT_EQ(stereo.GetSampleCount(), 44100);

    // In a planar frame a plane holds one channel, so the channel count is not a divisor: 4000 / 4
    // bytes = 1000.
    CRawAudioFrame planar(5, true, false, 44100, 2, 0, false);
    planar.GetPlaneDesc(0)->size = 4000;
    planar.GetPlaneDesc(1)->size = 4000;
    EXPECT_EQ(planar.GetSampleCount(), 1000);

    // Frames the count cannot be taken of answer 0 instead of dividing by 0.
    CRawAudioFrame noSampleSize(0, true, true, 44100, 2, 0, false);
    noSampleSize.GetPlaneDesc(0)->size = 100;
    EXPECT_EQ(noSampleSize.GetSampleCount(), 0);
    CRawAudioFrame noChannels(3, true, true, 44100, 0, 0, false);
    noChannels.GetPlaneDesc(0)->size = 100;
    EXPECT_EQ(noChannels.GetSampleCount(), 0);
    CRawAudioFrame beyondTable(11, true, true, 44100, 2, 0, false);
    EXPECT_EQ(beyondTable.GetSampleCount(), 0);
}

TEST(RawAudioFrame, SetFormatRules) {
    CRawAudioFrame frame(3, true, false, 44100, 2, 0, false);
    // With rate and channel count unchanged the answer is false, even when the next call replaces
    // the mask.
    EXPECT_FALSE(frame.SetFormat(44100, 2, 0));
    EXPECT_EQ(frame.GetChannelLayout(), 0x3u);
    EXPECT_FALSE(frame.SetFormat(44100, 2, 0x3F));
    EXPECT_EQ(frame.GetChannelLayout(), 0x3Fu);
    // Going from 2 to 6 channels gives this planar frame planes up to index 5, which the checks
    // below reach.
    EXPECT_TRUE(frame.SetFormat(48000, 6, 0));
    EXPECT_EQ(frame.GetChannelLayout(), 0x60Fu);
    int size = 0;
    EXPECT_EQ(frame.GetPlane(5, &size), nullptr);
    EXPECT_NO_THROW(frame.GetPlaneDesc(5));
    EXPECT_EQ(frame.GetSampleRate(), 48000);

    CRawAudioFrame interleaved(3, true, true, 44100, 2, 0, false);
    std::vector<unsigned char> samples(64);
    interleaved.GetPlaneDesc(0)->data = samples.data();
    interleaved.GetPlaneDesc(0)->size = 64;
    // An interleaved frame keeps its single plane whatever the channel count, so the buffer set
    // above survives the change.
    EXPECT_FALSE(interleaved.SetFormat(44100, 6, 0));
    EXPECT_TRUE(interleaved.IsPacked());
    EXPECT_EQ(interleaved.GetPlane(0, &size), samples.data());
    EXPECT_EQ(interleaved.GetChannelLayout(), 0x60Fu);
    EXPECT_FALSE(interleaved.SetFormat(44100, 1, 0x100));
    EXPECT_EQ(interleaved.GetChannelLayout(), 0x100u);
    // GetPlaneDesc throws on a bad index, where GetPlane returns null.
    EXPECT_THROW(interleaved.GetPlaneDesc(1), CBaseException);
}

TEST(RawAudioFrame, ChannelHelpers) {
    // 0x63F has 2 + 2 + 4 bits set, hence 8 channels.
    EXPECT_EQ(CRawAudioFrame::CountChannels(0x63F), 8);
    EXPECT_EQ(CRawAudioFrame::CountChannels(0), 0);
    EXPECT_EQ(CRawAudioFrame::CountChannels(~0ull), 64);
    EXPECT_EQ(CRawAudioFrame::DefaultChannelLayout(9), 0u);
    EXPECT_EQ(CRawAudioFrame::DefaultChannelLayout(0), 0u);
    EXPECT_EQ(CRawAudioFrame::DefaultChannelLayout(4), 0x33u);
    // Indexed by sample format; the counts above rest on entries 3 (2 bytes) and 5 (4 bytes).
    const int sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 4, 8};
    for (int format = 0; format <= 10; ++format) {
        EXPECT_EQ(CRawAudioFrame::BytesPerSample(format), sizes[format]) << format;
    }
}

TEST(RawAudioFrame, CloneOwnsItsSamples) {
    std::vector<unsigned char> left(8, 0x11);
    std::vector<unsigned char> right(8, 0x22);
    CRawAudioFrame frame(3, true, false, 44100, 2, 0x3, false);
    frame.GetPlaneDesc(0)->data = left.data();
    frame.GetPlaneDesc(0)->size = 8;
    frame.GetPlaneDesc(1)->data = right.data();
    frame.GetPlaneDesc(1)->size = 8;
    frame.SetTimeStamp(123456789012LL);
    IRawAudioFrame* copy = frame.Clone();
    ASSERT_NE(copy, nullptr);
    // Changed after cloning, so a copy that shared memory would show 0 instead of 0x11.
    left[0] = 0;
    int size = 0;
    unsigned char* copied = copy->GetPlane(0, &size);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, left.data());
    EXPECT_EQ(size, 8);
    EXPECT_EQ(copied[0], 0x11);
    EXPECT_EQ(copy->GetPlane(1, &size)[7], 0x22);
    EXPECT_EQ(copy->GetTimeStamp(), 123456789012LL);
    EXPECT_EQ(copy->GetChannelLayout(), 0x3u);
    // 8 bytes per plane / 2 bytes per sample = 4.
    EXPECT_EQ(copy->GetSampleCount(), 4);
    EXPECT_FALSE(copy->IsPacked());
    IRawAudioFrame* second = copy->Clone();
    // The first copy goes before the second is read, which shows that the second does not borrow
    // its samples.
    copy->Release();
    EXPECT_EQ(second->GetPlane(0, &size)[0], 0x11);
    second->Release();
}

// The last constructor argument says whether Release may delete the object. Objects on the stack
// must pass false, since deleting them would be undefined behaviour.
TEST(RawAudioFrame, ReleaseLeavesNonHeapFramesAlive) {
    CRawAudioFrame frame(3, true, true, 44100, 2, 0, false);
    frame.Release();
    EXPECT_EQ(frame.GetChannels(), 2);
    CCompressedFrame packet(false);
    packet.Release();
    EXPECT_EQ(packet.GetSize(), 0);
    (new CCompressedFrame(true))->Release();
    (new CRawAudioFrame(3, true, true, 44100, 2, 0, true))->Release();
}

TEST(CompressedFrame, DefaultsAndSetters) {
    CCompressedFrame packet(false);
    // Unset times read as the smallest 64-bit value and an unset duration as -1, so 0 remains
    // usable as a real time.
    EXPECT_EQ(packet.GetPts(), INT64_MIN);
    EXPECT_EQ(packet.GetDts(), AVBased::ICompressedFrame::NO_TIME_STAMP);
    EXPECT_EQ(packet.GetDuration(), -1);
    EXPECT_EQ(packet.GetSize(), 0);
    EXPECT_EQ(packet.GetData(), nullptr);
    EXPECT_FALSE(packet.IsKeyFrame());
    EXPECT_TRUE(packet.SetTimes(10, 8));
    EXPECT_EQ(packet.GetPts(), 10);
    EXPECT_EQ(packet.GetDts(), 8);
    const unsigned char bytes[3] = {1, 2, 3};
    // The packet keeps the pointer itself, as the address check below shows, so the bytes must
    // outlive its use. The size is set separately.
    packet.SetData(bytes);
    packet.SetSize(3);
    packet.SetDuration(40);
    packet.SetKeyFrame(true);
    EXPECT_EQ(packet.GetData(), bytes);
    EXPECT_EQ(packet.GetSize(), 3);
    EXPECT_EQ(packet.GetDuration(), 40);
    EXPECT_TRUE(packet.IsKeyFrame());
}
