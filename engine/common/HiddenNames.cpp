/*
 * Measures names against the limit of the folder they go into, counted in bytes rather than
 * characters. overlongNameReason only reports a name that is too long, while hiddenName shortens
 * one to make room for its dot and tail.
 */
#include "HiddenNames.h"

#include "sysutils_path.h"

namespace enginecommon {

std::size_t nameLimit(const std::string& folder) {
    return TarvoBased::name_max(folder);
}

std::string fitName(const std::string& name, std::size_t room) {
    return TarvoBased::cut_utf8(name, room);
}

std::string overlongNameReason(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path without a slash lies in the current folder, and "/a" lies in "/", where substr would
    // give an empty folder.
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::size_t limit = nameLimit(folder);
    if (name.size() <= limit) {
        return "";
    }
    return "The name \"" + name + "\" is " + std::to_string(name.size()) +
           " bytes long; the file system of \"" + folder + "\" takes names of at most " +
           std::to_string(limit) + " bytes";
}

std::string hiddenName(const std::string& folder, const std::string& name,
                       const std::string& tail) {
    const std::size_t limit = nameLimit(folder);
    const std::size_t fixed = 1 + tail.size();
    // With a limit of 255 and a tail of 10 bytes, name keeps at most 244. The comparison comes
    // first because the unsigned subtraction would wrap round.
    return "." + fitName(name, limit > fixed ? limit - fixed : 1) + tail;
}

}  // namespace enginecommon
