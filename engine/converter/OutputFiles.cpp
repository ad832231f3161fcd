#include "OutputFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AbandonedEntries.h"
#include "ConvertFailure.h"
#include "EngineLog.h"
#include "HiddenNames.h"
#include "sysutils_file.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kovrane {

namespace {

const std::string kTemporarySuffix = ".part";
constexpr std::size_t kRandomLetters = 6;  // mkostemps' "XXXXXX"
// What the temporary files are noted as (TarvoBased::noteMade).
const std::string kOutputKind = "output";

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether path leads to file.
bool leadsTo(const std::string& path, const TarvoBased::FileIdentity& file) {
    TarvoBased::FileIdentity there;
    return TarvoBased::identify(path, &there) && there.same(file);
}

const ReplaceableFile* replaceableAt(const ReplaceableFiles& files, const std::string& path) {
    for (const ReplaceableFile& file : files) {
        if (file.path == path) {
            return &file;
        }
    }
    return nullptr;
}

// Puts from in place of old at to, only while to still leads to old: the
// names are exchanged, and what came out is removed only when it is old
// (another file that took the name meanwhile gets it back). 0 when done;
// EEXIST when another file is at to and ENOENT when nothing is (nothing
// changed either way); else the errno of the failure.
int replaceOnly(const std::string& from, const std::string& to, const ReplaceableFile& old) {
    TarvoBased::FileIdentity there;
    if (!TarvoBased::identify(to, &there)) {
        return errno;
    }
    if (!there.same(old.file)) {
        return EEXIST;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        if (leadsTo(from, old.file)) {
            ::unlink(from.c_str());
            return 0;
        }
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
            const int e = errno;
            throw StageError(FailureKind::OutputError,
                             "A file took the name \"" + to +
                                 "\" while the finished output was given it, and cannot get it "
                                 "back: it is now \"" + from + "\", the output \"" + to + "\" (" +
                                 std::strerror(e) + ")");
        }
        return EEXIST;
    }
    const int e = errno;
    if (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP) {
        // A file system that cannot exchange names: replaced right after
        // the look.
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    return e;
}

}  // namespace

bool nameAvailable(const std::string& path, const ReplaceableFiles& replaceable) {
    TarvoBased::FileIdentity there;
    if (!TarvoBased::identify(path, &there)) {
        return errno == ENOENT;
    }
    const ReplaceableFile* old = replaceableAt(replaceable, path);
    return old != nullptr && there.same(old->file);
}

ReplaceableFiles filesInPlace(const std::string& finalPath) {
    ReplaceableFiles files;
    ReplaceableFile file;
    if (TarvoBased::identify(finalPath, &file.file)) {
        file.path = finalPath;
        files.push_back(file);
    }
    for (int n = 1; TarvoBased::identify(partPath(finalPath, n), &file.file); ++n) {
        file.path = partPath(finalPath, n);
        files.push_back(file);
    }
    return files;
}

std::string nextOutputName(const std::string& path) {
    const std::string name = nameOf(path);
    const std::string prefix = path.substr(0, path.size() - name.size());
    const auto dot = name.rfind('.');
    const bool extension = dot != std::string::npos && dot != 0;
    std::string stem = extension ? name.substr(0, dot) : name;
    const std::string ext = extension ? name.substr(dot) : "";
    long count = 0;
    const auto open = stem.rfind('(');
    if (open != std::string::npos && stem.size() - open > 2 && stem.size() - open <= 11 &&
        stem.back() == ')' &&
        stem.find_first_not_of("0123456789", open + 1) == stem.size() - 1) {
        count = std::stol(stem.substr(open + 1, stem.size() - open - 2)) + 1;
        stem.erase(open);
    }
    const std::string counted = "(" + std::to_string(count) + ")";
    const std::size_t limit = enginecommon::nameLimit(folderOf(path));
    const std::size_t fixed = counted.size() + ext.size();
    return prefix + enginecommon::fitName(stem, limit > fixed ? limit - fixed : 1) + counted + ext;
}

TemporaryOutput::TemporaryOutput(const std::string& finalPath, bool sweep) : finalPath_(finalPath) {
    refuseFolderName(finalPath);
    const std::string folder = folderOf(finalPath);
    if (sweep) {
        removeStaleTemporaries(folder);
    }
    // A final name near the file system's limit gets a shortened stem
    // here: the temporary name must fit wherever the final one does.
    const std::string pattern =
        folder + "/" +
        enginecommon::hiddenName(folder, nameOf(finalPath),
                                 "." + std::string(kRandomLetters, 'X') + kTemporarySuffix);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        throw outputError(AVERROR(errno), "creating", finalPath);
    }
    // mkostemps makes the file private; the output gets the permissions any
    // new file of the user gets.
    (void)::fchmod(fd, 0666 & ~TarvoBased::creation_mask());
    if (!TarvoBased::identify(fd, &made_)) {
        const int e = errno;
        ::close(fd);
        ::unlink(buffer.data());
        throw outputError(AVERROR(e), "creating", finalPath);
    }
    path_ = buffer.data();
    // Before a byte is written: should this process end before the file
    // takes its name or is removed, a later sweep removes it. Not noted (no
    // temporary folder to note it in), it is never swept.
    if (!TarvoBased::noteMade(path_, kOutputKind, fd)) {
        logLine(kLogWarning, "Cannot note the unfinished output \"" + path_ +
                                 "\": should the program be killed, it stays behind");
    }
    ::close(fd);
}

