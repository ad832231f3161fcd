#include "PartialFolder.h"

#include <fcntl.h>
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
using TarvoBased::Still;

// Names tried after the wanted one.
constexpr int kMaxTries = 100;

// Makes the folder path and opens it; the descriptor, or -1 with errno set
// (EEXIST when something is at path).
int makeAndOpenFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(path.c_str());  // only ever an empty folder
        errno = error;
    }
    return fd;
}

}  // namespace

PartialFolder::PartialFolder(const std::string& wanted) {
    std::error_code error;
    fs::create_directories(fs::path(wanted).parent_path(), error);
    std::string made = wanted;
    int fd = -1;
    for (int n = 1; (fd = makeAndOpenFolder(made)) < 0; ++n) {
        if (errno != EEXIST || n == kMaxTries) {
            systemError("create", made, errno);
        }
        made = wanted + "-" + std::to_string(n);
    }
    root_.path = made;
    if (!TarvoBased::identify(fd, &root_.identity)) {
        const int why = errno;
        ::close(fd);
        ::rmdir(made.c_str());  // only ever an empty folder
        systemError("create", made, why);
    }
    holdUnmarked(&root_, fd);
    if (!TarvoBased::noteMade(root_.path, kPartialFolderKind, fd)) {
        writeLog("engine", 1,
                 "Cannot note the unfinished copy " + quotedPath(root_.path) +
                     ": should the program be killed, it stays behind");
    }
    ::close(fd);
}

PartialFolder::~PartialFolder() {
    releaseAll();
}

void PartialFolder::holdUnmarked(Made* made, int fd) {
    if (!made->identity.marked()) {
        made->held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
}

void PartialFolder::releaseAll() {
    const auto release = [](Made& made) {
        if (made.held >= 0) {
            ::close(made.held);
            made.held = -1;
        }
    };
    release(root_);
    for (auto& [relative, folder] : folders_) {
        release(folder);
    }
    for (Made& file : files_) {
        release(file);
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
        Made folder;
        folder.path = root_.path + "/" + key;
        const int fd = makeAndOpenFolder(folder.path);
        if (fd < 0 && errno == EEXIST) {
            tampered(quotedPath(folder.path) +
                     " of the copy was put there by another program while the copy was made");
        }
        if (fd < 0 || !TarvoBased::identify(fd, &folder.identity)) {
            systemError("create", folder.path, errno);
        }
        holdUnmarked(&folder, fd);
        // The copy's own, for the sweep of a killed copy's partial folder.
        (void)TarvoBased::noteMade(folder.path, kPartialFolderKind, fd);
        ::close(fd);
        folders_[key] = folder;
        folderOrder_.push_back(key);
    }
}

void PartialFolder::madeFile(const std::string& path, const TarvoBased::FileIdentity& identity,
                             int fd) {
    (void)TarvoBased::noteMade(path, kPartialFolderKind, fd);
    files_.push_back(Made{path, identity});
}

const PartialFolder::Made* PartialFolder::folderOf(const std::string& path) const {
    const std::string parent = fs::path(path).parent_path().string();
    if (parent == root_.path) {
        return &root_;
    }
    if (parent.compare(0, root_.path.size() + 1, root_.path + "/") != 0) {
        return nullptr;
    }
    const auto found = folders_.find(parent.substr(root_.path.size() + 1));
    return found != folders_.end() ? &found->second : nullptr;
}

bool PartialFolder::holdsOwnFolder(const std::string& relative) const {
    const std::string key = fs::path(relative).lexically_normal().string();
    const auto found = folders_.find(key);
    const Made* folder = key.empty() || key == "." ? &root_
                         : found != folders_.end() ? &found->second
                                                   : nullptr;
    TarvoBased::FileIdentity now;
    return folder != nullptr && TarvoBased::identify(folder->path, &now) &&
           now.same(folder->identity);
}

TarvoBased::StillOutcome PartialFolder::commit(const std::string& destination) {
    const TarvoBased::StillOutcome outcome =
        TarvoBased::renameIfStill(root_.path, root_.identity, destination);
    if (outcome.done()) {
        TarvoBased::forgetMadeBelow(root_.path);
        ended_ = true;
        releaseAll();
    }
    return outcome;
}

std::string PartialFolder::discard() {
    if (ended_) {
        return "";
    }
    ended_ = true;
    bool unproven = false;
    const auto remove = [&](const Made& made) {
        // A file without a mark goes through the folder it was made in,
        // held open since it was made.
        const Made* folder =
            made.held < 0 && !made.identity.marked() ? folderOf(made.path) : nullptr;
        const TarvoBased::StillOutcome outcome =
            folder != nullptr && folder->held >= 0
                ? TarvoBased::removeIfStillIn(folder->held, fs::path(made.path).filename().string(),
                                              made.identity)
                : TarvoBased::removeIfStill(made.path, made.identity, made.held);
        if (outcome.what == Still::Unproven) {
            unproven = true;
            writeLog("engine", 1,
                     "Left " + quotedPath(made.path) +
                         " of an unfinished copy: its file system cannot show it is still the "
                         "one the copy made");
        }
        return outcome;
    };
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        remove(*file);
    }
    for (auto folder = folderOrder_.rbegin(); folder != folderOrder_.rend(); ++folder) {
        remove(folders_[*folder]);
    }
    const TarvoBased::StillOutcome last = remove(root_);
    TarvoBased::forgetMadeBelow(root_.path);
    releaseAll();
    if (last.what != Still::Failed && last.what != Still::Unproven) {
        return "";  // removed, or no longer the copy's
    }
    if (unproven) {
        return "the unfinished copy stays in " + quotedPath(root_.path) +
               ": its file system cannot show that what it holds is still the copy's own";
    }
    if (last.error != ENOTEMPTY && last.error != EEXIST) {
        writeLog("engine", 1,
                 "Cannot remove the unfinished copy " + quotedPath(root_.path) + ": " +
                     std::strerror(last.error));
        return "";
    }
    writeLog("engine", 2,
             "Left the unfinished copy " + quotedPath(root_.path) +
                 " with what another program put in it");
    return "what another program put in the unfinished copy stays in " +
           quotedPath(root_.path);
}

}  // namespace enginecommon
