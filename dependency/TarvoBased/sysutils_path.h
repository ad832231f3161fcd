// File-name queries and path texts of the base library.
//
// Paths are UTF-8 byte strings handed straight to the system. "/" is the only
// separator; "\" is an ordinary name character. Full paths are made
// lexically against the current folder ("." and ".." folded, symbolic links
// left as they are). Every function may run on any thread; the boundary
// functions record their failures in the calling thread's error object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ITarvoException;

namespace TarvoBased {

// True when path is neither null nor empty and names an existing entry of
// any kind (a dangling symbolic link counts: the name is taken).
bool file_exists(const char* path);

// True when path names a folder (following symbolic links). False for a
// null or empty path and on any failure.
bool directory_exists(const char* path);

// Size of what path names (following symbolic links). Boundary: when the
// size cannot be read, records ERR_UNEXPECTED "get file=<path> size failed"
// (cut to 255 bytes) and returns 0; success leaves the error object alone.
uint64_t get_file_size(const std::string& path);

// The full path of path against the current folder; a final "/" is kept.
// Throws ERR_UNEXPECTED "Can't expand path" for an empty path or when the
// current folder cannot be read, ERR_NO_MEMORY "No enough memory".
std::string expand_file_name(const std::string& path);

// The full path cut after its last "/": the folder with its final "/"; a
// path ending with "/" comes back whole (as a full path). Throws
// ERR_UNEXPECTED "Can't detect file name length", ERR_NO_MEMORY.
std::string get_file_dir(const std::string& path);

// The name part of the full path; "" for a path ending with "/". Boundary:
// on failure records ERR_UNEXPECTED "Can't detect file name length, file
// name = <path>" (or ERR_NO_MEMORY) and returns "".
std::string get_file_name(const std::string& path);

// Pure text operations; nothing is asked of the system.

// From the last "." to the end when that dot lies after the last "/";
// otherwise "". "a.tar.gz" gives ".gz", "name." gives ".".
std::string get_file_ext(const std::string& path);

// Cuts path before the dot get_file_ext finds (if any) and appends ext
// unchanged (ext carries its own dot; "" strips the extension).
std::string change_file_ext(const std::string& path, const std::string& ext);

// A copy of path that ends with "/": one is appended unless path already
// ends with one ("" gives "/").
std::string append_path_delimiter(const std::string& path);

// The temporary folder: $TMPDIR when set and not empty, else "/tmp";
// without a final slash.
std::string temporary_folder();

// The user's data folder: $XDG_DATA_HOME when it is a full path, else
// "<home>/.local/share" ($HOME, else the user database's home folder);
// "" when neither is known. Without a final slash; nothing is made.
std::string user_data_folder();

// The program's per-user state folder, "<user data folder>/Tarvo/VideoConverter":
// the one place where the program, its engine libraries and the benchmarks
// keep what must outlast a run (the records of what runs made,
// AbandonedEntries.h); "" without a user data folder.
std::string program_state_folder();

// path = append_path_delimiter(path) + name, then once more
// append_path_delimiter when trailing is true. Returns path.
std::string& append_path(std::string& path, const std::string& name, bool trailing);

// The longest file name, in bytes, the file system of folder takes (the
// system's NAME_MAX for it; 255 when it does not say, or folder is not
// there yet).
size_t name_max(const std::string& folder);

// text cut to at most bytes bytes, never inside a UTF-8 character (a cut
// falls before the character it would split).
std::string cut_utf8(const std::string& text, size_t bytes);

// name (a file name, no folder) made at most bytes bytes long by cutting
// the text before its extension (get_file_ext) with cut_utf8; the extension
// stays whole. A name that fits comes back unchanged; one whose extension
// leaves no room for a character before it is cut as a whole.
std::string fit_file_name(const std::string& name, size_t bytes);

// Formats format with three arguments: the name part of error's source file
// (const char*), its source line (int) and its message (const char*), e.g.
// "%s(%d): %s". "" for a null error or format.
std::string format_exception_text(const ITarvoException* error, const char* format);

}  // namespace TarvoBased
