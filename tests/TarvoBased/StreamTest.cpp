// The byte-stream base and the handle and file streams: end-of-data rule,
// seeks, sizes and the chunked copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BaseException.h"
#include "ErrorObjectFixture.h"
#include "TestSupport.h"
#include "ThrowChecks.h"
#include "sysutils_path.h"
#include "tarvo_base_streams.h"

using namespace TarvoBased;

namespace {

// Adds a temporary directory to the fixture. A new fixture object is built for each test, so files
// made by one test aren't seen by the next.
struct StreamTest : ErrorObjectFixture {
    TestSupport::TempDir tmp;
};

// Builds test bytes whose pattern doesn't repeat every 256 bytes, as i * 7 alone would. The term i
// / 251 shifts it: index 0 gives 0, but index 256 gives 1792 + 1, which is 1 after the mask. A
// chunk copied to the wrong place therefore shows up.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// A source that hands out its bytes in pieces no longer than a limit and
// records the counts it was asked for.
class PieceSource : public CTarvoStreamImpl {
public:
    // The piece limit caps what one Read returns, however much is asked for.
    PieceSource(std::string bytes, uint32_t piece) : m_bytes(std::move(bytes)), m_piece(piece) {}
    int32_t Read(void* buffer, uint32_t count) override {
        asked.push_back(count);
        // The smallest of the request, the limit and the bytes left wins: 2500 bytes with a limit
        // of 1000 come out as 1000, 1000 and 500. The position must not pass the end, or the
        // unsigned subtraction would wrap. At the end this returns 0, where the file stream
        // returns -1.
        const size_t n = std::min<size_t>({count, m_piece, m_bytes.size() - m_position});
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return int32_t(n);
    }
    int32_t Write(const void*, uint32_t) override { return -1; }
    int64_t Seek(int64_t offset, int32_t origin) override {
        // Origin 0 counts from the start, 1 from the current position and any other value from the
        // end.
        const int64_t base = origin == 0   ? 0
                             : origin == 1 ? int64_t(m_position)
                                           : int64_t(m_bytes.size());
        m_position = size_t(base + offset);
        return int64_t(m_position);
    }
    bool IsEof() override { return m_position == m_bytes.size(); }
    std::vector<uint32_t> asked;

private:
    std::string m_bytes;
    uint32_t m_piece;
    size_t m_position = 0;
};

// A destination that keeps what it is given and the size of every write.
class RecordingSink : public CTarvoStreamImpl {
public:
    int32_t Read(void*, uint32_t) override { return -1; }
    // Takes whatever is offered in one go, so the entries in writes are the chunk sizes the copy
    // chose.
    int32_t Write(const void* buffer, uint32_t count) override {
        writes.push_back(count);
        bytes.append(static_cast<const char*>(buffer), count);
        return int32_t(count);
    }
    // The sink has no movable position: both arguments are ignored and the answer is the number of
    // bytes collected so far.
    int64_t Seek(int64_t, int32_t) override { return int64_t(bytes.size()); }
    bool IsEof() override { return false; }
    std::string bytes;
    std::vector<uint32_t> writes;
};

}  // namespace

TEST_F(StreamTest, FileStreamOpensOrThrowsTheFileApisError) {
    const std::string missing = tmp.file("missing.bin");
    // With mode 0x0020 a missing file is an error, and the constructor throws it with the file
    // name in the message. Mode 0xFFFF below creates the same file.
    expectThrowsCode([&] { CFileStream stream(missing, 0x0020); }, ERR_SYSTEM_CALL,
                     ("file_open error, filename = " + missing + ": Win32 error code: 2").c_str());
    {
        // The inner scope destroys the stream before the file is read back.
        CFileStream created(missing, 0xFFFF);
        EXPECT_EQ(created.Write("abc", 3), 3);
    }
    EXPECT_EQ(TestSupport::readFile(missing), "abc");
    expectThrowsCode([] { CHandleStream stream(INVALID_FILE_HANDLE); }, ERR_BAD_PARAM,
                     "CHandleStream::CHandleStream: bad file handle");
}

