// The mapped-memory streams: named shared memory between two streams (and
// two processes), its all-or-nothing transfers, and the sliding read-only
// file window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "BaseException.h"
#include "ErrorObjectFixture.h"
#include "TestSupport.h"
#include "tarvo_mapped_streams.h"

using namespace TarvoBased;

namespace {

struct MappedStreamTest : ErrorObjectFixture {
    // A name no other test run uses.
    static std::string blockName(const char* what) {
        // The process id separates runs going on at once, and the suffix separates the cases of
        // one run. A name still in use would make mode 0 fail.
        return std::string("tarvo-test-") + what + "-" + std::to_string(::getpid());
    }

    TestSupport::TempDir tmp;
};

// Releases a stream at scope end.
template <class Stream>
struct Released {
    // Owned by this struct and given up through Release, not delete. Copying a Released would
    // release the stream twice. Several in one scope go in reverse order, so an opener declared
    // after its creator is released first.
    Stream* stream;
    ~Released() {
        if (stream) {
            stream->Release();
        }
    }
    Stream* operator->() const { return stream; }
};

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // i * 13 alone repeats every 256 bytes, so data from a wrong page would look right. The i
        // / 4093 term shifts it: byte 0 is 0, byte 256 is again 0, but byte 4096 is 1.
        bytes[i] = static_cast<char>((i * 13 + i / 4093) & 0xFF);
    }
    return bytes;
}

}  // namespace

TEST_F(MappedStreamTest, BadParametersLeaveAnInvalidStream) {
    struct Case {
        const char* name;
        uint32_t size;
        int mode;
    };
    // An empty and a null name, a size of zero, and modes on both sides of the valid 0 (create)
    // and 1 (open).
    const Case cases[] = {{"", 16, 0}, {nullptr, 16, 0}, {"x", 0, 0}, {"x", 16, 2}, {"x", 16, -1}};
    for (const Case& c : cases) {
        ReleaseTarvoException();
        Released<CShardMemStream> stream{new CShardMemStream(c.name, c.size, c.mode)};
        EXPECT_FALSE(stream->IsValid());
        EXPECT_EQ(errorCode(), ERR_BAD_PARAM) << c.size << "/" << c.mode;
        EXPECT_EQ(errorMessage(), "Bad param");
        char buffer[1];
        // The constructor cannot return a failure, so an invalid stream must still answer calls,
        // with -1.
        EXPECT_EQ(stream->Read(buffer, 1), -1);
        EXPECT_EQ(stream->Seek(0, 0), -1);
    }
}

TEST_F(MappedStreamTest, CreateThenOpenSharesTheBlock) {
    const std::string name = blockName("share");
    Released<CShardMemStream> creator{new CShardMemStream(name.c_str(), 16, 0)};
    ASSERT_TRUE(creator->IsValid()) << errorMessage();
    Released<CShardMemStream> opener{new CShardMemStream(name.c_str(), 16, 1)};
    ASSERT_TRUE(opener->IsValid()) << errorMessage();

    EXPECT_EQ(creator->Write("shared bytes!", 13), 13);
    char buffer[13];
    // Positions belong to the stream, not to the block: the creator stands at 13 after its write,
    // while the opener still reads from 0.
    EXPECT_EQ(opener->Read(buffer, 13), 13);
    EXPECT_EQ(std::string(buffer, 13), "shared bytes!");

    // The same name again: the block exists.
    ReleaseTarvoException();
    // Create must fail on a name in use rather than attach to the block the creator still holds.
    Released<CShardMemStream> again{new CShardMemStream(name.c_str(), 16, 0)};
    EXPECT_FALSE(again->IsValid());
    EXPECT_EQ(errorCode(), SHARED_MEMORY_NAME_EXISTS);
    EXPECT_EQ(errorMessage(), "win32 error GUID repeat");
}

TEST_F(MappedStreamTest, OpenRefusesMissingBlocksAndLargerSizes) {
    const std::string missing = blockName("missing");
    Released<CShardMemStream> none{new CShardMemStream(missing.c_str(), 16, 1)};
    EXPECT_FALSE(none->IsValid());
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    EXPECT_EQ(errorMessage(), "OpenFileMappingA faild: Win32 error code: 2");

    const std::string name = blockName("sized");
    Released<CShardMemStream> creator{new CShardMemStream(name.c_str(), 16, 0)};
    ASSERT_TRUE(creator->IsValid());
    ReleaseTarvoException();
    // 16384 bytes exceed the 16-byte block even if the system rounds it up to a page of 4096.
    Released<CShardMemStream> larger{new CShardMemStream(name.c_str(), 4096 * 4, 1)};
    EXPECT_FALSE(larger->IsValid()) << "a transfer could otherwise run past the block";
    EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
    char buffer[32] = {};
    EXPECT_EQ(larger->Write(buffer, 32), -1);
    Released<CShardMemStream> smaller{new CShardMemStream(name.c_str(), 8, 1)};
    EXPECT_TRUE(smaller->IsValid());
    // The size is the one asked for, 8, not the 16 of the block behind it.
    EXPECT_EQ(smaller->GetSize(), 8);
}

