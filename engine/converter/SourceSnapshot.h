// What a source file was when its conversion began, so that its end can
// tell whether the file changed meanwhile: a recording still being written
// grows while it is read, and the output would hold only what was there
// when the reading caught up with it. The file is held open from the start
// (its own descriptor), so a change is the very file's that was read; a
// name that leads to another file by the end (a save that replaced it) is
// told too. A file removed meanwhile has not changed: what was read of it
// is whole.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kovrane {

class SourceSnapshot {
public:
    // Opens the file at path and notes its size and modification time; a
    // file that cannot be opened is not watched (change() says nothing).
    explicit SourceSnapshot(const std::string& path);
    ~SourceSnapshot();
    SourceSnapshot(const SourceSnapshot&) = delete;
    SourceSnapshot& operator=(const SourceSnapshot&) = delete;

    // "" while the file is as it was; else what changed, in words: "it
    // grew from 1048576 to 2097152 bytes".
    std::string change() const;

private:
    std::string path_;
    int fd_ = -1;
    struct stat at_ {};
};

}  // namespace kovrane
