/*
 * Wraps opendir and readdir in a record that stands on a matching entry, and builds the recursive
 * size and removal walks on top of it; creating folder trees and extending PATH stand apart.
 * find_first opens the folder and moves to the first match, find_next steps on, and find_close
 * ends the search. Because a fresh record already holds an entry, the walks use do-while loops.
 * They keep the record in a FindRecordKeeper, so an exception still closes the folder.
 */
#include "sysutils_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <unistd.h>

#include "BaseException.h"
#include "sysutils_env.h"
#include "sysutils_file.h"
#include "sysutils_path.h"
#include "sysutils_pathlist.h"

namespace TarvoBased {

namespace {

// Turns readdir's entry type into the file-type bits of st_mode, so that S_ISDIR still works when
// the status could not be read. Types not listed, DT_UNKNOWN included, give 0 and so count as not
// a folder.
mode_t type_bits(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return S_IFDIR;
        case DT_LNK:
            return S_IFLNK;
        case DT_REG:
            return S_IFREG;
        default:
            return 0;
    }
}

// Reads entries up to the next one that matches the pattern and is neither
// "." nor ".."; fills the record's data. False at the end or on a failure.
bool advance(FindRecord* record) {
    if (!record || !record->handle) {
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(record->handle);
        if (!entry) {
            return false;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        // Windows-born patterns: letter case ignored, "\" an ordinary char.
        if (::fnmatch(record->pattern.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) != 0) {
            continue;
        }
        record->data.name = name;
        struct stat status;
        // Looks the name up relative to the open folder, so no full path is needed.
        // AT_SYMLINK_NOFOLLOW makes a link to a folder show up as a link, which keeps the
        // recursive walks from entering it.
        if (::fstatat(::dirfd(record->handle), name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            record->data.status = status;
        } else {
            record->data.status = {};
            record->data.status.st_mode = type_bits(entry->d_type);
        }
        return true;
    }
}

// Lets the unique_ptr in find_first end the record when a later step there throws.
struct RecordCloser {
    void operator()(FindRecord* record) const { find_close(record); }
};

}  // namespace

FindRecord::~FindRecord() {
    Close();
}

void FindRecord::Close() {
    if (handle) {
        ::closedir(handle);
        // Nulled so that the destructor does not close the stream again after an explicit Close.
        handle = nullptr;
    }
    folder.clear();
}

FindRecord* find_first(const char* folder, const char* pattern) {
    if (!folder || !pattern) {
        TARVO_THROW(ERR_BAD_POINTER, "File path or pattern can't not be null");
    }
    std::unique_ptr<FindRecord, RecordCloser> record(new FindRecord);
    record->folder = append_path_delimiter(expand_file_name(folder));
    record->pattern = pattern;
    const std::string failure = "No file can be found, path = " + record->folder + pattern;
    record->handle = ::opendir(record->folder.c_str());
    if (!record->handle) {
        TARVO_THROW(ERR_NOT_FOUND, failure.c_str());
    }
    // An open folder without a match fails just like a missing one. A caller that must tell them
    // apart has to test the folder itself, as remove_directory_tree does.
    if (!advance(record.get())) {
        TARVO_THROW(ERR_NOT_FOUND, failure.c_str());
    }
    return record.release();
}

bool find_next(FindRecord* record) {
    // Copying the entry's name may throw for lack of memory; the caller's loop then ends as it
    // would at the end of the folder.
    try {
        return advance(record);
    } catch (...) {
        return false;
    }
}

std::string find_get_path(const FindRecord* record) {
    return record ? record->folder + record->data.name : std::string();
}

void find_close(FindRecord* record) {
    delete record;
}

bool find_entry_is_directory(const FindRecord* record) {
    return record && S_ISDIR(record->data.status.st_mode);
}

void FindRecordKeeper::Reset(FindRecord* record) {
    // Without this test, resetting to the record already held would delete it and keep a dangling
    // pointer.
    if (record != m_record) {
        find_close(m_record);
        m_record = record;
    }
}

void FindRecordKeeper::Release() {
    find_close(m_record);
    m_record = nullptr;
}

uint64_t get_directory_size(const std::string& folder) {
    // Not TARVO_BOUNDARY: the failure value is the partial sum.
    uint64_t sum = 0;
    try {
        if (folder.empty()) {
            TARVO_THROW(ERR_BAD_POINTER, "empty path");
        }
        FindRecordKeeper search;
        try {
            search.Reset(find_first(append_path_delimiter(folder).c_str(), "*"));
        } catch (...) {
            TARVO_THROW(ERR_NOT_FOUND, "No file can be found");
        }
        do {
            const std::string path = find_get_path(search.Get());
            if (find_entry_is_directory(search.Get())) {
                // The nested call catches and records its own failures and still returns its
                // partial sum, so a bad subfolder does not stop its siblings. A folder with a
                // 100-byte file and an empty subfolder gives 100.
                sum += get_directory_size(path);
            } else {
                sum += get_file_size(path);
            }
        } while (find_next(search.Get()));
    } catch (...) {
        recordCurrentException(__LINE__, __FILE__);
    }
    return sum;
}

void remove_directory_tree(const char* path) {
    if (!path || !*path) {
        return;
    }
    try {
        // "link/" would name the link's target: test the name itself.
        std::string own = path;
        // "/data/x//" becomes "/data/x"; the size test keeps a lone "/" from turning into an empty
        // path.
        while (own.size() > 1 && own.back() == '/') {
            own.pop_back();
        }
        // From here path points into own, which must stay unchanged and alive for the rest of the
        // block.
        path = own.c_str();
        struct stat status;
        if (::lstat(path, &status) == 0 && !S_ISDIR(status.st_mode)) {
            // A file, or a symbolic link whose target is none of our business.
            file_delete(path);
            return;
        }
        FindRecordKeeper search;
        try {
            search.Reset(find_first(path, "*"));
        } catch (...) {
            // Empty, missing or unreadable: decided below.
        }
        // A null record means find_first threw. A folder that exists is then empty or unreadable
        // and goes on to rmdir; a file is deleted, and anything else ends the call.
        if (search.Get()) {
            do {
                const std::string entry = find_get_path(search.Get());
                if (find_entry_is_directory(search.Get())) {
                    remove_directory_tree(entry.c_str());
                } else {
                    file_delete(entry);
                }
            } while (find_next(search.Get()));
            // Closes the folder's stream before the folder itself is removed.
            search.Release();
        } else if (!directory_exists(path)) {
            if (file_exists(path)) {
                file_delete(path);
            }
            return;
        }
        ::rmdir(path);
    } catch (...) {
        // Removal is best effort; what stays, stays.
    }
}

void create_directory_tree(const char* path) {
    if (!path) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    const std::string text = path;
    const std::string failure = "Can't create directory, DirName = " + text;
    // A leading "/" is kept, so a relative path is built from the current folder. For "/a//b" the
    // walk makes "/a/" and then "/a/b/"; the empty piece between the slashes is skipped. An empty
    // text makes nothing and goes straight to the final test.
    std::string built = !text.empty() && text[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            built += text.substr(start, end - start) + "/";
            // An existing folder, a read-only parent and the like are left to
            // the final test; only a broken path stops the walk.
            if (::mkdir(built.c_str(), 0777) != 0 &&
                (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)) {
                TARVO_THROW(ERR_UNEXPECTED, failure.c_str());
            }
        }
        start = end + 1;
    }
    if (!directory_exists(path)) {
        TARVO_THROW(ERR_UNEXPECTED, failure.c_str());
    }
}

void add_to_path_variable(const std::string& folder) {
    std::string list;
    // The result is not checked: when PATH is unset or empty, list stays empty and the folder is
    // added to an empty list.
    get_environment_variable("PATH", &list);
    if (is_path_entry(list, folder)) {
        return;
    }
    set_environment_variable("PATH", with_path_entry(list, folder));
}

}  // namespace TarvoBased
