// The memory streams: growth policy, the read and seek rules and their
// error codes, files in and out, and the capacity limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BaseException.h"
#include "ErrorObjectFixture.h"
#include "TestSupport.h"
#include "ThrowChecks.h"
#include "sysutils_path.h"
#include "tarvo_memory_streams.h"

using namespace TarvoBased;

namespace {

// GoogleTest builds a new fixture for each test, so tmp, like the streams made in the test bodies,
// carries nothing over from one test to the next.
struct MemoryStreamTest : ErrorObjectFixture {
    TestSupport::TempDir tmp;
};

// Copies by length instead of up to a terminator, so that zero bytes count in a comparison. The
// stream's position plays no part. The callers here pass streams that hold something, because an
// empty one answers null from GetMemory.
std::string content(CMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

}  // namespace

TEST_F(MemoryStreamTest, NewStreamIsEmpty) {
    CMemoryStream stream;
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetMemory(), nullptr);
    // Position and size are both 0, so the end is reached before anything was read.
    EXPECT_TRUE(stream.IsEof());
}

TEST_F(MemoryStreamTest, WritesGrowInSteps) {
    struct Case {
        size_t bytes;
        int64_t capacity;
    };
    // The capacity is the end of the write rounded up to a multiple of 8192: 8192 bytes fit one
    // step exactly, 8193 need two, and 20000 need three, 3 * 8192 = 24576.
    const Case cases[] = {{1, 8192}, {10, 8192}, {8192, 8192}, {8193, 16384}, {20000, 24576}};
    for (const Case& c : cases) {
        CMemoryStream stream;
        const std::string bytes(c.bytes, 'x');
        markError();
        EXPECT_EQ(stream.Write(bytes.data(), uint32_t(c.bytes)), int32_t(c.bytes));
        EXPECT_EQ(errorCode(), 0) << "Write clears the error object";
        EXPECT_EQ(stream.GetSize(), int64_t(c.bytes));
        EXPECT_EQ(stream.GetPosition(), int64_t(c.bytes));
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.bytes;
    }
}

TEST_F(MemoryStreamTest, SetSizeRoundsThenTrims) {
    CMemoryStream stream;
    EXPECT_TRUE(stream.SetSize(100));
    EXPECT_EQ(stream.GetCapacity(), 8192);
    // The same call has a second meaning once the size matches: the first rounded 100 up to 8192,
    // this one cuts the buffer to exactly 100 bytes.
    EXPECT_TRUE(stream.SetSize(100));
    EXPECT_EQ(stream.GetCapacity(), 100) << "a size equal to the content trims the buffer";
    EXPECT_EQ(content(stream), std::string(100, '\0')) << "new bytes are zeros";
    EXPECT_TRUE(stream.SetSize(0));
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetMemory(), nullptr);

    EXPECT_FALSE(stream.SetSize(-1));
    EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
    EXPECT_EQ(errorMessage(), "Size can't be less than zero");
}

TEST_F(MemoryStreamTest, ShrinkingMovesAPositionBeyondTheEnd) {
    CMemoryStream stream;
    stream.Write("0123456789", 10);
    // Position 8 lies beyond the new size 5 and is pulled back to 5. Further down, position 2 is
    // still inside 4 bytes and stays.
    stream.Seek(8, 0);
    EXPECT_TRUE(stream.SetSize(5));
    EXPECT_EQ(stream.GetPosition(), 5);
    stream.Seek(2, 0);
    EXPECT_TRUE(stream.SetSize(4));
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(content(stream), "0123");
}

