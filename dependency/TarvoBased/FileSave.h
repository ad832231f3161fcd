// A file saved whole (a profile, a library file, a timeline): the new
// content goes into a file of its own made beside the target
// ("<target>.XXXXXX", mode 0666 less the umask), noted as this process's
// work from before it is made until it has its name (NotedMaking.h: a save
// killed half way leaves a file that the next save into the folder, or the
// program's next start, removes), flushed to the disk, and only then renamed over the
// target, while its name still leads to it (TarvoBased::renameIfStill); the
// folder is synced after. A save that fails leaves the earlier file as it
// was and no file of its own behind. The target is the file being saved:
// the file at its name when the save began (held open from then on) is
// replaced by the new content, as any save does, and removed once the new
// one has its name; a file another program put at the name meanwhile is
// never replaced (the save fails, EEXIST), nor one put there when the save
// began without one.
//
// Where the target is a file this process noted (a timeline in the
// temporary folder), the saved file is noted in its place.
//
// One object, one thread; never throws.
#pragma once

#include <string>

#include "FileIdentity.h"

namespace TarvoBased {

class FileSave {
public:
    // Removes what saves into target's folder that were killed left there,
    // then makes the file the content goes to (fd() < 0 and error() when it
    // cannot be made), and takes the file at target as the one it replaces.
    explicit FileSave(const std::string& target);
    // Removes the file made (while it is still the one made) unless it was
    // committed.
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // Open for writing on the file made; -1 when it could not be made.
    int fd() const { return fd_; }
    // Where the content goes.
    const std::string& path() const { return path_; }
    // The errno of the failure to make the file, 0 when it was made.
    int error() const { return error_; }

    // Flushes the file made to the disk and renames it over the target;
    // 0, or the errno of the failure (the file made is then removed).
    int commit();

private:
    void discard();
    // Gives the file made the target's name, replacing the file the save
    // began with there (only it); 0 or the errno.
    int takeName();

    std::string target_;
    std::string path_;
    FileIdentity made_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
    // The file at the target when the save began, held open since (-1:
    // there was none, or it cannot be opened).
    FileIdentity old_;
    bool hadOld_ = false;
    int oldFd_ = -1;
};

}  // namespace TarvoBased
