#include "VerifiedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "AbandonedEntries.h"
#include "CopyFailure.h"
#include "EngineError.h"
#include "FileCopier.h"
#include "HiddenNames.h"
#include "LibraryLog.h"
#include "NotedKinds.h"
#include "PartialFolder.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

namespace fs = std::filesystem;
using TarvoBased::removeAbandoned;

const std::string kPartialTail = ".partial-";

// Judges the finished copy in partial against what was read back of each
// file (written[i] for files[i]) before it takes its name: another program
// may have removed, changed, replaced, linked or added something in the
// partial folder while the files were copied. The copy must hold exactly
// the folders and files copied, no more: the folders the copy made and the
// files it wrote, each as its read-back found it (FileCopier::judge).
// Named as destination, the copy the user knows. Throws EngineError
// ERR_BAD_FORMAT naming what differs, and as FileCopier::judge.
void judgeAgainstSources(const PartialFolder& partial, const std::string& destination,
                         const std::vector<FileToCopy>& files,
                         const std::vector<WrittenFile>& written, FileCopier& copier) {
    const fs::path root(partial.path());
    std::map<std::string, const WrittenFile*> wantedFiles;
    std::set<std::string> wantedFolders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path relative = fs::path(files[i].relative).lexically_normal();
        if (files[i].folder) {
            wantedFolders.insert(relative.string());
        } else {
            wantedFiles[relative.string()] = &written[i];
        }
        for (fs::path up = relative.parent_path(); !up.empty(); up = up.parent_path()) {
            wantedFolders.insert(up.string());
        }
    }
    const auto shown = [&](const std::string& relative) {
        return (fs::path(destination) / relative).string();
    };
    const auto named = [&](const std::string& relative) { return quotedPath(shown(relative)); };
    std::set<std::string> foldersThere;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = it->path().lexically_relative(root).string();
        const fs::file_status status = it->symlink_status(error);
        const bool folder = fs::is_directory(status);
        const bool file = fs::is_regular_file(status);
        if ((folder && wantedFolders.count(relative) != 0) ||
            (file && wantedFiles.count(relative) != 0)) {
            if (folder) {
                foldersThere.insert(relative);
            }
            continue;
        }
        if (wantedFolders.count(relative) != 0 || wantedFiles.count(relative) != 0) {
            const std::string was = wantedFiles.count(relative) != 0 ? "plain file" : "folder";
            tampered(named(relative) +
                     " of the copy was replaced by another program while the "
                     "copy was made: it is no " +
                     was + " now");
        }
        tampered("The copy " + quotedPath(destination) + " holds " + named(relative) +
                 ", which its source does not: another program put it there while the copy "
                 "was made");
    }
    if (error) {
        systemError("read", destination, error.value());
    }
    for (const std::string& folder : wantedFolders) {
        if (foldersThere.count(folder) == 0) {
            tampered(named(folder) +
                     " of the copy was removed by another program while the "
                     "copy was made");
        }
        if (!partial.holdsOwnFolder(folder)) {
            tampered(named(folder) +
                     " of the copy was replaced by another program while the copy was made: "
                     "it is another folder now, not the one made");
        }
    }
    for (const auto& [relative, file] : wantedFiles) {
        copier.judge((root / relative).string(), shown(relative), *file);
    }
}

// Checks that the copy, named destination now, still holds every file it
// wrote, each the very file written with its bytes, opened at its new path:
// a file system may lose what a folder holds when the folder is renamed,
// while the names may still be listed for a while. Where the folder takes a
// free name, as on FAT through FUSE, the commit checks that before
// (PartialFolder::commit: fusefat fails there); this catches a file system
// that loses it on any other route. Throws EngineError ERR_SYSTEM_CALL
// naming the first file lost.
void checkNamed(const std::string& destination, const std::vector<FileToCopy>& files,
                const std::vector<WrittenFile>& written) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].folder) {
            continue;
        }
        const std::string path = (fs::path(destination) / files[i].relative).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        TarvoBased::FileIdentity there;
        struct stat info {};
        const bool kept = fd >= 0 && TarvoBased::identify(fd, &there) && ::fstat(fd, &info) == 0 &&
                          there.same(written[i].identity) && info.st_size == written[i].bytes;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!kept) {
            throw EngineError(ERR_SYSTEM_CALL,
                              "The copy " + quotedPath(destination) + " lost " + quotedPath(path) +
                                  " when its folder took its name: the destination's file system "
                                  "does not keep what a folder holds when the folder is renamed "
                                  "(FAT through fusefat does not); what it left stays in " +
                                  quotedPath(destination));
        }
    }
}

