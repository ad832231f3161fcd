// Folder search and folder-tree operations of the base library.
//
// Names are UTF-8 and go to the system unchanged; "/" is the only separator.
// "." and ".." never show up in a search. Entries are described as they are
// (a symbolic link is never taken for the folder it points to), so the tree
// operations stay inside the tree. No locks: a FindRecord belongs to one
// thread at a time.
#pragma once

#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace TarvoBased {

// The current entry of a search.
struct FindData {
    std::string name;
    // The entry's own status (a symbolic link is not followed); zero apart
    // from the type bits when the entry vanished before it could be read.
    struct stat status {};
};

// A search over one folder, made by find_first and owned by its caller until
// find_close.
class FindRecord {
public:
    FindRecord() = default;
    // Closes the search first.
    ~FindRecord();
    FindRecord(const FindRecord&) = delete;
    FindRecord& operator=(const FindRecord&) = delete;

    // Ends an open search and empties the folder text.
    void Close();

    FindData data;
    // The searched folder as a full path ending with "/".
    std::string folder;
    // The open search; null while none is open.
    DIR* handle = nullptr;
    // The name pattern (fnmatch syntax, letter case ignored).
    std::string pattern;
};

// Starts a search of folder for names matching pattern ("*": all) and
// answers a record on the first match. Throws ERR_BAD_POINTER "File path or
// pattern can't not be null" for a null argument, and ERR_NOT_FOUND "No file
// can be found, path = <full folder>/<pattern>" when the folder cannot be
// searched or nothing matches. The caller owns the record.
FindRecord* find_first(const char* folder, const char* pattern);

// Moves to the next match; false at the end, for a null record and on any
// failure (nothing recorded, nothing thrown).
bool find_next(FindRecord* record);

// The record's folder followed by the current entry's name ("" for null).
std::string find_get_path(const FindRecord* record);

// Ends the search and frees the record; null is allowed.
void find_close(FindRecord* record);

// True when the current entry is a folder itself (not a link to one).
bool find_entry_is_directory(const FindRecord* record);

// Holds one record (null allowed) and ends it with find_close.
class FindRecordKeeper {
public:
    explicit FindRecordKeeper(FindRecord* record = nullptr) : m_record(record) {}
    ~FindRecordKeeper() { Release(); }
    FindRecordKeeper(const FindRecordKeeper&) = delete;
    FindRecordKeeper& operator=(const FindRecordKeeper&) = delete;

    // Ends the held record unless it is record itself, then holds record.
    void Reset(FindRecord* record);
    // Ends the held record and holds null.
    void Release();
    FindRecord* Get() const { return m_record; }

private:
    FindRecord* m_record;
};

// Sum of the sizes of all files below folder. Boundary whose failure value is
// the sum gathered so far: "" records ERR_BAD_POINTER "empty path"; a folder
// that cannot be searched or is empty records ERR_NOT_FOUND "No file can be
// found" (an empty subfolder leaves that recorded even though the sum is
// returned); an unreadable file adds 0 and leaves its failure recorded.
uint64_t get_directory_size(const std::string& folder);

// Deletes the folder with everything in it, or the file or symbolic link
// path names. A symbolic link inside is deleted itself, never followed.
// Reports nothing and ignores every failure: what cannot be removed stays,
// with the folders above it. It removes whatever the name leads to: the
// program removes folders it made through HeldFolder or removeIfStill
// instead, never through this.
void remove_directory_tree(const char* path);

// Creates every missing folder of path, outermost first. Throws
// ERR_BAD_POINTER "Bad pointer" for null and ERR_UNEXPECTED "Can't create
// directory, DirName = <path>" when a folder's parent is missing or not a
// folder, a name is too long, or the folder does not exist in the end. Folders
// created before a failure stay.
void create_directory_tree(const char* path);

// Adds folder as the last entry of "PATH" unless it is an entry already
// (byte for byte). Failures stay in the error object.
void add_to_path_variable(const std::string& folder);

}  // namespace TarvoBased
