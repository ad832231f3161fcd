// CTmpFile: a uniquely named temporary file, deleted when the object ends if
// so asked.
//
// The name is reserved by creating an empty file under it exclusively, so no
// other process (or planted symbolic link) can take it; whoever writes the
// file later opens and truncates that reservation, or saves a file whole
// over it (noteReplaced). The file is noted as this process's own work
// (AbandonedEntries.h) until it is removed: should the process be killed,
// the next sweep of its folder (the program's start) removes it. An object
// belongs to one thread. Construction throws CBaseException and leaves
// nothing behind.
#pragma once

#include <string>

namespace TarvoBased {

class CTmpFile {
public:
    // A name in the temporary folder ("TMPDIR", else "/tmp") made by
    // CreateTempName with suffix. With a file name, the name becomes that
    // file name in the temporary folder followed by the extension of the made
    // name (".seix" for the suffix ".seix"); such a caller-chosen name is not
    // reserved. Two text literals pick this constructor: pass the folder of
    // the other one as std::string.
    explicit CTmpFile(const char* suffix, const char* fileName = nullptr);
    // A name made by CreateTempName(folder, suffix).
    CTmpFile(const std::string& folder, const std::string& suffix);
    // Deletes the file made at the name (while the name still leads to it)
    // when auto delete is on; failures are ignored.
    virtual ~CTmpFile();

    CTmpFile(const CTmpFile&) = delete;
    CTmpFile& operator=(const CTmpFile&) = delete;

    // Creates an empty file named "<folder>/<six random characters>.tmp"
    // followed by suffix, exclusively, noted from before it is made
    // (TarvoBased::makeNoted; the caller removes it with
    // TarvoBased::removeMade), and answers its full path. An empty folder
    // means the temporary folder. Throws
    // ERR_UNEXPECTED "Unexpected error" when no such file can be created
    // there.
    static std::string CreateTempName(const std::string& folder, const std::string& suffix);

    const std::string& GetFileName() const { return m_name; }
    // Off after construction.
    void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

private:
    std::string m_name;
    bool m_autoDelete = false;
};

}  // namespace TarvoBased