TemporaryOutput::~TemporaryOutput() {
    discard();
    if (committed_) {
        TarvoBased::forgetMade(path_);
    }
}

bool TemporaryOutput::isOurs(const std::string& path) const {
    return leadsTo(path, made_);
}

void TemporaryOutput::commit(const ReplaceableFiles& replaceable) {
    const std::string asked = finalPath_;
    for (int tries = 1; !tryCommit(replaceable); ++tries) {
        if (tries == kOutputNameTries) {
            finalPath_ = asked;
            throw StageError(FailureKind::OutputError,
                             "The output \"" + asked + "\" and the next " +
                                 std::to_string(kOutputNameTries - 1) + " names after it are taken");
        }
        finalPath_ = nextOutputName(finalPath_);
    }
    if (finalPath_ != asked) {
        logLine(kLogInfo, "\"" + asked + "\" was taken when the output was finished: it is \"" +
                              finalPath_ + "\"");
    }
}

bool TemporaryOutput::tryCommit(const ReplaceableFiles& replaceable) {
    int error = ENOENT;
    if (const ReplaceableFile* old = replaceableAt(replaceable, finalPath_)) {
        error = replaceOnly(path_, finalPath_, *old);
    }
    if (error == ENOENT) {
        error = TarvoBased::rename_without_replace(path_, finalPath_);
    }
    if (error == EEXIST || error == ENOTEMPTY || error == EISDIR) {
        return false;
    }
    if (error != 0) {
        failToRename(error);
    }
    committed_ = true;
    syncFolder(folderOf(finalPath_));
    return true;
}

void TemporaryOutput::failToRename(int e) {
    StageError error = outputError(AVERROR(e), "renaming the finished output to", finalPath_);
    if (isOurs(path_) && ::unlink(path_.c_str()) != 0) {
        // The folder no longer lets its files change (made read-only,
        // say): the complete output stays where it is, and the user must
        // learn where. It is the user's now, no sweep's.
        TarvoBased::forgetMade(path_);
        leftToUser_ = true;
        throw StageError(error.kind(), std::string(error.what()) +
                                           "; the finished output stays as \"" + path_ + "\"");
    }
    TarvoBased::forgetMade(path_);
    path_.clear();
    throw error;
}

bool TemporaryOutput::takeBack() {
    if (!committed_) {
        return true;
    }
    committed_ = false;
    if (!isOurs(finalPath_)) {
        TarvoBased::forgetMade(path_);
        path_.clear();
        return false;
    }
    if (TarvoBased::rename_without_replace(finalPath_, path_) == 0) {
        return true;
    }
    if (isOurs(finalPath_)) {
        ::unlink(finalPath_.c_str());
    }
    TarvoBased::forgetMade(path_);
    path_.clear();
    return false;
}

void TemporaryOutput::discard() {
    if (!committed_ && !leftToUser_ && !path_.empty()) {
        // Only the file made here: what took its name is not this output's.
        if (isOurs(path_)) {
            ::unlink(path_.c_str());
        }
        TarvoBased::forgetMade(path_);
        path_.clear();
    }
}

bool isTemporaryName(const std::string& name) {
    const std::size_t suffix = kTemporarySuffix.size();
    // "." + at least one character + "." + the random letters + ".part"
    if (name.size() < 3 + kRandomLetters + suffix || name[0] != '.' ||
        name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) {
        return false;
    }
    const std::size_t dot = name.size() - suffix - kRandomLetters - 1;
    if (name[dot] != '.') {
        return false;
    }
    for (std::size_t i = dot + 1; i < dot + 1 + kRandomLetters; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c > 127 || !std::isalnum(c)) {
            return false;
        }
    }
    return true;
}

int removeStaleTemporaries(const std::string& folder) {
    return TarvoBased::removeAbandoned(folder, kOutputKind, [](const std::string& path) {
        logLine(kLogInfo, "Removed the unfinished output \"" + path +
                              "\" of a conversion that ended without cleaning up");
    });
}

void refuseOverlongName(const std::string& finalPath) {
    const std::string reason = enginecommon::overlongNameReason(finalPath);
    if (!reason.empty()) {
        throw StageError(FailureKind::BadJob, reason + ": choose a shorter output name");
    }
}

void refuseFolderName(const std::string& finalPath, bool splitBySize) {
    const std::string path = splitBySize ? partPath(finalPath, 1) : finalPath;
    struct stat info {};
    // A link to a folder is replaced like any link; only a folder itself
    // cannot be.
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw StageError(FailureKind::BadJob, "The output \"" + path +
                                                  "\" is an existing folder: choose another "
                                                  "name for the output");
    }
}

std::string partPath(const std::string& finalPath, int n) {
    const std::string name = nameOf(finalPath);
    const auto dot = name.rfind('.');
    const std::string prefix = finalPath.substr(0, finalPath.size() - name.size());
    const std::string part = "_Part" + std::to_string(n);
    const bool extension = dot != std::string::npos && dot != 0;
    const std::string stem = extension ? name.substr(0, dot) : name;
    const std::string ext = extension ? name.substr(dot) : "";
    const std::size_t limit = enginecommon::nameLimit(folderOf(finalPath));
    const std::size_t fixed = part.size() + ext.size();
    return prefix + enginecommon::fitName(stem, limit > fixed ? limit - fixed : 1) + part + ext;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kovrane