// A partial folder's name holds the process id, so two copies of one
// process into one destination would share it: each copy claims its folder
// here for as long as it runs, and a second copy into the same destination
// is refused at once instead of taking the first one's folder away.
class PartialClaim {
public:
    PartialClaim(const fs::path& partial, const std::string& destination) {
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(fs::absolute(partial.parent_path()), error);
        key_ = ((error ? partial.parent_path() : folder) / partial.filename()).string();
        std::lock_guard<std::mutex> lock(mutex());
        if (!claimed().insert(key_).second) {
            throw EngineError(ERR_DUPLICATED, "Another copy into " + quotedPath(destination) +
                                                  " is under way; this one is not made");
        }
    }
    ~PartialClaim() {
        std::lock_guard<std::mutex> lock(mutex());
        claimed().erase(key_);
    }
    PartialClaim(const PartialClaim&) = delete;
    PartialClaim& operator=(const PartialClaim&) = delete;

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<std::string>& claimed() {
        static std::set<std::string> folders;
        return folders;
    }

    std::string key_;
};

// path as the system resolves it (links, "." and "..", repeated and
// trailing slashes); the part that does not exist yet taken as spelled.
bool resolved(const fs::path& path, fs::path* out) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) {
        return false;
    }
    full = full.lexically_normal();
    *out = full.has_filename() ? full : full.parent_path();
    return true;
}

// Whether path is folder or lies below it, both resolved. below, when
// given, is told the names of path below folder (empty for folder itself).
bool isInside(const fs::path& path, const fs::path& folder, fs::path* below = nullptr) {
    fs::path root;
    fs::path target;
    if (!resolved(folder, &root) || !resolved(path, &target)) {
        return false;
    }
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end() && t != target.end(); ++r, ++t) {
        if (*r != *t) {
            return false;
        }
    }
    if (r != root.end()) {
        return false;
    }
    if (below != nullptr) {
        *below = fs::path();
        for (; t != target.end(); ++t) {
            *below /= *t;
        }
    }
    return true;
}

// text with every from replaced by to.
std::string renamedIn(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Why a copy failed when another program removed one of its folders while
// it ran (a file could then not be made, read back or renamed): the destination's
// folder, or the hidden folder the copy was being written into (partial,
// empty when it was never made), which the user knows as the copy itself.
// "" when both are there.
std::string vanishedFolder(const std::string& parent, const std::string& partial,
                           const std::string& destination) {
    std::error_code error;
    if (!fs::is_directory(parent, error)) {
        return "The folder " + quotedPath(parent) + " was removed while the copy " +
               quotedPath(destination) + " was made in it; nothing of the copy is kept";
    }
    if (!partial.empty() && !fs::is_directory(partial, error)) {
        return "The copy " + quotedPath(destination) +
               " was removed by another program while it was made; nothing of it is kept";
    }
    return "";
}

}  // namespace

void refuseDestinationInside(const std::vector<std::string>& folders,
                             const std::string& destination) {
    for (const std::string& name : folders) {
        const fs::path folder(name);
        const fs::path holder = folder.parent_path();
        // Below the holder: nothing, or the name of a copy beside the
        // disc's folders; deeper, a folder of the disc (one copied, or
        // any other the disc holds, such as a DVD's AUDIO_TS on a Blu-ray
        // disc or its jacket pictures).
        fs::path below;
        const bool inHolder = isInside(destination, holder, &below);
        fs::path inside;
        if (isInside(destination, folder)) {
            inside = folder;
        } else if (inHolder && std::distance(below.begin(), below.end()) > 1) {
            inside = holder / *below.begin();
        }
        if (!inside.empty() || (inHolder && below.empty())) {
            const std::string where =
                !inside.empty() ? "lies inside the disc's folder " : "is the disc's folder ";
            throw EngineError(ERR_BAD_PARAM,
                              "The destination " + quotedPath(destination) + " " + where +
                                  quotedPath((inside.empty() ? holder : inside).string()) +
                                  ": choose a folder outside the disc");
        }
    }
}

bool isPartialFolderName(const std::string& name) {
    return TarvoBased::noted::isPartialCopyName(name);
}

