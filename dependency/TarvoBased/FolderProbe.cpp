#include "FolderProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "AbandonedEntries.h"
#include "NotedKinds.h"
#include "NotedMaking.h"
#include "OwnedPath.h"

namespace TarvoBased {
namespace {

// The probe's name form, a temporary file's with the suffix "tmp".
constexpr char kProbeName[] = "XXXXXX.tmptmp";
constexpr std::size_t kProbeSuffix = sizeof ".tmptmp" - 1;

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The named probe, made and removed through the folder held open as held.
FolderProbe probeByName(const std::string& folder, int held) {
    FolderProbe probe;
    const std::string pattern =
        (folder.empty() || folder.back() == '/' ? folder : folder + "/") + kProbeName;
    const NotedWork made = makeNoted(Making::File, noted::kTemporary, 0600,
                                     randomNames(pattern, kProbeSuffix), kRandomNameTries, held);
    if (made.path.empty()) {
        probe.error = made.error;
        return probe;
    }
    probe.takesFiles = true;
    if (made.fd < 0) {
        // Made, but nothing proves what its name leads to: its note is left
        // for a sweep.
        probe.left = made.path;
        return probe;
    }
    const StillOutcome removal = removeIfStillIn(held, nameOf(made.path), made.identity);
    if (removal.what == Still::Failed) {
        probe.left = made.path;  // still noted
    } else {
        forgetMade(made.path);
    }
    ::close(made.fd);
    return probe;
}

}  // namespace

FolderProbe probeFolder(const std::string& folder) {
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) {
        FolderProbe probe;
        probe.error = errno;
        return probe;
    }
    FolderProbe probe;
    const int unnamed = ::openat(held, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        // Never given a name: nothing to remove.
        ::close(unnamed);
        probe.takesFiles = true;
    } else {
        // Not made by this file system (FAT, FUSE, NFS), or refused: a
        // named one tells which.
        probe = probeByName(folder, held);
    }
    ::close(held);
    return probe;
}

}  // namespace TarvoBased