TEST_F(MemoryStreamTest, ReadAndSeekRules) {
    CMemoryStream stream;
    stream.Write("abcdef", 6);
    char buffer[8];

    struct SeekCase {
        int64_t offset;
        int32_t origin;
        int64_t result;
        int code;
    };
    // Origin 0 counts from the start, 1 from the position, 2 from the end. With 6 bytes and
    // position 5, {1, 1} gives 5 + 1 = 6, which is allowed because the end itself is a valid
    // position, while {1, 2} gives 6 + 1 = 7 and is refused. Origin 3 has no meaning.
    const SeekCase seeks[] = {
        {2, 0, 2, 0},
        {1, 1, 6, 0},
        {-1, 2, 5, 0},
        {0, 2, 6, 0},
        {1, 2, -1, ERR_END_OF_DATA},
        {7, 0, -1, ERR_END_OF_DATA},
        {0, 3, -1, ERR_UNEXPECTED},
    };
    for (const SeekCase& s : seeks) {
        // Each case starts again from 5, since origin 1 depends on where the case before it
        // stopped. The mark comes after this seek, so the code checked belongs to the seek under
        // test.
        stream.Seek(5, 0);
        markError();
        EXPECT_EQ(stream.Seek(s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        EXPECT_EQ(errorCode(), s.code) << s.offset << "/" << s.origin;
    }
    stream.Seek(5, 0);
    EXPECT_EQ(stream.Seek(1, 2), -1);
    EXPECT_EQ(errorMessage(), "Position can't large than end");
    EXPECT_EQ(stream.GetPosition(), 5) << "a refused seek keeps the position";

    // At the end a read answers 0 without a failure.
    stream.Seek(4, 0);
    // Two bytes are left after position 4, so asking for 8 is a short read and no error. The
    // buffer gets no terminator, hence the explicit length below.
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    markError();
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(errorCode(), 0);
    EXPECT_TRUE(stream.IsEof());

    // The stream still stands at its end, where a read into a real buffer answered 0, so the null
    // pointer is noticed before the end is.
    EXPECT_EQ(stream.Read(nullptr, 1), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
    EXPECT_EQ(errorMessage(), "Bad pointer");
}

TEST_F(MemoryStreamTest, NegativePositionAndEmptyWrites) {
    CMemoryStream stream;
    char buffer[4] = {};
    EXPECT_EQ(stream.Write(buffer, 0), -1) << "0 bytes at position 0";
    EXPECT_EQ(errorCode(), ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(errorMessage(), "Dest buffer is not enough");

    stream.Write("abc", 3);
    // The same call that failed on the new stream succeeds at position 3, so a caller with nothing
    // to write can't count on one answer.
    EXPECT_EQ(stream.Write(buffer, 0), 0) << "0 bytes elsewhere";

    // Only a seek beyond the end is refused; one before the start is taken, and the failure comes
    // with the next read or write. The read answers -1 with code 0, so -1 alone doesn't promise a
    // recorded error.
    EXPECT_EQ(stream.Seek(-3, 0), -3);
    markError();
    EXPECT_EQ(stream.Read(buffer, 1), -1);
    EXPECT_EQ(errorCode(), 0) << "a read below the start records nothing";
    EXPECT_EQ(stream.Write("x", 1), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
    EXPECT_EQ(errorMessage(), "Count can't less than zero");

    // Back to a valid position, so that the null pointer is what gets refused and not the negative
    // position.
    stream.Seek(0, 0);
    EXPECT_EQ(stream.Write(nullptr, 2), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}

TEST_F(MemoryStreamTest, CapacitiesAbove2GiBAreRefused) {
    CMemoryStream stream;
    stream.Write("keep", 4);
    const void* before = stream.GetMemory();
    // Each size catches a different slip. The low 32 bits of 2^32 + 100 are just 100, so a
    // narrowed size would pass. INT32_MAX - 10 fits 32 bits itself, but rounded up to a multiple
    // of 8192 it becomes 2^31.
    const int64_t refused[] = {int64_t(1) << 31, (int64_t(1) << 32) + 100, INT32_MAX - 10,
                               int64_t(1) << 40};
    for (int64_t size : refused) {
        EXPECT_FALSE(stream.SetSize(size)) << size;
        EXPECT_EQ(errorCode(), ERR_NO_MEMORY) << size;
        EXPECT_EQ(errorMessage(), "No enough memory");
        EXPECT_EQ(stream.GetSize(), 4) << "nothing changed";
        EXPECT_EQ(stream.GetCapacity(), 8192);
        EXPECT_EQ(stream.GetMemory(), before);
        EXPECT_EQ(content(stream), "keep");
    }
    // A write whose end would need such a capacity fails the same way.
    ASSERT_EQ(stream.Seek(0, 2), 4);
    // The write would end at 4 + 2147483647 = 2147483651. Only one byte stands behind the pointer,
    // so the refusal has to come before any copying.
    char byte = 'x';
    EXPECT_EQ(stream.Write(&byte, uint32_t(INT32_MAX)), -1);
    EXPECT_EQ(content(stream), "keep");
}

TEST_F(MemoryStreamTest, LoadsAndSavesFiles) {
    const std::string five = tmp.write("five.bin", "hello");
    CMemoryStream stream;
    EXPECT_TRUE(stream.LoadFromFile(five));
    EXPECT_EQ(stream.GetSize(), 5);
    // Loading leaves the position at the end, so a caller must seek to 0 before reading the
    // content back.
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(stream.GetCapacity(), 8192);
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(content(stream), "hello");

    const std::string empty = tmp.write("empty.bin", "");
    EXPECT_FALSE(stream.LoadFromFile(empty));
    EXPECT_EQ(errorCode(), ERR_EMPTY_OBJECT);
    EXPECT_EQ(errorMessage(), "Soure Stream is empty");

    const std::string missing = tmp.file("missing.bin");
    EXPECT_FALSE(stream.LoadFromFile(missing));
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_open error, filename = " + missing + ": Win32 error code: 2");

    CMemoryStream three;
    three.Write("xyz", 3);
    const std::string saved = tmp.file("saved.bin");
    EXPECT_TRUE(three.SaveToFile(saved));
    EXPECT_EQ(TestSupport::readFile(saved), "xyz");
    EXPECT_EQ(three.GetPosition(), 3);

    CMemoryStream none;
    const std::string blank = tmp.file("blank.bin");
    // Saving an empty stream answers false and still leaves a file of 0 bytes behind. Existence is
    // checked on its own because get_file_size answers 0 for a missing file too.
    EXPECT_FALSE(none.SaveToFile(blank));
    EXPECT_TRUE(file_exists(blank.c_str()));
    EXPECT_EQ(get_file_size(blank), 0u);

    EXPECT_FALSE(three.SaveToStream(nullptr));
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}

TEST_F(MemoryStreamTest, LoadsFromAnotherStreamAtItsOwnStart) {
    CMemoryStream source;
    source.Write("stream content", 14);
    // The source stands in the middle to show that loading takes all 14 bytes and not only
    // "content". Afterwards the source is at its end, not back at 7.
    source.Seek(7, 0);
    CMemoryStream copy;
    EXPECT_TRUE(copy.LoadFromStream(&source));
    EXPECT_EQ(content(copy), "stream content");
    EXPECT_EQ(source.GetPosition(), 14);
    EXPECT_FALSE(copy.LoadFromStream(nullptr));
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}

TEST_F(MemoryStreamTest, ReadOnlyStreamOverAHandedBuffer) {
    struct Reader : CCustomMemoryStream {
        int32_t Write(const void*, uint32_t) override { return -1; }
    };
    Reader reader;
    // The block comes from malloc and the test never frees it: SetPointer hands it over to the
    // stream.
    void* block = std::malloc(4);
    std::memcpy(block, "data", 4);
    reader.SetPointer(block, 4);
    char buffer[4];
    EXPECT_EQ(reader.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "data");
    EXPECT_TRUE(reader.IsEof());
    // A negative size throws here, while SetSize(-1) answers false and records the same message.
    expectThrowsCode([&] { reader.SetPointer(nullptr, -1); }, ERR_BAD_PARAM,
                     "Size can't be less than zero");
    // A second block replaces (and frees) the first.
    reader.SetPointer(std::malloc(2), 2);
    EXPECT_EQ(reader.GetSize(), -1) << "the position, kept at 4, lies beyond the new end";
    // Once the position is inside the block again the size can be read, so seek after handing over
    // a smaller block.
    EXPECT_EQ(reader.Seek(0, 0), 0);
    EXPECT_EQ(reader.GetSize(), 2);
}