TEST_F(MappedStreamTest, ReleasedCreatorTakesTheNameAlong) {
    const std::string name = blockName("gone");
    auto* creator = new CShardMemStream(name.c_str(), 16, 0);
    ASSERT_TRUE(creator->IsValid());
    // Released by hand, as the name has to be free before the next line's constructor runs.
    creator->Release();
    Released<CShardMemStream> reopened{new CShardMemStream(name.c_str(), 16, 0)};
    EXPECT_TRUE(reopened->IsValid()) << "the name is free again: " << errorMessage();
}

TEST_F(MappedStreamTest, AnotherProcessSeesTheWrites) {
    const std::string name = blockName("process");
    Released<CShardMemStream> creator{new CShardMemStream(name.c_str(), 64, 0)};
    ASSERT_TRUE(creator->IsValid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, since a failed expectation in it would not reach
    // the parent's results. _exit runs no destructors, so the child's copies of creator and tmp
    // are not torn down, and opener is released by hand.
    if (child == 0) {
        auto* opener = new CShardMemStream(name.c_str(), 64, 1);
        const bool ok = opener->IsValid() && opener->Write("from the child", 14) == 14;
        opener->Release();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child is also what orders its write before the read below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char buffer[14];
    EXPECT_EQ(creator->Read(buffer, 14), 14);
    EXPECT_EQ(std::string(buffer, 14), "from the child");
}

TEST_F(MappedStreamTest, TransfersAreAllOrNothing) {
    const std::string name = blockName("block16");
    Released<CShardMemStream> block{new CShardMemStream(name.c_str(), 16, 0)};
    ASSERT_TRUE(block->IsValid());
    const std::string sixteen = "0123456789abcdef";
    EXPECT_EQ(block->Write(sixteen.data(), 16), 16);
    EXPECT_TRUE(block->IsEof());
    ReleaseTarvoException();
    // Being full is told by -1 alone; a caller that looks only at the error object would miss it.
    EXPECT_EQ(block->Write("x", 1), -1);
    EXPECT_EQ(errorCode(), 0) << "a full block records nothing";

    EXPECT_EQ(block->Seek(-4, 2), 12);
    char buffer[8];
    // Five bytes are asked for with four left: nothing is transferred and the position stays at
    // 12, where the file stream would give a short read.
    EXPECT_EQ(block->Read(buffer, 5), -1);
    EXPECT_EQ(block->GetPosition(), 12);
    EXPECT_EQ(block->Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");

    struct SeekCase {
        int64_t offset;
        int32_t origin;
        int64_t result;
        int code;
    };
    // From position 3: 2 further on is 5, and the end itself, 16, is allowed. Both 17 and 16 + 1
    // lie past it, and origin 7 is unknown, which has a code of its own.
    const SeekCase seeks[] = {
        {3, 0, 3, 0},
        {2, 1, 5, 0},
        {0, 2, 16, 0},
        {17, 0, -1, ERR_END_OF_DATA},
        {1, 2, -1, ERR_END_OF_DATA},
        {0, 7, -1, ERR_UNEXPECTED},
    };
    for (const SeekCase& s : seeks) {
        // A seek that succeeds moves the position, so the relative case depends on starting from 3
        // again.
        block->SetPosition(3);
        ReleaseTarvoException();
        EXPECT_EQ(block->Seek(s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        EXPECT_EQ(errorCode(), s.code) << s.offset << "/" << s.origin;
    }
    EXPECT_EQ(block->SetPosition(17), -1);
    EXPECT_EQ(block->SetPosition(16), 16);
    EXPECT_FALSE(block->SetSize(8));
    EXPECT_EQ(block->Read(nullptr, 0), -1) << "nothing left at the end";
    // Away from the end, so that the null buffer is what makes the read fail.
    block->SetPosition(0);
    EXPECT_EQ(block->Read(nullptr, 1), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);

    // The failure value is 0 here, while the file stream's CopyFrom answers -1.
    EXPECT_EQ(block->CopyFrom(nullptr, 4), 0);
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    EXPECT_EQ(errorMessage(), "CShardMemStream::CopyFrom not implement");
}

TEST_F(MappedStreamTest, DirectPointersAdvanceOnlyWhenTheyFit) {
    const std::string name = blockName("pointers");
    Released<CShardMemStream> block{new CShardMemStream(name.c_str(), 16, 0)};
    ASSERT_TRUE(block->IsValid());
    // A request for 0 bytes gives the address at the current position without moving it, here the
    // start of the block.
    char* start = static_cast<char*>(block->GetWritePointer(0));
    ASSERT_NE(start, nullptr);
    block->SetPosition(12);
    // The pointer is to the position before the advance: 12 is handed out and 16 is where the
    // stream then stands.
    EXPECT_EQ(block->GetWritePointer(4), start + 12);
    EXPECT_EQ(block->GetPosition(), 16);
    EXPECT_EQ(block->GetReadPointer(1), nullptr);
    block->SetPosition(10);
    // Six bytes are left, so a request for 7 gives null and must not move the position.
    EXPECT_EQ(block->GetReadPointer(7), nullptr);
    EXPECT_EQ(block->GetPosition(), 10);
}

TEST_F(MappedStreamTest, FileMapReadsAndSeeks) {
    const std::string name = tmp.write("ten.bin", "0123456789");
    Released<CFileMapReadOnlyStream> stream{new CFileMapReadOnlyStream(name.c_str())};
    ASSERT_TRUE(stream->IsValid());
    EXPECT_EQ(stream->GetSize(), 10);
    char buffer[100];
    EXPECT_EQ(stream->Read(buffer, 4), 4);
    EXPECT_EQ(stream->Read(buffer, 100), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // The end gives 0 here, not the -1 of file_read.
    EXPECT_EQ(stream->Read(buffer, 100), 0);
    EXPECT_TRUE(stream->IsEof());
    EXPECT_EQ(stream->Seek(2, 0), 2);
    EXPECT_EQ(stream->Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(stream->Seek(-1, 2), 9);
    EXPECT_EQ(stream->Read(buffer, 3), 1);
    EXPECT_EQ(buffer[0], '9');

    // Seeking past the end is allowed; reading there gives nothing.
    EXPECT_EQ(stream->Seek(5, 2), 15);
    EXPECT_EQ(stream->Read(buffer, 3), 0);
    // Below the start there is no window to read.
    EXPECT_EQ(stream->Seek(-20, 1), -5);
    EXPECT_EQ(stream->Read(buffer, 3), -1);
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(errorMessage().rfind("map view failed, offset:", 0), 0u) << errorMessage();
}

TEST_F(MappedStreamTest, FileMapReadStopsAtTheWindowEnd) {
    // Two windows and a bit: no read may run past the mapped window.
    const long page = ::sysconf(_SC_PAGESIZE);
    auto* probe = new CFileMapReadOnlyStream(tmp.write("probe.bin", "x").c_str());
    const size_t window = probe->WindowSize();
    probe->Release();
    // 1000 pages, even though the probe's file holds a single byte; with 4096-byte pages that is
    // 4096000 bytes.
    ASSERT_EQ(window, size_t(page) * 1000);

    const std::string bytes = pattern(2 * window + 123);
    const std::string name = tmp.write("large.bin", bytes);
    Released<CFileMapReadOnlyStream> stream{new CFileMapReadOnlyStream(name.c_str())};
    ASSERT_TRUE(stream->IsValid());

    // A read from inside a window that asks for more than the window holds.
    ASSERT_EQ(stream->Seek(int64_t(page) + 10, 0), page + 10);
    std::string buffer(bytes.size(), '\0');
    const int32_t first = stream->Read(&buffer[0], uint32_t(bytes.size()));
    EXPECT_EQ(size_t(first), window - 10) << "cut at the end of the window mapped at the page";
    EXPECT_EQ(buffer.compare(0, size_t(first), bytes, size_t(page) + 10, size_t(first)), 0);

    // Reading on walks through the rest in window-sized steps, bytes intact.
    std::string all = bytes.substr(0, size_t(page) + 10) + buffer.substr(0, size_t(first));
    int32_t got;
    // A failure, -1, ends the loop as well as the end of the file does, so got is checked after
    // it.
    while ((got = stream->Read(&buffer[0], uint32_t(bytes.size()))) > 0) {
        EXPECT_LE(size_t(got), window);
        all.append(buffer, 0, size_t(got));
    }
    EXPECT_EQ(got, 0);
    // EXPECT_EQ would print the strings, about 8 MB each, on a mismatch.
    EXPECT_TRUE(all == bytes);
}

TEST_F(MappedStreamTest, FileMapRefusesWhatItCannotDo) {
    const std::string missing = tmp.file("missing.bin");
    Released<CFileMapReadOnlyStream> none{new CFileMapReadOnlyStream(missing.c_str())};
    EXPECT_FALSE(none->IsValid());
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
    EXPECT_EQ(errorMessage(), "file not exists path:" + missing);
    char buffer[4];
    EXPECT_EQ(none->Read(buffer, 4), -1);

    const std::string name = tmp.write("f.bin", "abc");
    Released<CFileMapReadOnlyStream> stream{new CFileMapReadOnlyStream(name.c_str())};
    CFileMapReadOnlyStream* s = stream.stream;
    // The call under test runs while the argument is evaluated, so its error is in place when the
    // body looks. The release at the end makes the next call record its own.
    const auto refused = [&](bool failed) {
        EXPECT_TRUE(failed);
        EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
        EXPECT_EQ(errorMessage(), "interface not support");
        ReleaseTarvoException();
    };
    refused(s->Write("x", 1) == -1);
    refused(!s->SetSize(1));
    // Positions are set through Seek alone on this stream; SetPosition is refused even for an
    // offset inside the file.
    refused(s->SetPosition(1) == -1);
    refused(s->CopyFrom(nullptr, 1) == -1);
    EXPECT_EQ(s->Seek(0, 5), -1);
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
}
