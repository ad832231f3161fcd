#include "sysutils_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BaseException.h"

namespace TarvoBased {

namespace {

// The current folder, or false when the system cannot give it (for example
// after it was removed).
bool current_folder(std::string* out) {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            *out = buffer.data();
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Lexical full path: relative paths are taken against the current folder,
// empty pieces and "." vanish, ".." drops the piece before it (never above
// the root). A final "/" of the input stays.
bool make_full_path(const std::string& path, std::string* out) {
    if (path.empty()) {
        return false;
    }
    std::string joined;
    if (path[0] != '/') {
        if (!current_folder(&joined)) {
            return false;
        }
        joined += '/';
    }
    joined += path;

    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string piece = joined.substr(start, end - start);
        if (piece == "..") {
            if (!pieces.empty()) {
                pieces.pop_back();
            }
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        start = end + 1;
    }

    std::string full;
    for (const std::string& piece : pieces) {
        full += '/';
        full += piece;
    }
    if (full.empty() || path.back() == '/') {
        full += '/';
    }
    *out = full;
    return true;
}

// make_full_path with the caller's failure text.
std::string full_path_or_throw(const std::string& path, const char* failure) {
    try {
        std::string full;
        if (!make_full_path(path, &full)) {
            TARVO_THROW(ERR_UNEXPECTED, failure);
        }
        return full;
    } catch (const std::bad_alloc&) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
}

// Position of the dot that starts the extension, or npos.
size_t extension_dot(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return dot;
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot) {
        return std::string::npos;
    }
    return dot;
}

}  // namespace

bool file_exists(const char* path) {
    if (!path || !*path) {
        return false;
    }
    struct stat info;
    return ::lstat(path, &info) == 0;
}

bool directory_exists(const char* path) {
    if (!path || !*path) {
        return false;
    }
    try {
        std::string probe = path;
        if (probe.back() != '/') {
            probe += '/';
        }
        probe += '.';
        struct stat info;
        if (::stat(probe.c_str(), &info) != 0 &&
            (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)) {
            return false;
        }
        return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    } catch (...) {
        return false;
    }
}

uint64_t get_file_size(const std::string& path) {
    return TARVO_BOUNDARY(uint64_t(0), [&]() -> uint64_t {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) {
            char text[256];
            std::snprintf(text, sizeof text, "get file=%s size failed", path.c_str());
            TARVO_THROW(ERR_UNEXPECTED, text);
        }
        return static_cast<uint64_t>(info.st_size);
    });
}

std::string expand_file_name(const std::string& path) {
    return full_path_or_throw(path, "Can't expand path");
}

std::string get_file_dir(const std::string& path) {
    const std::string full = full_path_or_throw(path, "Can't detect file name length");
    return full.substr(0, full.rfind('/') + 1);
}

std::string get_file_name(const std::string& path) {
    return TARVO_BOUNDARY(std::string(), [&]() -> std::string {
        std::string full;
        try {
            if (!make_full_path(path, &full)) {
                TARVO_THROW(ERR_UNEXPECTED,
                            ("Can't detect file name length, file name = " + path).c_str());
            }
        } catch (const std::bad_alloc&) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        return full.substr(full.rfind('/') + 1);
    });
}

std::string get_file_ext(const std::string& path) {
    const size_t dot = extension_dot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string change_file_ext(const std::string& path, const std::string& ext) {
    const size_t dot = extension_dot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

size_t name_max(const std::string& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : 255;
}

std::string cut_utf8(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    size_t length = bytes;
    // A byte 10xxxxxx continues a character: cut before its first byte.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return text.substr(0, length);
}

std::string fit_file_name(const std::string& name, size_t bytes) {
    if (name.size() <= bytes) {
        return name;
    }
    const std::string ext = get_file_ext(name);
    if (ext.size() >= bytes || ext.size() == name.size()) {
        return cut_utf8(name, bytes);
    }
    const std::string stem = cut_utf8(name.substr(0, name.size() - ext.size()), bytes - ext.size());
    // An empty stem would leave the extension alone: a hidden name.
    return stem.empty() ? cut_utf8(name, bytes) : stem + ext;
}

std::string append_path_delimiter(const std::string& path) {
    if (!path.empty() && path.back() == '/') {
        return path;
    }
    return path + '/';
}

std::string& append_path(std::string& path, const std::string& name, bool trailing) {
    path = append_path_delimiter(path) + name;
    if (trailing) {
        path = append_path_delimiter(path);
    }
    return path;
}

std::string format_exception_text(const ITarvoException* error, const char* format) {
    if (!error || !format) {
        return std::string();
    }
    int line = 0;
    // Copied at once: the texts may belong to an object that changes later.
    const std::string file = error->GetSource(&line);
    const std::string message = error->GetMessage();
    // The source file text is the compiler's spelling of a file, never a
    // folder, so its name part is everything after the last separator.
    const std::string name = file.substr(file.rfind('/') + 1);

    const int length = std::snprintf(nullptr, 0, format, name.c_str(), line, message.c_str());
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, name.c_str(), line, message.c_str());
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string temporary_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string user_data_folder() {
    std::string folder;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        folder = data;
    } else {
        std::string home;
        if (const char* variable = std::getenv("HOME")) {
            home = variable;
        } else {
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && found->pw_dir != nullptr) {
                home = found->pw_dir;
            }
        }
        while (home.size() > 1 && home.back() == '/') {
            home.pop_back();
        }
        if (home.empty() || home[0] != '/') {
            return std::string();
        }
        folder = (home == "/" ? std::string() : home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string program_state_folder() {
    const std::string data = user_data_folder();
    return data.empty() ? std::string() : data + "/Tarvo/VideoConverter";
}

}  // namespace TarvoBased
