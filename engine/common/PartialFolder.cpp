#include "PartialFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "AbandonedEntries.h"
#include "NotedMaking.h"
#include "CopyFailure.h"
#include "EngineError.h"
#include "LibraryLog.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

namespace fs = std::filesystem;
using TarvoBased::Still;

// Names tried after the wanted one.
constexpr int kMaxTries = 100;

// The check of whether a file system keeps what a folder holds when the
// folder is renamed (FAT through fusefat does not: the renamed folder's
// names may stay listed for a while, but they open nothing, and a remount
// shows it empty): a folder of the copy's own in its partial folder,
// holding one file of one byte, renamed beside itself, the file then
// opened through the new name. Both are noted as the copy's from their
// making (the new names too, before the rename), and go again through the
// folder's descriptor, held from its making: it proves them the copy's own
// where no mark does.
class RenameCheck {
public:
    // Makes the folder in root (at a name after the first where that one
    // is taken); error() tells why when it cannot be made. *left is told
    // what stays of the check once it is removed.
    RenameCheck(const std::string& root, std::string* left) : left_(left) {
        const TarvoBased::NotedWork made = TarvoBased::makeNoted(
            TarvoBased::Making::Folder, kPartialFolderKind, 0777,
            [&](int n) {
                path_ = root + "/" + kFolder + (n == 0 ? std::string() : "-" + std::to_string(n));
                return path_;
            },
            kMaxTries + 1);
        folder_ = made.fd;
        error_ = made.error;
        made_ = path_;
        folderMade_ = made.identity;
    }
    ~RenameCheck() { remove(); }
    RenameCheck(const RenameCheck&) = delete;
    RenameCheck& operator=(const RenameCheck&) = delete;

    int error() const { return error_; }
    const std::string& path() const { return path_; }

    // Makes the file, renames the folder and opens the file through its
    // new name: whether it is there with its byte. Throws EngineError
    // ERR_SYSTEM_CALL when the file cannot be made or the folder renamed.
    bool keptInRename() {
        const std::string file = path_ + "/" + kFile;
        const std::string renamed = path_ + kRenamed;
        {
            const TarvoBased::NotedWork made = TarvoBased::makeNoted(
                TarvoBased::Making::File, kPartialFolderKind, 0600, [&file](int) { return file; },
                1, folder_);
            if (made.fd < 0) {
                systemError("create", file, made.error);
            }
            const int fd = made.fd;
            const Closing closing{fd};
            fileMade_ = made.identity;
            hasFile_ = true;
            if (::write(fd, &kByte, 1) != 1) {
                systemError("write", file, errno);
            }
            (void)TarvoBased::noteMade(renamed, kPartialFolderKind, folder_);
            (void)TarvoBased::noteMade(renamed + "/" + kFile, kPartialFolderKind, fd);
        }
        const TarvoBased::StillOutcome moved =
            TarvoBased::renameIfStill(path_, folderMade_, renamed);
        if (!moved.done()) {
            systemError("rename", path_, moved.error != 0 ? moved.error : EEXIST);
        }
        path_ = renamed;
        const int fd = ::open((renamed + "/" + kFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const Closing closing{fd};
        char byte = 0;
        return ::read(fd, &byte, 1) == 1 && byte == kByte;
    }

    // Removes what the check made, each while its name still leads to it,
    // and forgets it; tells *left what stays ("" when nothing does).
    void remove() {
        if (folder_ < 0) {
            return;
        }
        const auto gone = [](const TarvoBased::StillOutcome& removed) {
            return removed.done() || removed.what == TarvoBased::Still::Gone;
        };
        if (hasFile_ && gone(TarvoBased::removeIfStillIn(folder_, kFile, fileMade_))) {
            forget("/" + std::string(kFile));
        }
        // Without its identity (error_), nothing proves the folder the
        // check's own: it stays.
        const bool removed =
            error_ == 0 && gone(TarvoBased::removeIfStill(path_, folderMade_, folder_));
        ::close(folder_);
        folder_ = -1;
        if (removed) {
            forget("");
            *left_ = "";
            return;
        }
        writeLog("engine", 1,
                 "Left " + quotedPath(path_) +
                     ", which a check of its file system made in an unfinished copy: the file "
                     "system did not let it go");
        *left_ = path_;
    }

private:
    // Closes a descriptor when it goes.
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    };

    // Forgets the note of below (below the folder) under both its names.
    void forget(const std::string& below) {
        TarvoBased::forgetMade(made_ + below);
        TarvoBased::forgetMade(made_ + kRenamed + below);
    }

    static constexpr const char* kFolder = ".rename-check";
    static constexpr const char* kRenamed = "-renamed";
    static constexpr const char* kFile = "kept";
    static constexpr char kByte = 'k';

    std::string* left_;
    std::string path_;  // the folder's name now
    std::string made_;  // the name it was made at
    int folder_ = -1;
    int error_ = 0;
    TarvoBased::FileIdentity folderMade_;
    TarvoBased::FileIdentity fileMade_;
    bool hasFile_ = false;
};

}  // namespace

