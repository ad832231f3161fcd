#include "HiddenNames.h"

#include <unistd.h>

namespace enginecommon {

namespace {

constexpr std::size_t kUsualNameLimit = 255;

}  // namespace

std::size_t nameLimit(const std::string& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kUsualNameLimit;
}

std::string fitName(const std::string& name, std::size_t room) {
    if (name.size() <= room) {
        return name;
    }
    std::size_t length = room;
    // A byte 10xxxxxx continues a character: cut before its first byte.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return name.substr(0, length);
}

std::string hiddenName(const std::string& folder, const std::string& name,
                       const std::string& tail) {
    const std::size_t limit = nameLimit(folder);
    const std::size_t fixed = 1 + tail.size();
    return "." + fitName(name, limit > fixed ? limit - fixed : 1) + tail;
}

}  // namespace enginecommon
