/*
 * Pins down the geometry, cropping, cloning and copying of raw video frames. A constructed frame
 * knows the shape of its planes but has no memory; the Planes helper supplies buffers with a known
 * byte pattern, and the tests then compare addresses and bytes. Cuts shrink what GetPlane and
 * GetSize report without touching the buffers. Failures show up either as a CBaseException or as a
 * false result with a code in the shared error object, which tests clear before a call whose code
 * they check.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "BaseException.h"
#include "avbase_crawvideoframe.h"

using AVBased::CRawVideoFrame;
using AVBased::IRawVideoFrame;

namespace {

// Expected geometry of one plane: the bytes of a line that carry picture data, without padding,
// and the number of lines.
struct PlaneShape {
    int lineBytes;
    int lines;
};

// One row of the layout table. The length of planes is also the expected plane count.
struct LayoutCase {
    int format;
    int width;
    int height;
    bool packed;
    std::vector<PlaneShape> planes;
};

// Gives each plane of frame its own buffer of pitch x lines bytes.
class Planes {
public:
    // Uses the line counts the frame has already computed, so the frame must have its final size.
    // The same pitch serves every plane, so it has to cover the widest one. The frame merely
    // points into these buffers; keep this object alive while the planes are read.
    Planes(CRawVideoFrame& frame, int pitch) {
        for (int i = 0; i < frame.GetPlaneCount(); ++i) {
            AVBased::VideoPlaneDesc* plane = frame.GetPlaneDesc(i);
            buffers_.emplace_back(static_cast<size_t>(pitch) * plane->lines);
            for (size_t b = 0; b < buffers_.back().size(); ++b) {
                // The pattern varies along a line and from plane to plane, so swapped planes or
                // shifted lines show up in a comparison. Byte 1 of plane 0 is 7, byte 1 of plane 1
                // is 8.
                buffers_.back()[b] = static_cast<unsigned char>(b * 7 + i);
            }
            // Stays valid while buffers_ grows, because moving an inner vector keeps its heap
            // block.
            plane->data = buffers_.back().data();
            plane->pitch = pitch;
        }
    }
    std::vector<unsigned char>& operator[](int i) { return buffers_[i]; }

private:
    std::vector<std::vector<unsigned char>> buffers_;
};

// Reads the code from the shared error object. It stays there until something sets or clears it,
// so read it straight after the call being checked.
int errorCode() {
    return GetTarvoException()->GetCode();
}

}  // namespace

TEST(RawVideoFrame, PlaneLayoutByPixelFormat) {
    // Odd sizes round down: format 0 at 101x51 has 50x25 chroma planes, and format 9 at 20 pixels
    // has 2-byte lines (20 / 8). Format 11 reports a second plane of size 0x0, which still counts.
    // Format 33 halves only the lines, format 4 only the width.
    const std::vector<LayoutCase> cases = {
        {0, 101, 51, false, {{101, 51}, {50, 25}, {50, 25}}},
        {72, 8, 6, false, {{8, 6}, {4, 3}, {4, 3}}},
        {4, 8, 6, false, {{8, 6}, {4, 6}, {4, 6}}},
        {14, 8, 6, false, {{8, 6}, {8, 6}, {8, 6}}},
        {6, 16, 8, false, {{16, 8}, {4, 2}, {4, 2}}},
        {7, 16, 8, false, {{16, 8}, {4, 8}, {4, 8}}},
        {11, 16, 8, false, {{16, 8}, {0, 0}}},
        {33, 8, 6, false, {{8, 6}, {8, 3}, {8, 3}}},
        {35, 8, 6, false, {{8, 6}, {4, 3}, {4, 3}, {8, 6}}},
        {299, 8, 6, false, {{8, 6}, {8, 6}, {8, 6}, {8, 6}}},
        {1, 10, 4, true, {{20, 4}}},
        {3, 10, 4, true, {{30, 4}}},
        {8, 10, 4, true, {{10, 4}}},
        {9, 20, 4, true, {{2, 4}}},
        {18, 10, 4, true, {{15, 4}}},
        {30, 10, 4, true, {{40, 4}}},
        {42, 10, 4, true, {{60, 4}}},
        {47, 10, 4, true, {{20, 4}}},
    };
    for (const LayoutCase& c : cases) {
        CRawVideoFrame frame(false, c.format, c.width, c.height, true);
        EXPECT_EQ(frame.IsPacked(), c.packed) << c.format;
        ASSERT_EQ(frame.GetPlaneCount(), static_cast<int>(c.planes.size())) << c.format;
        int picture = 0;
        for (size_t i = 0; i < c.planes.size(); ++i) {
            AVBased::VideoPlaneDesc* plane = frame.GetPlaneDesc(static_cast<int>(i));
            EXPECT_EQ(plane->lineBytes, c.planes[i].lineBytes) << c.format << " plane " << i;
            EXPECT_EQ(plane->lines, c.planes[i].lines) << c.format << " plane " << i;
            // Construction fixes the shape only; memory and pitch are for the caller to fill in.
            EXPECT_EQ(plane->data, nullptr);
            EXPECT_EQ(plane->pitch, 0);
            picture += c.planes[i].lineBytes * c.planes[i].lines;
        }
        // The sum ignores pitch, which is still 0 here. The first row gives 101 * 51 + 2 * 50 * 25
        // = 7651 bytes.
        EXPECT_EQ(frame.GetPictureBytes(), picture) << c.format;
    }
}

TEST(RawVideoFrame, RefusesUnknownFormatsAndSizes) {
    // 15, 16 and 31 lie between accepted numbers, so a plain range check would not do. 300 is just
    // past the accepted 299.
    for (int format : {15, 16, 31, 51, -1, 300}) {
        try {
            CRawVideoFrame frame(false, format, 4, 4, true);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "format " << format << " accepted";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetCode(), ERR_BAD_PARAM);
            EXPECT_STREQ(e.GetMessage(), "Bad pixel format");
        }
    }
    // Format 30 is accepted elsewhere, so here it is the negative width that throws.
    EXPECT_THROW(CRawVideoFrame(false, 30, -4, 4, true), CBaseException);
    CRawVideoFrame frame(false, 30, 4, 4, true);
    EXPECT_THROW(frame.GetPlaneDesc(1), CBaseException);
    EXPECT_THROW(frame.GetPlaneDesc(-1), CBaseException);
}

TEST(RawVideoFrame, DefaultsAndStoredValues) {
    CRawVideoFrame frame(false, 30, 6, 4, false);
    EXPECT_EQ(frame.GetPixelFormat(), 30);
    EXPECT_EQ(frame.GetTimeStamp(), 0);
    EXPECT_FALSE(frame.IsTopDown());
    // FlagX starts out true, unlike the other two flags; value B and the first of the pair start
    // at 1.
    EXPECT_TRUE(frame.GetFlagX());
    EXPECT_FALSE(frame.GetFlagY());
    EXPECT_FALSE(frame.GetFlagZ());
    EXPECT_EQ(frame.GetValueB(), 1);
    int second = -1;
    EXPECT_EQ(frame.GetValuePair(&second), 1);
    EXPECT_EQ(second, 0);
    // A caller that wants only the first value may pass null for the second.
    EXPECT_EQ(frame.GetValuePair(nullptr), 1);
    EXPECT_EQ(frame.GetRealValue(), 0.0);
    EXPECT_EQ(frame.GetMVCValue(), 0);

    frame.SetTimeStamp(40);
    frame.SetFlagX(false);
    frame.SetFlagY(true);
    frame.SetFlagZ(true);
    frame.SetValueB(9);
    frame.SetValuePair(3, 4);
    frame.SetRealValue(2.5);
    EXPECT_TRUE(frame.SetMVCValue(77));
    EXPECT_EQ(frame.GetTimeStamp(), 40);
    EXPECT_FALSE(frame.GetFlagX());
    EXPECT_TRUE(frame.GetFlagY());
    EXPECT_TRUE(frame.GetFlagZ());
    EXPECT_EQ(frame.GetValueB(), 9);
    EXPECT_EQ(frame.GetValuePair(&second), 3);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(frame.GetRealValue(), 2.5);
    EXPECT_EQ(frame.GetMVCValue(), 77);

    void* data = nullptr;
    int length = -1;
    frame.GetExtraData(&data, &length);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    const char extra[] = "abc";
    frame.SetExtraData(extra, 3);
    frame.GetExtraData(&data, &length);
    ASSERT_EQ(length, 3);
    // The frame keeps its own copy of the extra bytes, so the caller's array may go away
    // afterwards.
    EXPECT_NE(data, extra);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
    // Null data is ignored whatever the length, and the earlier 3 bytes stay.
    frame.SetExtraData(nullptr, 5);
    frame.GetExtraData(&data, &length);
    EXPECT_EQ(length, 3);
}

TEST(RawVideoFrame, QueryInterfaceByExactName) {
    CRawVideoFrame frame(false, 30, 2, 2, true);
    // QueryInterface yields an untyped pointer to the matching base part of the frame. Bases can
    // sit at different addresses, so callers must cast the result to exactly the interface they
    // named.
    EXPECT_EQ(frame.QueryInterface("RawVideoInterfaceRawVideo"),
              static_cast<IRawVideoFrame*>(&frame));
    EXPECT_EQ(frame.QueryInterface("RawVideoInterfaceMVC"),
              static_cast<AVBased::IMVCRawVideoFrame*>(&frame));
    // This name is known, but answers null until a subset frame has been set.
    EXPECT_EQ(frame.QueryInterface("ISubSetRawFrame"), nullptr);
    EXPECT_EQ(frame.QueryInterface("rawvideointerfacerawvideo"), nullptr);
    // A null name is allowed and finds nothing.
    EXPECT_EQ(frame.QueryInterface(nullptr), nullptr);
    EXPECT_EQ(frame.QueryInterface("IOther"), nullptr);
}

TEST(RawVideoFrame, CutsHideRightColumnsAndBottomLines) {
    const int width = 10;
    const int height = 8;
    for (bool topDown : {false, true}) {
        CRawVideoFrame frame(false, 30, width, height, topDown);
        Planes planes(frame, 4 * width);
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
        // A cut must leave at least one column and one line, so cutting the full width or height
        // is refused.
        EXPECT_FALSE(frame.SetCut(width, 0));
        EXPECT_FALSE(frame.SetCut(0, height));
        EXPECT_TRUE(frame.SetCut(2, 3));
        // A refused call must leave the cut of 2 and 3 in force, which the size check below
        // confirms.
        EXPECT_FALSE(frame.SetCut(width, 1));
        int w = 0;
        int h = 0;
        frame.GetSize(&w, &h);
        EXPECT_EQ(w, width - 2);
        EXPECT_EQ(h, height - 3);
        frame.GetSize(nullptr, &h);
        unsigned char* data = frame.GetPlane(0, &lineBytes, &pitch, &lines);
        // Two hidden columns of 4 bytes shorten the line from 40 to 32 bytes, while the pitch
        // stays 40 because memory has not moved.
        EXPECT_EQ(lineBytes, 4 * width - 8);
        EXPECT_EQ(pitch, 4 * width);
        EXPECT_EQ(lines, height - 3);
        // Bottom-up frames store the lowest picture line first, so hiding 3 bottom lines moves the
        // start by 3 * 40 = 120 bytes. In a top-down frame those lines are at the end and the
        // start stays put.
        EXPECT_EQ(data, planes[0].data() + (topDown ? 0 : 3 * pitch)) << topDown;
        EXPECT_EQ(frame.GetPlane(1, &lineBytes, &pitch, &lines), nullptr);
        EXPECT_EQ(frame.GetPlane(-1, &lineBytes, &pitch, &lines), nullptr);
        // The buffer size covers the whole 4 * 10 * 8 = 320 bytes, cut or not.
        EXPECT_EQ(frame.GetBufferSize(), 4 * width * height);
    }
}

// A bottom cut removes each plane's own share of lines, never more than it
// has.
TEST(RawVideoFrame, BottomCutScalesWithChromaPlanes) {
    CRawVideoFrame frame(false, 0, 16, 8, false);
    Planes planes(frame, 16);
    // Cutting 4 of 8 luma lines takes 2 of the 4 chroma lines. The frame is bottom-up, so the
    // starts move by 4 and 2 lines of 16 bytes.
    ASSERT_TRUE(frame.SetCut(0, 4));
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    EXPECT_EQ(frame.GetPlane(0, &lineBytes, &pitch, &lines), planes[0].data() + 4 * 16);
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(frame.GetPlane(1, &lineBytes, &pitch, &lines), planes[1].data() + 2 * 16);
    EXPECT_EQ(lines, 2);
    // Seven lines is the largest cut for a height of 8; a chroma plane with only 4 lines must not
    // end up with a negative count.
    ASSERT_TRUE(frame.SetCut(0, 7));
    frame.GetPlane(2, &lineBytes, &pitch, &lines);
    EXPECT_GE(lines, 0);
}

TEST(RawVideoFrame, CloneMakesOneAlignedIndependentBlock) {
    CRawVideoFrame frame(false, 5, 100, 10, true);
    Planes planes(frame, 100);
    frame.SetTimeStamp(33);
    // Set to false to show that a clone does not take this flag over: the copy reports true below,
    // while FlagY is carried across.
    frame.SetFlagX(false);
    frame.SetFlagY(true);
    frame.SetValuePair(5, 6);
    frame.SetMVCValue(4);
    frame.SetExtraData("xy", 2);
    frame.SetCut(1, 2);
    // Plants a known error so that a successful Clone can be seen to leave it unchanged.
    GetTarvoException()->Set(1234, "earlier", 0, "");

    IRawVideoFrame* copy = frame.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(errorCode(), 1234);  // success leaves the error object alone
    EXPECT_EQ(copy->GetPixelFormat(), 5);
    EXPECT_EQ(copy->GetTimeStamp(), 33);
    EXPECT_TRUE(copy->GetFlagX());
    EXPECT_TRUE(copy->GetFlagY());
    int second = 0;
    EXPECT_EQ(copy->GetValuePair(&second), 5);
    EXPECT_EQ(second, 6);
    int w = 0;
    int h = 0;
    copy->GetSize(&w, &h);
    EXPECT_EQ(w, 99);
    EXPECT_EQ(h, 8);
    auto* mvc =
        static_cast<AVBased::IMVCRawVideoFrame*>(copy->QueryInterface("RawVideoInterfaceMVC"));
    EXPECT_EQ(mvc->GetMVCValue(), 4);
    // Lifts the inherited cut, so the reads below see all 10 lines. Cloning copied the hidden
    // lines too.
    copy->SetCut(0, 0);

    unsigned char* starts[3];
    for (int i = 0; i < 3; ++i) {
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
        starts[i] = copy->GetPlane(i, &lineBytes, &pitch, &lines);
        EXPECT_EQ(pitch, 100);
        EXPECT_EQ(lines, 10);
        // 1000 is not a multiple of 16, so keeping the next plane aligned means rounding its start
        // up to 63 * 16 = 1008.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(starts[i]) % 16, 0u) << i;
        EXPECT_NE(starts[i], planes[i].data());
        EXPECT_EQ(std::memcmp(starts[i], planes[i].data(), 1000), 0) << i;
    }
    // Each 1000-byte plane takes a place of 1008 bytes in one block.
    EXPECT_EQ(starts[1] - starts[0], 1008);
    EXPECT_EQ(starts[2] - starts[1], 1008);

    IRawVideoFrame* copyOfCopy = copy->Clone();
    ASSERT_NE(copyOfCopy, nullptr);
    // Flips byte 0 in the first copy and byte 1 in the source. The second copy must still hold the
    // pattern values 0 and 7, which proves it shares memory with neither.
    starts[0][0] ^= 0xFF;
    planes[0][1] ^= 0xFF;
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    unsigned char* third = copyOfCopy->GetPlane(0, &lineBytes, &pitch, &lines);
    EXPECT_EQ(third[0], static_cast<unsigned char>(0));
    EXPECT_EQ(third[1], static_cast<unsigned char>(7));
    copy->Release();
    EXPECT_EQ(planes[0][0], 0);  // the source's memory is untouched
    copyOfCopy->Release();
    // The error object outlives this test, so the planted code is removed.
    GetTarvoException()->Clear();
}

TEST(RawVideoFrame, SubsetFrameIsClonedAndOwned) {
    CRawVideoFrame frame(false, 30, 2, 2, true);
    CRawVideoFrame subset(false, 30, 2, 2, true);
    Planes planes(subset, 8);
    subset.SetTimeStamp(12);
    // The frame stores a clone, not the pointer it was given. The held subset belongs to the
    // frame, so the test does not release it.
    frame.SetSubsetFrame(&subset);
    auto* held = static_cast<IRawVideoFrame*>(frame.QueryInterface("ISubSetRawFrame"));
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &subset);
    EXPECT_EQ(held->GetTimeStamp(), 12);
    IRawVideoFrame* copy = frame.Clone();
    auto* copiedSubset = static_cast<IRawVideoFrame*>(copy->QueryInterface("ISubSetRawFrame"));
    ASSERT_NE(copiedSubset, nullptr);
    // Cloning a frame clones its subset as well, so releasing the copy cannot take away the one
    // held by the source.
    EXPECT_NE(copiedSubset, held);
    copy->Release();
    EXPECT_THROW(frame.SetSubsetFrame(nullptr), CBaseException);
}

// The first constructor argument marks a heap frame. Release on a stack frame must do nothing, as
// the read afterwards relies on.
TEST(RawVideoFrame, ReleaseDeletesOnlyHeapFrames) {
    CRawVideoFrame kept(false, 30, 2, 2, true);
    kept.Release();
    EXPECT_EQ(kept.GetPixelFormat(), 30);  // still alive
    auto* heap = new CRawVideoFrame(true, 30, 2, 2, true);
    heap->Release();  // leak checkers would flag a frame left behind
}

TEST(RawVideoFrame, ResizeRecomputesLayoutAndClearsCuts) {
    CRawVideoFrame frame(false, 0, 8, 8, true);
    Planes planes(frame, 8);
    frame.SetCut(2, 2);
    // Were this cut to survive the resize, the size below would be 4x2 instead of 6x4.
    frame.Resize(6, 4);
    int w = 0;
    int h = 0;
    frame.GetSize(&w, &h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(frame.GetPlaneDesc(1)->lineBytes, 3);
    EXPECT_EQ(frame.GetPlaneDesc(1)->lines, 2);
    // Resize keeps the old memory and pitch and allocates nothing, so the new size has to fit the
    // buffers already attached. Here 6x4 fits into those made for 8x8.
    EXPECT_EQ(frame.GetPlaneDesc(1)->data, planes[1].data());
    EXPECT_EQ(frame.GetPlaneDesc(1)->pitch, 8);
}

TEST(RawVideoFrame, CopyChecksAndCopiesLineByLine) {
    CRawVideoFrame source(false, 30, 3, 2, true);
    // 3 pixels of 4 bytes fill the 12-byte pitch exactly, so the source has no padding.
    Planes sourcePlanes(source, 12);
    source.SetTimeStamp(99);
    source.SetFlagY(true);
    source.SetMVCValue(5);
    source.SetExtraData("e", 1);

    // A wider destination pitch: lines land at their own pitch.
    CRawVideoFrame destination(false, 30, 3, 2, true);
    Planes destinationPlanes(destination, 16);
    // Overwrites the helper's pattern with a marker, so that bytes the copy leaves alone can be
    // recognised.
    std::fill(destinationPlanes[0].begin(), destinationPlanes[0].end(), 0xEE);
    GetTarvoException()->Clear();
    ASSERT_TRUE(AVBased::CopyRawVideoFrame(&destination, &source));
    EXPECT_EQ(destination.GetTimeStamp(), 99);
    EXPECT_TRUE(destination.GetFlagY());
    EXPECT_EQ(destination.GetMVCValue(), 5);
    EXPECT_EQ(std::memcmp(destinationPlanes[0].data(), sourcePlanes[0].data(), 12), 0);
    // The second line starts at 16 in the destination but at 12 in the source; one block copy of
    // 24 bytes would put it in the wrong place.
    EXPECT_EQ(std::memcmp(destinationPlanes[0].data() + 16, sourcePlanes[0].data() + 12, 12), 0);
    EXPECT_EQ(destinationPlanes[0][12], 0xEE);  // padding untouched

    // Opposite line orders: picture lines stay in picture order.
    CRawVideoFrame flipped(false, 30, 3, 2, false);
    Planes flippedPlanes(flipped, 12);
    ASSERT_TRUE(AVBased::CopyRawVideoFrame(&flipped, &source));
    EXPECT_EQ(std::memcmp(flippedPlanes[0].data(), sourcePlanes[0].data() + 12, 12), 0);
    EXPECT_EQ(std::memcmp(flippedPlanes[0].data() + 12, sourcePlanes[0].data(), 12), 0);

    struct Failure {
        IRawVideoFrame* destination;
        IRawVideoFrame* source;
        int code;
        const char* message;
    };
    CRawVideoFrame otherFormat(false, 8, 3, 2, true);
    CRawVideoFrame otherSize(false, 30, 4, 2, true);
    // Right format and size but no plane memory. The two frames above lack memory as well, yet
    // their rows expect the format and dimension messages, so those checks come before the one for
    // plane pointers.
    CRawVideoFrame noMemory(false, 30, 3, 2, true);
    const std::vector<Failure> failures = {
        {nullptr, &source, ERR_BAD_POINTER, "Bad pointer"},
        {&destination, nullptr, ERR_BAD_POINTER, "Bad pointer"},
        {&otherFormat, &source, ERR_UNEXPECTED, "pixel format not match"},
        {&otherSize, &source, ERR_UNEXPECTED, "dimension not match"},
        {&noMemory, &source, ERR_BAD_POINTER, "Bad pointer"},
    };
    for (const Failure& f : failures) {
        // Clears the code left by the previous row, so each row is judged by its own error.
        GetTarvoException()->Clear();
        EXPECT_FALSE(AVBased::CopyRawVideoFrame(f.destination, f.source)) << f.message;
        EXPECT_EQ(errorCode(), f.code) << f.message;
        EXPECT_STREQ(GetTarvoException()->GetMessage(), f.message);
    }
}

// A destination whose planes are smaller than the source's is refused, never
// overrun.
TEST(RawVideoFrame, CopyRefusesSmallerDestination) {
    CRawVideoFrame source(false, 30, 4, 4, true);
    Planes sourcePlanes(source, 16);
    CRawVideoFrame destination(false, 30, 4, 4, true);
    Planes destinationPlanes(destination, 16);
    // Shrinks only the plane descriptor. The picture size still matches at 4x4, so the dimension
    // check passes and the comparison of plane sizes has to catch 2 lines against 4.
    destination.GetPlaneDesc(0)->lines = 2;
    GetTarvoException()->Clear();
    EXPECT_FALSE(AVBased::CopyRawVideoFrame(&destination, &source));
    EXPECT_EQ(errorCode(), ERR_BUFFER_TOO_SMALL);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "Dest buffer is not enough");
}