PartialFolder::PartialFolder(const std::string& wanted) {
    std::error_code error;
    fs::create_directories(fs::path(wanted).parent_path(), error);
    std::string tried;
    const TarvoBased::NotedWork made = TarvoBased::makeNoted(
        TarvoBased::Making::Folder, kPartialFolderKind, 0777,
        [&](int n) {
            tried = n == 0 ? wanted : wanted + "-" + std::to_string(n);
            return tried;
        },
        kMaxTries);
    if (made.fd < 0) {
        systemError("create", tried, made.error);
    }
    root_.path = made.path;
    root_.identity = made.identity;
    holdUnmarked(&root_, made.fd);
    if (!made.noted) {
        writeLog("engine", 1,
                 "Cannot note the unfinished copy " + quotedPath(root_.path) +
                     ": should the program be killed, it stays behind");
    }
    ::close(made.fd);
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
        // The copy's own, for the sweep of a killed copy's partial folder.
        const TarvoBased::NotedWork made =
            TarvoBased::makeNoted(TarvoBased::Making::Folder, kPartialFolderKind, 0777,
                                  [&folder](int) { return folder.path; });
        if (made.fd < 0 && made.error == EEXIST) {
            tampered(quotedPath(folder.path) +
                     " of the copy was put there by another program while the copy was made");
        }
        if (made.fd < 0) {
            systemError("create", folder.path, made.error);
        }
        folder.identity = made.identity;
        holdUnmarked(&folder, made.fd);
        ::close(made.fd);
        folders_[key] = folder;
        folderOrder_.push_back(key);
    }
}

int PartialFolder::makeFile(const std::string& path, TarvoBased::FileIdentity* identity) {
    const TarvoBased::NotedWork made = TarvoBased::makeNoted(
        TarvoBased::Making::File, kPartialFolderKind, 0644, [&path](int) { return path; });
    if (made.fd < 0) {
        errno = made.error;
        return -1;
    }
    *identity = made.identity;
    files_.push_back(Made{path, made.identity});
    return made.fd;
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

void PartialFolder::checkFolderRename(const std::string& destination) {
    RenameCheck check(root_.path, &checkLeft_);
    if (check.error() != 0) {
        systemError("create", check.path(), check.error());
    }
    const bool kept = check.keptInRename();
    check.remove();
    if (!kept) {
        throw EngineError(ERR_SYSTEM_CALL,
                          "The copy " + quotedPath(destination) +
                              " cannot take its name: the destination's file system does not "
                              "keep what a folder holds when the folder is renamed (FAT through "
                              "fusefat does not); choose a folder on another file system");
    }
    if (!checkLeft_.empty()) {
        systemError("remove", checkLeft_, ENOTEMPTY);
    }
}

TarvoBased::StillOutcome PartialFolder::commit(const std::string& destination) {
    std::optional<EngineError> refused;
    const TarvoBased::StillOutcome outcome =
        TarvoBased::renameFolderIfStill(root_.path, root_.identity, destination, [&] {
            try {
                checkFolderRename(destination);
                return true;
            } catch (const EngineError& e) {
                refused = e;
                return false;
            }
        });
    if (refused) {
        throw *refused;
    }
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
    if (!checkLeft_.empty()) {
        return "the unfinished copy stays in " + quotedPath(root_.path) +
               ": its file system did not let go of " + quotedPath(checkLeft_) +
               ", which a check of how it renames folders made there";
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