int removeStalePartialFolders(const std::string& folder) {
    return removeAbandoned(
        folder, kPartialFolderKind,
        [](const std::string& path) {
            writeLog("engine", 2,
                     "Removed the unfinished copy " + quotedPath(path) +
                         " of a disc copy that ended without cleaning up");
        },
        nullptr,
        [](const TarvoBased::LeftWork& left) {
            if (left.why != TarvoBased::LeftWork::Why::Unproven) {
                writeLog("engine", 1,
                         "Left " + quotedPath(left.path) + ": " + TarvoBased::whyLeft(left));
                return;
            }
            writeLog("engine", 1,
                     "Left " + quotedPath(left.path) +
                         " of a disc copy that ended without cleaning up: nothing shows it is "
                         "still what the copy made (its file system keeps no mark, it holds "
                         "what the copy did not make, or the copy was killed as it made it)");
        });
}

std::vector<std::string> copyVerified(
    const std::vector<FileToCopy>& files, const std::string& destination,
    const CopyControl& control,
    const std::function<void(const std::string& partialFolder)>& judge) {
    std::error_code error;
    if (fs::exists(destination, error)) {
        throw EngineError(ERR_DUPLICATED,
                          "The destination " + quotedPath(destination) + " exists already");
    }
    const std::string overlong = overlongNameReason(destination);
    if (!overlong.empty()) {
        throw EngineError(ERR_BAD_PARAM, overlong + ": choose a shorter name for the copy");
    }
    int64_t total = 0;
    for (const FileToCopy& file : files) {
        if (file.folder) {
            continue;
        }
        struct stat info {};
        if (::stat(file.source.c_str(), &info) != 0) {
            systemError("read", file.source, errno);
        }
        total += info.st_size;
    }
    const fs::path target(destination);
    const std::string parent =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    removeStalePartialFolders(parent);
    const std::string wanted =
        (fs::path(parent) /
         hiddenName(parent, target.filename().string(), kPartialTail + std::to_string(::getpid())))
            .string();
    const PartialClaim claim(wanted, destination);
    std::optional<PartialFolder> partial;
    // What the copy wrote, once it has its name.
    std::vector<WrittenFile> committed;
    try {
        partial.emplace(wanted);
        FileCopier copier(control, total);
        std::vector<WrittenFile> written(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const FileToCopy& file = files[i];
            const fs::path relative(file.relative);
            partial->makeFolder((file.folder ? relative : relative.parent_path()).string());
            if (!file.folder) {
                const std::string to = (fs::path(partial->path()) / relative).string();
                written[i] = copier.copy(file.source, to, [&](TarvoBased::FileIdentity* made) {
                    return partial->makeFile(to, made);
                });
            }
        }
        judgeAgainstSources(*partial, destination, files, written, copier);
        if (judge) {
            judge(partial->path());
        }
        const TarvoBased::StillOutcome named = partial->commit(destination);
        if (named.what == TarvoBased::Still::Taken) {
            throw EngineError(ERR_DUPLICATED,
                              "The destination " + quotedPath(destination) +
                                  " appeared while the copy was made (another copy or "
                                  "program wrote it); it is left as it is, and this copy "
                                  "is removed");
        }
        if (named.what == TarvoBased::Still::Failed) {
            systemError("rename", partial->path(), named.error);
        }
        if (!named.done()) {
            tampered("The copy " + quotedPath(destination) +
                     " was moved away or replaced by another program while it was made");
        }
        committed = written;
    } catch (const EngineError& e) {
        // Only a partial folder that was made can have been removed; one
        // that could not be made failed for the reason the error gives.
        const std::string made = partial ? partial->path() : std::string();
        const std::string vanished = vanishedFolder(parent, made, destination);
        const std::string left = partial ? partial->discard() : std::string();
        if (!vanished.empty()) {
            throw EngineError(ERR_SYSTEM_CALL, vanished);
        }
        // The copy is named as the user knows it, not by its hidden folder.
        std::string reason = renamedIn(e.what(), made.empty() ? wanted : made, destination);
        if (!left.empty()) {
            reason += "; " + left;
        }
        throw EngineError(e.code(), reason);
    } catch (...) {
        if (partial) {
            partial->discard();
        }
        throw;
    }
    checkNamed(destination, files, committed);
    std::vector<std::string> written;
    for (const FileToCopy& file : files) {
        if (!file.folder) {
            written.push_back((target / file.relative).string());
        }
    }
    return written;
}

}  // namespace enginecommon