TEST_F(StreamTest, ReadsToTheEndThenReportsEndOfData) {
    const std::string name = tmp.write("ten.bin", "0123456789");
    CFileStream stream(name, 0x0020);
    char buffer[4];
    // Ten bytes read four at a time come as 4, 4 and 2. The short read uses up the data but
    // doesn't raise the end flag; that takes a further read that gets nothing, which returns -1
    // and records ERR_END_OF_DATA.
    const int32_t expected[] = {4, 4, 2};
    for (int32_t count : expected) {
        EXPECT_EQ(stream.Read(buffer, 4), count);
        EXPECT_FALSE(stream.IsEof());
    }
    EXPECT_EQ(stream.Read(buffer, 4), -1);
    EXPECT_EQ(errorCode(), ERR_END_OF_DATA);
    EXPECT_EQ(errorMessage(), "End of file");
    EXPECT_TRUE(stream.IsEof());

    // Every seek clears the end flag, the ones hidden in GetPosition too.
    EXPECT_EQ(stream.GetPosition(), 10);
    EXPECT_FALSE(stream.IsEof());
    // The position is still 10, so a cleared flag doesn't promise more data: the next read fails
    // and raises it again.
    EXPECT_EQ(stream.Read(buffer, 4), -1);
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.Seek(0, 0), 0);
    EXPECT_FALSE(stream.IsEof());
    EXPECT_EQ(stream.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST_F(StreamTest, SizeKeepsThePositionAndSetSizeRewinds) {
    const std::string name = tmp.write("ten.bin", "0123456789");
    CFileStream stream(name, 0x0002);
    // Three back from the end of ten bytes is 7. GetSize has to leave the stream there, whatever
    // seeks it makes to find the size.
    EXPECT_EQ(stream.Seek(-3, 2), 7);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 7);

    struct Case {
        int64_t size;
        std::string content;
    };
    // The cases build on one another in the same file: ten bytes are cut to "012", grown to six
    // with zero bytes, then emptied. Another order would need other contents.
    const Case cases[] = {{3, "012"}, {6, std::string("012\0\0\0", 6)}, {0, ""}};
    for (const Case& c : cases) {
        // Moves away from the start, so that position 0 afterwards can only come from SetSize.
        stream.Seek(2, 0);
        EXPECT_TRUE(stream.SetSize(c.size)) << c.size;
        EXPECT_EQ(stream.GetPosition(), 0) << c.size;
        EXPECT_EQ(TestSupport::readFile(name), c.content) << c.size;
    }

    // A negative size is refused with false and a recorded error, not with an exception.
    EXPECT_FALSE(stream.SetSize(-1));
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "Stream Size less than Seek");
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(StreamTest, HandleStreamLeavesItsHandleOpen) {
    const std::string name = tmp.write("h.bin", "xyz");
    // The test opens this descriptor and closes it at the end, because the stream merely borrows
    // it.
    const int fd = ::open(name.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto* stream = new CHandleStream(fd);
    // A leftover error is planted first, as a code of 0 would otherwise prove nothing; the same is
    // done before Release.
    GetTarvoException()->Set(5, "stale", 1, "here");
    EXPECT_EQ(stream->GetHandle(), fd);
    EXPECT_EQ(errorCode(), 0) << "GetHandle clears the error object";
    GetTarvoException()->Set(5, "stale", 1, "here");
    stream->Release();
    EXPECT_EQ(errorCode(), 0) << "Release clears the error object";
    char c;
    EXPECT_EQ(::read(fd, &c, 1), 1) << "the handle outlives the stream";
    ::close(fd);
}

TEST_F(StreamTest, CopyFromMovesChunksOfAtMost61440Bytes) {
    struct Case {
        size_t size;
        std::vector<uint32_t> chunks;
    };
    // Full chunks come first and the remainder last: 122890 bytes give 61440, 61440 and 10. A size
    // that is an exact multiple must not end with an empty write.
    const Case cases[] = {
        {61441, {61440, 1}},
        {61440, {61440}},
        {5, {5}},
        {2 * 61440 + 10, {61440, 61440, 10}},
    };
    for (const Case& c : cases) {
        const std::string bytes = pattern(c.size);
        const std::string name = tmp.write("src.bin", bytes);
        CFileStream source(name, 0x0020);
        RecordingSink sink;
        EXPECT_EQ(sink.CopyFrom(&source, int64_t(c.size)), int64_t(c.size)) << c.size;
        EXPECT_EQ(sink.writes, c.chunks) << c.size;
        // Compared as a plain condition, so that a mismatch doesn't print up to 122890 bytes.
        EXPECT_TRUE(sink.bytes == bytes) << c.size;
        EXPECT_EQ(errorCode(), 0);
    }
}

TEST_F(StreamTest, CopyFromWritesOnlyWhatTheSourceGave) {
    // A source that gives at most 1000 bytes per read: every chunk written
    // is exactly what came, never the buffer's stale rest.
    PieceSource pieces(pattern(2500), 1000);
    RecordingSink sink;
    // The copy must go on after a short read and write the count Read returned, not the count it
    // asked for.
    EXPECT_EQ(sink.CopyFrom(&pieces, 2500), 2500);
    EXPECT_EQ(sink.writes, (std::vector<uint32_t>{1000, 1000, 500}));
    EXPECT_TRUE(sink.bytes == pattern(2500));

    // A file shorter than the count: the copy ends at its end and says how
    // much it moved.
    const std::string name = tmp.write("short.bin", "abcdef");
    CFileStream source(name, 0x0020);
    RecordingSink shortSink;
    // Running out of data early is no failure here: the result is 6 of the 100 bytes asked for and
    // the error object stays clear, although a direct read at the end of a file records
    // ERR_END_OF_DATA.
    EXPECT_EQ(shortSink.CopyFrom(&source, 100), 6);
    EXPECT_EQ(shortSink.bytes, "abcdef");
    EXPECT_EQ(errorCode(), 0);
}

TEST_F(StreamTest, CopyFromZeroCopiesTheWholeSourceFromItsStart) {
    const std::string name = tmp.write("whole.bin", "0123456789");
    CFileStream source(name, 0x0020);
    // The source starts at 6 to show that a count of 0 rewinds it: without the rewind only 4 bytes
    // would be copied, not 10.
    source.Seek(6, 0);
    const std::string target = tmp.file("copy.bin");
    {
        CFileStream destination(target, 0xFFFF);
        EXPECT_EQ(destination.CopyFrom(&source, 0), 10);
        EXPECT_EQ(destination.GetPosition(), 10);
    }
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(TestSupport::readFile(target), "0123456789");

    // From the source's own position otherwise.
    source.Seek(6, 0);
    RecordingSink sink;
    // A positive count doesn't rewind, so three bytes from position 6 are "678".
    EXPECT_EQ(sink.CopyFrom(&source, 3), 3);
    EXPECT_EQ(sink.bytes, "678");
}

TEST_F(StreamTest, CopyFromRefusesBadArguments) {
    const std::string name = tmp.write("a.bin", "abc");
    CFileStream source(name, 0x0020);
    RecordingSink sink;
    // Both refusals must come before anything is written, which the empty list of writes confirms
    // at the end.
    EXPECT_EQ(sink.CopyFrom(&source, -1), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
    EXPECT_EQ(errorMessage(), "Count can't be less than zero");
    EXPECT_EQ(sink.CopyFrom(nullptr, 5), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
    EXPECT_EQ(errorMessage(), "Bad pointer");
    EXPECT_TRUE(sink.writes.empty());
}

TEST_F(StreamTest, FailingWriteEndsTheCopy) {
    // A destination opened for reading only: the first write fails and the
    // file API's failure is what the copy reports.
    const std::string source = tmp.write("s.bin", "abcdef");
    const std::string target = tmp.write("t.bin", "");
    CFileStream from(source, 0x0020);
    CFileStream to(target, 0x0020);
    EXPECT_EQ(to.CopyFrom(&from, 6), -1);
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(errorMessage().rfind("file_write error", 0), 0u) << errorMessage();
}
