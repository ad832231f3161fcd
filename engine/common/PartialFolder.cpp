#include "PartialFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "AbandonedEntries.h"
#include "CopyFailure.h"
#include "LibraryLog.h"

namespace enginecommon {
namespace {

namespace fs = std::filesystem;

// Names tried after the wanted one.
constexpr int kMaxTries = 100;

// Removes path (a file, or an empty folder) while it is still identity;
// false when it is something else now, or cannot be removed.
bool removeIfStill(const std::string& path, const TarvoBased::FileIdentity& identity) {
    TarvoBased::FileIdentity now;
    if (!TarvoBased::identify(path, &now) || !now.same(identity)) {
        return false;
    }
    return (S_ISDIR(identity.type) ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0;
}

// Renames from onto to while to is still the empty folder identity: 0 or
// the errno of the failure.
int renameOntoIfStill(const std::string& from, const std::string& to,
                      const TarvoBased::FileIdentity& identity) {
    TarvoBased::FileIdentity now;
    if (!TarvoBased::identify(to, &now) || !now.same(identity)) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

PartialFolder::PartialFolder(const std::string& wanted) {
    std::error_code error;
    fs::create_directories(fs::path(wanted).parent_path(), error);
    std::string made = wanted;
    for (int n = 1; ::mkdir(made.c_str(), 0777) != 0; ++n) {
        if (errno != EEXIST || n == kMaxTries) {
            systemError("create", made, errno);
        }
        made = wanted + "-" + std::to_string(n);
    }
    path_ = made;
    TarvoBased::identify(path_, &identity_);
    if (!TarvoBased::noteMade(path_, kPartialFolderKind)) {
        writeLog("engine", 1,
                 "Cannot note the unfinished copy " + quotedPath(path_) +
                     ": should the program be killed, it stays behind");
    }
}

void PartialFolder::makeFolder(const std::string& relative) {
    fs::path below;
    for (const fs::path& name : fs::path(relative).lexically_normal()) {
        if (name.empty() || name == ".") {
            continue;
        }
        below /= name;
        const std::string key = below.string();
        if (folders_.count(key) != 0) {
            continue;
        }
        const std::string full = path_ + "/" + key;
        if (::mkdir(full.c_str(), 0777) != 0) {
            if (errno == EEXIST) {
                tampered(quotedPath(full) +
                         " of the copy was put there by another program while the copy was made");
            }
            systemError("create", full, errno);
        }
        TarvoBased::FileIdentity identity;
        if (!TarvoBased::identify(full, &identity)) {
            systemError("create", full, errno);
        }
        folders_[key] = identity;
        folderOrder_.push_back(key);
    }
}

void PartialFolder::madeFile(const std::string& path, const TarvoBased::FileIdentity& identity) {
    files_.emplace_back(path, identity);
}

bool PartialFolder::holdsOwnFolder(const std::string& relative) const {
    const std::string key = fs::path(relative).lexically_normal().string();
    TarvoBased::FileIdentity now;
    if (key.empty() || key == ".") {
        return TarvoBased::identify(path_, &now) && now.same(identity_);
    }
    const auto found = folders_.find(key);
    return found != folders_.end() && TarvoBased::identify(path_ + "/" + key, &now) &&
           now.same(found->second);
}

int PartialFolder::commit(const std::string& destination) {
    int error = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(),
                            RENAME_NOREPLACE) == 0
                    ? 0
                    : errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // No rename that refuses to replace here: the name is taken as an
        // empty folder of this copy's own first, and the copy renamed onto
        // it while it is still that folder.
        if (::mkdir(destination.c_str(), 0700) != 0) {
            return errno;
        }
        TarvoBased::FileIdentity placeholder;
        if (!TarvoBased::identify(destination, &placeholder)) {
            return errno;
        }
        error = renameOntoIfStill(path_, destination, placeholder);
        if (error != 0) {
            removeIfStill(destination, placeholder);
        }
    }
    if (error == 0) {
        TarvoBased::forgetMade(path_);
        ended_ = true;
    }
    return error;
}

std::string PartialFolder::discard() {
    if (ended_) {
        return "";
    }
    ended_ = true;
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        removeIfStill(file->first, file->second);
    }
    for (auto folder = folderOrder_.rbegin(); folder != folderOrder_.rend(); ++folder) {
        removeIfStill(path_ + "/" + *folder, folders_[*folder]);
    }
    const bool removed = removeIfStill(path_, identity_);
    const int why = errno;
    TarvoBased::forgetMade(path_);
    if (removed || !holdsOwnFolder("")) {
        return "";
    }
    std::error_code error;
    if (fs::is_empty(path_, error) || error) {
        writeLog("engine", 1,
                 "Cannot remove the unfinished copy " + quotedPath(path_) + ": " +
                     std::strerror(why));
        return "";
    }
    writeLog("engine", 2,
             "Left the unfinished copy " + quotedPath(path_) +
                 " with what another program put in it");
    return path_;
}

}  // namespace enginecommon
