/*
 * Writes an output under a hidden temporary name beside its final one and gives it the final name
 * only when it is finished. The constructor makes and notes the file, commit() renames it, moving
 * on to counted names while a name is taken, and the destructor discards what was neither
 * committed nor left to the user. The identity recorded at creation is compared before the file is
 * renamed or removed, so a file that another program put under the same name is left alone. The
 * free functions work out part and counted names, record which existing files may be replaced, and
 * sweep up what ended conversions left behind.
 */
#include "OutputFiles.h"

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
#include "NotedKinds.h"
#include "NotedMaking.h"
#include "OwnedPath.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kovrane {

namespace {

const std::string kTemporarySuffix = TarvoBased::noted::kOutputTail;
// What the temporary files are noted as (TarvoBased::makeNoted).
const std::string kOutputKind = TarvoBased::noted::kOutput;

// "clip.mp4" gives ".", "/clip.mp4" gives "/" and "/v/clip.mp4" gives "/v".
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

// A rename is lasting after a power cut only once its folder has reached the disk. This is best
// effort: a folder that cannot be opened is passed over, as the output already has its name.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The identity of what path leads to through links.
bool identifyTarget(const std::string& path, TarvoBased::FileIdentity* identity) {
    // O_PATH without O_NOFOLLOW follows links and needs no read permission on the file itself.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool known = TarvoBased::identify(fd, identity);
    ::close(fd);
    return known;
}

// Paths are compared as text, so another spelling of the same path finds nothing. The pointer
// leads into files and is good only while that list is unchanged.
const ReplaceableFile* replaceableAt(const ReplaceableFiles& files, const std::string& path) {
    for (const ReplaceableFile& file : files) {
        if (file.path == path) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace

// A name is available when nothing is there, or when it still holds the very file recorded as
// replaceable; a file put there since has another identity and blocks the name.
bool nameAvailable(const std::string& path, const ReplaceableFiles& replaceable) {
    TarvoBased::FileIdentity there;
    if (!TarvoBased::identify(path, &there)) {
        // Relies on errno as identify() left it, so no call may come in between. Any failure other
        // than a missing file, such as a folder that may not be searched, counts as taken.
        return errno == ENOENT;
    }
    const ReplaceableFile* old = replaceableAt(replaceable, path);
    return old != nullptr && there.same(old->file);
}

// Records the identities that nameAvailable() and tryCommit() later compare with what they find.
ReplaceableFiles filesInPlace(const std::string& finalPath) {
    ReplaceableFiles files;
    ReplaceableFile file;
    if (TarvoBased::identify(finalPath, &file.file)) {
        file.path = finalPath;
        files.push_back(file);
    }
    // The parts are followed up to the first gap: with _Part1, _Part2 and _Part4 present, only the
    // first two are recorded.
    for (int n = 1; TarvoBased::identify(partPath(finalPath, n), &file.file); ++n) {
        file.path = partPath(finalPath, n);
        files.push_back(file);
    }
    return files;
}

// "clip.mp4" becomes "clip(0).mp4", and that becomes "clip(1).mp4". A leading dot starts no
// extension, so ".clip" becomes ".clip(0)".
std::string nextOutputName(const std::string& path) {
    const std::string name = nameOf(path);
    const std::string prefix = path.substr(0, path.size() - name.size());
    const auto dot = name.rfind('.');
    const bool extension = dot != std::string::npos && dot != 0;
    std::string stem = extension ? name.substr(0, dot) : name;
    const std::string ext = extension ? name.substr(dot) : "";
    long count = 0;
    const auto open = stem.rfind('(');
    // Accepts one to nine digits between the parentheses at the stem's end, which keeps the number
    // plus one within a long. "clip()" and "clip(1234567890)" do not match and get a new "(0)"
    // appended.
    if (open != std::string::npos && stem.size() - open > 2 && stem.size() - open <= 11 &&
        stem.back() == ')' &&
        stem.find_first_not_of("0123456789", open + 1) == stem.size() - 1) {
        count = std::stol(stem.substr(open + 1, stem.size() - open - 2)) + 1;
        stem.erase(open);
    }
    const std::string counted = "(" + std::to_string(count) + ")";
    const std::size_t limit = enginecommon::nameLimit(folderOf(path));
    const std::size_t fixed = counted.size() + ext.size();
    // Only the stem is shortened, so the count and extension survive: with a limit of 255, "(0)"
    // and ".mp4" leave 248 for it. The fallback of 1 keeps the unsigned subtraction from wrapping.
    return prefix + enginecommon::fitName(stem, limit > fixed ? limit - fixed : 1) + counted + ext;
}

// Throws before anything is made if the final name is a folder. Once this returns, fd_ is open on
// the new file, and path_ and made_ say where and what it is.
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
        enginecommon::hiddenName(folder, nameOf(finalPath), TarvoBased::noted::kOutputPattern);
    // Noted before it is made, and completed before a byte is written:
    // should this process end before the file takes its name or is
    // removed, a later sweep removes it, or, killed the instant it was
    // made, names it as left. Not noted (no per-user state folder to note
    // it in), it is never swept. Readable as any new file of the user's.
    const TarvoBased::NotedWork made = TarvoBased::makeNoted(
        TarvoBased::Making::File, kOutputKind, 0666,
        TarvoBased::randomNames(pattern, kTemporarySuffix.size()), TarvoBased::kRandomNameTries);
    if (made.fd < 0) {
        // Not made, or made without an identity: without one it cannot be
        // removed safely, and the empty file stays, for a sweep to name.
        throw outputError(AVERROR(made.error), "creating", finalPath);
    }
    fd_.reset(made.fd);
    made_ = made.identity;
    path_ = made.path;
    if (!made.noted) {
        logLine(kLogWarning, "Cannot note the unfinished output \"" + path_ +
                                 "\": should the program be killed, it stays behind");
    }
}

// A committed output's note is dropped only here, so a takeBack() before then returns the file to
// a name that is still noted, unless leaveToUser() has already forgotten it.
TemporaryOutput::~TemporaryOutput() {
    discard();
    if (committed_) {
        TarvoBased::forgetMade(path_);
    }
}

TemporaryOutput::Descriptor::~Descriptor() {
    reset(-1);
}

// Takes ownership of fd and closes the descriptor held before; -1 leaves it holding none.
void TemporaryOutput::Descriptor::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

bool TemporaryOutput::isOurs(const std::string& path) const {
    TarvoBased::FileIdentity there;
    return TarvoBased::identify(path, &there) && there.same(made_);
}

// At most kOutputNameTries names are tried, the asked one included. On a StageError the finished
// file is handed to the user, so the destructor will not delete it, and the message says where it
// is.
void TemporaryOutput::commit(const ReplaceableFiles& replaceable) {
    const std::string asked = finalPath_;
    try {
        for (int tries = 1; !tryCommit(replaceable); ++tries) {
            if (tries == kOutputNameTries) {
                // The asked name is put back so that the object does not keep the last counted
                // name it failed to get.
                finalPath_ = asked;
                throw StageError(FailureKind::OutputError,
                                 "The output \"" + asked + "\" and the next " +
                                     std::to_string(kOutputNameTries - 1) +
                                     " names after it are taken");
            }
            finalPath_ = nextOutputName(finalPath_);
        }
    } catch (const StageError& error) {
        throw keptForUser(error, {leaveToUser()});
    }
    // The replaced file is removed only now that the output has its name. After this takeBack()
    // can no longer restore it.
    dropGivenUp();
    if (finalPath_ != asked) {
        logLine(kLogInfo, "\"" + asked + "\" was taken when the output was finished: it is \"" +
                              finalPath_ + "\"");
    }
}

// Returns true once the output has its name and false when the caller should try another; it
// throws when no other name would help. Without a replaceable file at finalPath_ a null identity
// is passed, so nothing there is given up.
bool TemporaryOutput::tryCommit(const ReplaceableFiles& replaceable) {
    using TarvoBased::Still;
    const ReplaceableFile* old = replaceableAt(replaceable, finalPath_);
    std::string givenUpAt;
    const TarvoBased::StillOutcome moved = TarvoBased::renameIfStill(
        path_, made_, finalPath_, old != nullptr ? &old->file : nullptr, &givenUpAt);
    switch (moved.what) {
        case Still::Done:
            committed_ = true;
            // Remembered for dropGivenUp(), which removes the old file, or takeBack(), which
            // returns it to its name.
            if (old != nullptr && !givenUpAt.empty()) {
                givenUp_ = old->file;
                givenUpAt_ = givenUpAt;
            }
            syncFolder(folderOf(finalPath_));
            return true;
        case Still::Taken:
            return false;
        case Still::Unproven:
            logLine(kLogWarning,
                    "The Overwrite rule leaves \"" + finalPath_ +
                        "\": its file system keeps no mark that tells the file given up from one "
                        "made under its name since, so it is not replaced");
            // Handled like a taken name, so commit() goes on to the next one and the old file
            // stays.
            return false;
        case Still::Gone:
        case Still::Other:
            throw StageError(FailureKind::OutputError,
                             "The finished output for \"" + finalPath_ +
                                 "\" is no longer at its temporary name \"" + path_ +
                                 "\": another program moved or replaced it");
        case Still::Failed:
            break;
    }
    StageError error = outputError(AVERROR(moved.error), "renaming the finished output to",
                                   finalPath_);
    // The old file may already have been moved aside when the rename failed, so the message tells
    // the user where to find it.
    if (!givenUpAt.empty()) {
        throw StageError(error.kind(), std::string(error.what()) + "; the file it was to replace is \"" +
                                           givenUpAt + "\" now");
    }
    throw error;
}

void TemporaryOutput::dropGivenUp() {
    if (givenUpAt_.empty()) {
        return;
    }
    const TarvoBased::StillOutcome removed = TarvoBased::removeGivenUp(givenUpAt_, givenUp_);
    // A file that is already gone needs no warning. A failed removal is only logged, since the
    // output itself is in place.
    if (!removed.done() && removed.what != TarvoBased::Still::Gone) {
        logLine(kLogWarning, "The file the Overwrite rule gave up for \"" + finalPath_ +
                                 "\" could not be removed: it stays as \"" + givenUpAt_ + "\"");
    }
    givenUpAt_.clear();
}

// Undoes tryCommit(): the output returns to its temporary name and counts as uncommitted, so
// discard() removes it again. False means it could not be moved and is still committed; with
// nothing committed there is nothing to undo.
bool TemporaryOutput::takeBack() {
    if (!committed_) {
        return true;
    }
    // Exchanged: the file given up is at the temporary name and swaps back.
    const bool exchanged = !givenUpAt_.empty() && givenUpAt_ == path_;
    if (!(exchanged ? TarvoBased::swapBack(finalPath_, made_, path_, givenUp_)
                    : TarvoBased::renameIfStill(finalPath_, made_, path_))
             .done()) {
        return false;
    }
    committed_ = false;
    // When the old file was moved to a name of its own, the output has to leave finalPath_ first,
    // as only then is that name free for it. Failing here does not fail the call: the output is
    // already back.
    if (!givenUpAt_.empty() && !exchanged &&
        !TarvoBased::putBackGivenUp(givenUpAt_, givenUp_, finalPath_).done()) {
        logLine(kLogWarning, "The file the Overwrite rule gave up for \"" + finalPath_ +
                                 "\" cannot take its name back: it stays as \"" + givenUpAt_ +
                                 "\"");
    }
    givenUpAt_.clear();
    return true;
}

// Gives up the duty to delete the output and returns where it stays, or an empty string when it is
// not there. A repeated call returns the path again.
std::string TemporaryOutput::leaveToUser() {
    if (path_.empty() || leftToUser_) {
        return leftToUser_ ? (committed_ ? finalPath_ : path_) : "";
    }
    const std::string where = committed_ ? finalPath_ : path_;
    // Without its note the file is no longer one a later sweep would remove.
    TarvoBased::forgetMade(path_);
    if (!isOurs(where)) {
        // Something else has the name now. Clearing the path and the flag leaves the destructor
        // nothing to do there.
        path_.clear();
        committed_ = false;
        return "";
    }
    leftToUser_ = true;
    return where;
}

// Does nothing for an output that is committed or left to the user. Clearing path_ makes a second
// call harmless.
void TemporaryOutput::discard() {
    if (!committed_ && !leftToUser_ && !path_.empty()) {
        // Only the file made here: what took its name is not this output's.
        // One that cannot be removed now stays noted for a later sweep.
        const TarvoBased::StillOutcome removed =
            TarvoBased::removeIfStill(path_, made_, fd_.get());
        if (removed.what != TarvoBased::Still::Failed) {
            TarvoBased::forgetMade(path_);
        }
        path_.clear();
    }
}

// Empty entries, as leaveToUser() returns for a file that is not there, are skipped; with none
// left the error is returned as it was. Otherwise its kind is kept and the quoted paths are added,
// separated by commas.
StageError keptForUser(const StageError& error, const std::vector<std::string>& kept) {
    std::string where;
    for (const std::string& path : kept) {
        if (!path.empty()) {
            where += (where.empty() ? "\"" : ", \"") + path + "\"";
        }
    }
    if (where.empty()) {
        return error;
    }
    return StageError(error.kind(), std::string(error.what()) + "; the finished output stays as " +
                                        where);
}

bool isTemporaryName(const std::string& name) {
    return TarvoBased::noted::isOutputName(name);
}

// The search and the removal are done by removeAbandoned(), limited to files noted under the
// output kind; the callbacks here only log what became of each one.
int removeStaleTemporaries(const std::string& folder) {
    return TarvoBased::removeAbandoned(
        folder, kOutputKind,
        [](const std::string& path) {
            logLine(kLogInfo, "Removed the unfinished output \"" + path +
                                  "\" of a conversion that ended without cleaning up");
        },
        nullptr,
        [](const TarvoBased::LeftWork& left) {
            // The other reasons have a ready text in whyLeft(); only an unproven file needs the
            // longer explanation below.
            if (left.why != TarvoBased::LeftWork::Why::Unproven) {
                logLine(kLogWarning, "Left \"" + left.path + "\": " + TarvoBased::whyLeft(left));
                return;
            }
            logLine(kLogWarning,
                    "Left the unfinished output \"" + left.path +
                        "\" of a conversion that ended without cleaning up: nothing shows it is "
                        "still the one made (its file system keeps no mark that tells it from a "
                        "file made under its name since, or the conversion was killed as it "
                        "made it)");
        },
        [](const std::string& at, const std::string& name, bool back) {
            // back tells whether the replaced file got its name again. If not, it stays at the
            // path in at, which the user has to be warned about.
            logLine(back ? kLogInfo : kLogWarning,
                    back ? "Put back \"" + name +
                               "\", which the Overwrite rule gave up for a conversion that ended "
                               "before its output had its name"
                         : "The file the Overwrite rule gave up for \"" + name +
                               "\" in a conversion that ended without cleaning up stays as \"" +
                               at + "\": its name is taken");
        });
}

// An empty reason means that the name fits.
void refuseOverlongName(const std::string& finalPath) {
    const std::string reason = enginecommon::overlongNameReason(finalPath);
    if (!reason.empty()) {
        throw StageError(FailureKind::BadJob, reason + ": choose a shorter output name");
    }
}

// With splitBySize the name checked is that of the first part, "clip_Part1.mp4" for "clip.mp4". A
// path that lstat() cannot look up passes here, so trouble reaching it shows only when the file is
// made.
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

// "/v/clip.mp4" with n = 2 gives "/v/clip_Part2.mp4", and ".clip" with n = 1 gives ".clip_Part1".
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
    // The stem alone is shortened, so the part number stays readable: with a limit of 255,
    // "_Part1" and ".mp4" leave 245 for it.
    return prefix + enginecommon::fitName(stem, limit > fixed ? limit - fixed : 1) + part + ext;
}

bool replacesSource(const std::string& source, const std::string& output) {
    // Both through links: an output named by a link to its source is
    // refused as the source itself.
    TarvoBased::FileIdentity read;
    TarvoBased::FileIdentity written;
    // False when either path cannot be opened, as with an output that does not exist yet.
    return identifyTarget(source, &read) && identifyTarget(output, &written) && read.same(written);
}

}  // namespace kovrane
