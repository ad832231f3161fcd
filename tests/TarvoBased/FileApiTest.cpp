/*
 * Checks the file functions on real files in a temporary folder. The cases compare a call's return
 * value with the code and message it leaves in the error object, and read the file back where its
 * content matters. The fixture releases that object around a case, and markError plants code 99,
 * which tells a call that clears the object from one that leaves it alone. HandleCloser closes
 * what a case opened. The numbers after "Win32 error code" are errno values: 2 no such entry, 9
 * bad descriptor, 17 exists, 21 is a folder, 22 invalid argument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BaseException.h"
#include "TestSupport.h"
#include "sysutils_file.h"
#include "sysutils_path.h"

using namespace TarvoBased;

namespace {

struct FileApiTest : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }

    static int errorCode() { return GetTarvoException()->GetCode(); }
    static std::string errorMessage() { return GetTarvoException()->GetMessage(); }
    // Code 99 matches no result a case expects from a call, so finding 99 afterwards means the
    // call wrote nothing, and 0 means it cleared the object.
    static void markError() { GetTarvoException()->Set(99, "stale", 1, "here"); }

    // Outlives the test body, so a HandleCloser declared in a case closes its file before this
    // folder object is destroyed.
    TestSupport::TempDir tmp;
};

// Closes a handle the test opened, whatever the test's outcome.
struct HandleCloser {
    FileHandle handle;
    ~HandleCloser() {
        // Closing the invalid handle would record an error, and a failed open leaves exactly that
        // value here.
        if (handle != INVALID_FILE_HANDLE) {
            file_close(handle);
        }
    }
};

}  // namespace

TEST_F(FileApiTest, CreateTruncatesAndRefusesEmptyNames) {
    const std::string name = tmp.write("a.bin", "old content");
    markError();
    HandleCloser h{file_create(name)};
    ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), 0);
    // The file held 11 bytes, so size 0 shows that create emptied it rather than opening it as it
    // was.
    EXPECT_EQ(get_file_size(name), 0u);

    EXPECT_EQ(file_create(""), INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
    EXPECT_EQ(errorMessage(), "filename can't be empty");
    // Both calls report the same code and text; without this release the checks on file_open could
    // pass on what file_create left.
    ReleaseTarvoException();
    EXPECT_EQ(file_open("", 0xFFFF), INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
    EXPECT_EQ(errorMessage(), "filename can't be empty");

    // The parent folder does not exist and create does not make it, hence error 2.
    const std::string nowhere = tmp.file("missing/a.bin");
    EXPECT_EQ(file_create(nowhere), INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(),
              "file_create error, filename is " + nowhere + ": Win32 error code: 2");
}

TEST_F(FileApiTest, OpenWithCreateModeActsAsCreate) {
    const std::string name = tmp.write("c.bin", "old");
    HandleCloser h{file_open(name, 0xFFFF)};
    ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(get_file_size(name), 0u);
    EXPECT_EQ(file_write(h.handle, "new", 3), 3);
    char buffer[3];
    // The write left the position at 3, the end of the file; a read from there would find no data.
    ASSERT_EQ(file_seek(h.handle, 0, 0), 0);
    EXPECT_EQ(file_read(h.handle, buffer, 3), 3) << "the handle is open for reading too";
    EXPECT_EQ(std::string(buffer, 3), "new");
}

TEST_F(FileApiTest, BadModesTouchNothing) {
    const std::string existing = tmp.write("keep.bin", "content");
    const std::string missing = tmp.file("never.bin");
    // The low hex digit picks the access, 0 to 2, so 0x0003 is out of range. 0x0050 and 0x00F2
    // have a good low digit and are refused for the next one, where other cases pass 0, 2 and 4.
    for (uint16_t mode : {uint16_t(0x0003), uint16_t(0x0050), uint16_t(0x00F2)}) {
        for (const std::string& name : {existing, missing}) {
            // The two names alternate, so the message expected here always differs from the one
            // the previous call left, and no release is needed in between.
            EXPECT_EQ(file_open(name, mode), INVALID_FILE_HANDLE) << mode;
            EXPECT_EQ(errorCode(), ERR_BAD_PARAM);
            EXPECT_EQ(errorMessage(), "file_open error: bad access mode, filename = " + name);
        }
    }
    // The mode has to be judged before the file is touched: neither may the existing file be
    // emptied nor the missing one created.
    EXPECT_EQ(TestSupport::readFile(existing), "content");
    EXPECT_FALSE(file_exists(missing.c_str()));
}

// The three blocks work on one file in turn: the write-only handle turns abcdef into XYcdef, then
// the last one reads XY and puts Z over c.
TEST_F(FileApiTest, OpenModesGiveTheirAccess) {
    const std::string name = tmp.write("m.bin", "abcdef");
    char buffer[8] = {};
    {
        // The high byte is ignored: read access.
        HandleCloser h{file_open(name, 0x0100)};
        ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
        EXPECT_EQ(file_read(h.handle, buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        EXPECT_EQ(file_write(h.handle, "x", 1), -1);
        EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
        EXPECT_EQ(errorMessage(), "file_write error: Win32 error code: 9");
    }
    {
        HandleCloser h{file_open(name, 0x0041)};  // write only
        ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
        EXPECT_EQ(file_write(h.handle, "XY", 2), 2);
        EXPECT_EQ(file_read(h.handle, buffer, 1), -1);
        EXPECT_EQ(errorMessage(), "file_read error: Win32 error code: 9");
    }
    {
        HandleCloser h{file_open(name, 0x0022)};  // read and write
        ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
        EXPECT_EQ(file_read(h.handle, buffer, 2), 2);
        EXPECT_EQ(std::string(buffer, 2), "XY");
        // Reading and writing share one position, so after the two bytes read this lands at offset
        // 2.
        EXPECT_EQ(file_write(h.handle, "Z", 1), 1);
    }
    EXPECT_EQ(TestSupport::readFile(name), "XYZdef");
}

TEST_F(FileApiTest, OpenFailuresNameTheFile) {
    const std::string missing = tmp.file("gone.bin");
    markError();
    EXPECT_EQ(file_open(missing, 0x0020), INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_open error, filename = " + missing + ": Win32 error code: 2");

    const std::string folder = tmp.mkdir("folder");
    // Linux itself lets a folder be opened for reading, so error 21 here needs a check beyond the
    // plain open.
    EXPECT_EQ(file_open(folder, 0x0020), INVALID_FILE_HANDLE);
    EXPECT_EQ(errorMessage(), "file_open error, filename = " + folder + ": Win32 error code: 21");

    const std::string name = tmp.write("ok.bin", "x");
    // The failures above left their own code; with 99 in place, the 0 below can only come from the
    // successful open.
    markError();
    HandleCloser h{file_open(name, 0x0040)};
    EXPECT_NE(h.handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), 0);
}

TEST_F(FileApiTest, ReadsUpToTheEndThenReportsEndOfFile) {
    HandleCloser h{file_open(tmp.write("ten.bin", "0123456789"), 0x0020)};
    ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
    char buffer[6];

    // A null buffer is refused even when no bytes are asked for.
    EXPECT_EQ(file_read(h.handle, nullptr, 0), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
    EXPECT_EQ(errorMessage(), "Bad pointer");

    markError();
    EXPECT_EQ(file_read(h.handle, buffer, 0), 0);
    EXPECT_EQ(file_read(h.handle, buffer, 6), 6);
    // Only 4 of the 10 bytes are left after the first 6, and a short read counts as success.
    EXPECT_EQ(file_read(h.handle, buffer, 6), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(errorCode(), 99) << "successful reads leave the error object alone";

    // With nothing left the answer is -1 and ERR_END_OF_DATA, not 0, so a loop over file_read has
    // to tell the end from a failure by the code.
    EXPECT_EQ(file_read(h.handle, buffer, 6), -1);
    EXPECT_EQ(errorCode(), ERR_END_OF_DATA);
    EXPECT_EQ(errorMessage(), "End of file");

    EXPECT_EQ(file_read(INVALID_FILE_HANDLE, buffer, 6), -1);
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_read error: Win32 error code: 9");
}

TEST_F(FileApiTest, WritesEverythingOrReports) {
    const std::string name = tmp.file("w.bin");
    HandleCloser h{file_create(name)};
    ASSERT_NE(h.handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(file_write(h.handle, nullptr, 1), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
    EXPECT_EQ(file_write(h.handle, "x", 0), 0);
    EXPECT_EQ(file_write(h.handle, "hello", 5), 5);
    // Read by name while the handle is still open: written bytes must be visible without a close.
    EXPECT_EQ(TestSupport::readFile(name), "hello");

    EXPECT_EQ(file_write(INVALID_FILE_HANDLE, "x", 0), -1) << "a bad handle fails even for 0 bytes";
    EXPECT_EQ(errorMessage(), "file_write error: Win32 error code: 9");
}

TEST_F(FileApiTest, SeekAndSetEnd) {
    const std::string name = tmp.write("s.bin", "0123456789");
    HandleCloser h{file_open(name, 0x0042)};
    ASSERT_NE(h.handle, INVALID_FILE_HANDLE);

    // Origin 0 counts from the start, 1 from the current position and 2 from the end. With 10
    // bytes: the end is 10, 2 on from 3 gives 5, and 1 before the end gives 9.
    EXPECT_EQ(file_seek(h.handle, 0, 2), 10);
    EXPECT_EQ(file_seek(h.handle, 3, 0), 3);
    EXPECT_EQ(file_seek(h.handle, 0, 1), 3);
    EXPECT_EQ(file_seek(h.handle, 2, 1), 5);
    EXPECT_EQ(file_seek(h.handle, -1, 2), 9);
    // Beyond 4 GiB the high half of the position must survive.
    const int64_t far = (int64_t(1) << 32) + 7;
    // Kept to 32 bits, this position would come back as 7.
    EXPECT_EQ(file_seek(h.handle, far, 0), far);

    // Linux's lseek knows origin 3 as SEEK_DATA and would accept it here, so file_seek must refuse
    // it itself to give 22.
    EXPECT_EQ(file_seek(h.handle, 0, 3), -1);
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_seek error: Win32 error code: 22");
    EXPECT_EQ(file_seek(h.handle, -20, 0), -1);

    // The cut falls at the current position, so the far position from above must be left first;
    // cutting there would grow the file past 4 GiB.
    ASSERT_EQ(file_seek(h.handle, 4, 0), 4);
    EXPECT_TRUE(file_set_current_end(h.handle));
    EXPECT_EQ(TestSupport::readFile(name), "0123");

    EXPECT_FALSE(file_set_current_end(INVALID_FILE_HANDLE));
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_set_current_end: Win32 error code: 9");
}

TEST_F(FileApiTest, CloseClearsOrReports) {
    const FileHandle handle = file_create(tmp.file("c.bin"));
    ASSERT_NE(handle, INVALID_FILE_HANDLE);
    markError();
    // A successful close clears the object, so an error still needed must be read before closing.
    file_close(handle);
    EXPECT_EQ(errorCode(), 0);

    file_close(INVALID_FILE_HANDLE);
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_close error: Win32 error code: 9");
}

TEST_F(FileApiTest, DeleteFilesButNotFolders) {
    const std::string name = tmp.write("d.bin", "x");
    markError();
    EXPECT_TRUE(file_delete(name));
    EXPECT_EQ(errorCode(), 0);
    EXPECT_FALSE(file_exists(name.c_str()));

    EXPECT_FALSE(file_delete(name));
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "file_delete error, filename = " + name + ": Win32 error code: 2");

    const std::string folder = tmp.mkdir("folder");
    // The folder is empty, so it is refused for being a folder and not for its content.
    EXPECT_FALSE(file_delete(folder));
    EXPECT_TRUE(directory_exists(folder.c_str()));
}

TEST_F(FileApiTest, MoveRenamesToAFreeName) {
    const std::string source = tmp.write("from.bin", "payload");
    const std::string destination = tmp.file("to.bin");
    markError();
    EXPECT_TRUE(move_file(source, destination));
    // Unlike file_delete, file_create and file_open, which reset the code to 0 on success.
    EXPECT_EQ(errorCode(), 99) << "a successful move leaves the error object alone";
    EXPECT_FALSE(file_exists(source.c_str()));
    EXPECT_EQ(TestSupport::readFile(destination), "payload");

    tmp.write("dir/inner.txt", "i");
    EXPECT_TRUE(move_file(tmp.file("dir"), tmp.file("moved")));
    EXPECT_EQ(TestSupport::readFile(tmp.file("moved/inner.txt")), "i");
}

TEST_F(FileApiTest, MoveNeverReplacesAnExistingDestination) {
    const std::string source = tmp.write("new.bin", "new content");
    const std::string destination = tmp.write("old.bin", "old content");
    // A plain POSIX rename would silently replace the destination; here it must fail with 17 and
    // leave both files as they were.
    EXPECT_FALSE(move_file(source, destination));
    EXPECT_EQ(errorCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(errorMessage(), "move_file error, filename = " + source + ": Win32 error code: 17");
    EXPECT_EQ(TestSupport::readFile(source), "new content");
    EXPECT_EQ(TestSupport::readFile(destination), "old content");

    // Not even an empty folder is replaced by a folder.
    tmp.mkdir("a");
    tmp.write("a/f.txt", "f");
    // Stays empty on purpose: POSIX rename replaces an empty folder with another folder, while a
    // filled one would be refused anyway.
    tmp.mkdir("b");
    EXPECT_FALSE(move_file(tmp.file("a"), tmp.file("b")));
    EXPECT_EQ(TestSupport::readFile(tmp.file("a/f.txt")), "f");

    const std::string missing = tmp.file("missing.bin");
    EXPECT_FALSE(move_file(missing, tmp.file("elsewhere.bin")));
    EXPECT_EQ(errorMessage(), "move_file error, filename = " + missing + ": Win32 error code: 2");
}
