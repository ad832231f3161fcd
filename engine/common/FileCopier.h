// One file of a verified copy (VerifiedCopy.h) at a time: written from its
// source, flushed, and read back once, through a descriptor on that very
// file, against the bytes read from the source. What that read
// found (the file's identity, size and times) is kept, and the finished
// copy is judged by it: a file changed, replaced or linked after it was
// read back shows in those facts without reading its bytes again. Only a
// file whose last change fell so close to its read-back that the file
// system's times could not tell a later one is read again at the judgement.
//
// Used on the copy's thread alone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "FileIdentity.h"
#include "VerifiedCopy.h"

namespace enginecommon {

// A file written and read back.
struct WrittenFile {
    int64_t bytes = 0;  // read from the source, written and read back
    uint64_t hash = 0;  // of those bytes
    TarvoBased::FileIdentity identity;  // of the file written
    timespec modified{};                // its times as it was read back
    timespec changed{};
    // Whether a change after the read-back gets other times than those:
    // false when the times' granularity leaves it in doubt.
    bool settled = false;
};

class FileCopier {
public:
    // total: the bytes of every file the copy writes, for progress.
    FileCopier(const CopyControl& control, int64_t total);

    // Makes the new file to (never onto anything there already, nor through
    // a link): a descriptor open on it for writing, *identity its identity;
    // -1 with errno set when it cannot be made.
    using MakeFile = std::function<int(TarvoBased::FileIdentity* identity)>;

    // Copies the plain file from into the new file to, which make makes,
    // flushes it, tells control.written, and reads it back. Throws EngineError: ERR_SYSTEM_CALL
    // when a file cannot be read or written (CopyFailure.h); ERR_BAD_FORMAT when what is read back
    // differs from what was read of the source, when to no longer leads to the file written, and
    // when the file changed while it was read back; ERR_BAD_STATE when stopped.
    WrittenFile copy(const std::string& from, const std::string& to, const MakeFile& make);

    // Judges the file at path against what its read-back found, shown as
    // shownPath in the reasons: it must still be that very file (no other
    // file put at its name, no link to it from elsewhere: one name only),
    // plain, of the size and times the read-back saw; one not settled is
    // read again. Throws EngineError ERR_BAD_FORMAT saying what another
    // program did, ERR_SYSTEM_CALL when it cannot be read, ERR_BAD_STATE
    // when stopped.
    void judge(const std::string& path, const std::string& shownPath, const WrittenFile& written);

    bool stopped() const;

private:
    void checkStop();
    // The bytes and hash of what fd holds from its start, read to its end.
    WrittenFile readAll(int fd, const std::string& path);

    const CopyControl& control_;
    int64_t total_;
    int64_t done_ = 0;
};

}  // namespace enginecommon
