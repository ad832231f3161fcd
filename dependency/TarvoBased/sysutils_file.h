// The base library's file API: thin wrappers over the system's file calls
// that turn every failure into an error of the thread's error object.
//
// All functions are boundary operations: nothing escapes them; a failure is
// recorded in the calling thread's error object (ERR_SYSTEM_CALL texts end
// with ": Win32 error code: " and the errno value) and the failure value is
// returned. Names are UTF-8 and go to the system unchanged. A handle from
// file_create or file_open belongs to the caller, who ends it with
// file_close; nothing here closes one on its own. Any thread may call; a
// handle shared between threads is the callers' affair.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace TarvoBased {

// A file descriptor; INVALID_FILE_HANDLE stands for no file.
using FileHandle = int;
constexpr FileHandle INVALID_FILE_HANDLE = -1;

// Creates or truncates name for reading and writing. Clears the error object
// on success. Empty name: ERR_BAD_PARAM "filename can't be empty"; system
// failure: "file_create error, filename is <name>: ...".
FileHandle file_create(const std::string& name);

// Opens an existing file (a folder is refused). mode 0xFFFF acts as
// file_create. Otherwise bits 0-1 give the access (0 read, 1 write, 2 both)
// and bits 4-7 the sharing wish (0 to 4; the system has no sharing locks, so
// it is only checked); other bits are ignored. Access 3 or sharing above 4:
// ERR_BAD_PARAM "file_open error: bad access mode, filename = <name>" and no
// file is touched. System failure: "file_open error, filename = <name>: ...".
// Clears the error object on success.
FileHandle file_open(const std::string& name, uint16_t mode);

// Reads up to count bytes; answers the count read (at least 1), 0 for a
// count of 0, -1 on failure: a null buffer ERR_BAD_POINTER "Bad pointer"
// (tested first), the end of the file ERR_END_OF_DATA "End of file", else
// "file_read error: ...".
int32_t file_read(FileHandle handle, void* buffer, uint32_t count);

// Writes all count bytes; answers count or -1: a null buffer
// ERR_BAD_POINTER, a count above INT32_MAX ERR_BAD_PARAM, else
// "file_write error: ..." (a disk that fills up midway included).
int32_t file_write(FileHandle handle, const void* buffer, uint32_t count);

// Moves the position by distance from origin (0 start, 1 current, 2 end) and
// answers the new position, or -1 with "file_seek error: ...".
int64_t file_seek(FileHandle handle, int64_t distance, uint32_t origin);

// Cuts or extends the file to the current position; false with
// "file_set_current_end: ..." on failure.
bool file_set_current_end(FileHandle handle);

// Closes the handle. Clears the error object on success; a failure is only
// recorded ("file_close error: ...").
void file_close(FileHandle handle);

// Deletes the file (not a folder). Clears the error object on success;
// false with "file_delete error, filename = <name>: ..." on failure. It
// removes whatever the name leads to: the program removes what it made
// through removeIfStill (OwnedPath.h) instead, never through this.
bool file_delete(const std::string& name);

// Renames source to destination, which must not exist: an existing
// destination is never replaced and a move to another file system fails.
// False with "move_file error, filename = <source>: ..." on failure; success
// leaves the error object alone.
bool move_file(const std::string& source, const std::string& destination);

// Renames source to destination unless something exists there: 0, or the
// errno of the failure (EEXIST when destination exists). Nothing is
// recorded in the error object. renameIfStill (OwnedPath.h) over the
// identity source has now: for a name of one's own making, call that with
// the identity taken when it was made.
int rename_without_replace(const std::string& source, const std::string& destination);

// The process's file creation mask, read without changing it (umask()
// would, for every thread at once); the usual 022 when it cannot be read.
mode_t creation_mask();

}  // namespace TarvoBased
