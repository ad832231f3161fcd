// The "PATH" list texts shared by the environment and folder functions.
// Internal to the library.
#pragma once

#include <string>

namespace TarvoBased {

// True when folder is one of the ":"-separated entries of list, byte for
// byte (no case folding, no folding of a final "/").
inline bool is_path_entry(const std::string& list, const std::string& folder) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (list.compare(start, end - start, folder) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// list with folder added as its last entry. An empty entry would mean the
// current folder, so an empty list gives the folder alone.
inline std::string with_path_entry(const std::string& list, const std::string& folder) {
    return list.empty() ? folder : list + ":" + folder;
}

}  // namespace TarvoBased
