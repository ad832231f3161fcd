// The hidden folder a verified copy (VerifiedCopy.h) is written in before
// it takes its final name. It knows every folder and file the copy made in
// it, by identity, so that a copy that fails removes exactly those, each
// only while its name still leads to what the copy made, and leaves
// whatever another program put there meanwhile (with the folders holding
// it). From its making to its end it is noted as this process's own work
// (AbandonedEntries.h), so that a sweep removes it should the process end
// first.
//
// Used on the copy's thread alone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FileIdentity.h"

namespace enginecommon {

// What partial folders are noted as in the record (AbandonedEntries.h).
inline constexpr char kPartialFolderKind[] = "copy";

class PartialFolder {
public:
    // Makes the folder at wanted, or at wanted + "-<n>" when a file or
    // folder not of this copy has that name (which is left as it is), with
    // the folders above it. Throws EngineError ERR_SYSTEM_CALL when it
    // cannot be made.
    explicit PartialFolder(const std::string& wanted);
    PartialFolder(const PartialFolder&) = delete;
    PartialFolder& operator=(const PartialFolder&) = delete;

    const std::string& path() const { return path_; }

    // Makes the folder relative (below this one) and each above it the copy
    // has not made yet. Throws EngineError: ERR_BAD_FORMAT (the copy not
    // kept) when one is there already, which another program put there;
    // ERR_SYSTEM_CALL when one cannot be made.
    void makeFolder(const std::string& relative);
    // The copy made the file path (below this folder), identity.
    void madeFile(const std::string& path, const TarvoBased::FileIdentity& identity);
    // Whether relative (below this folder; "" for this one) is a folder the
    // copy made and its name still leads to it.
    bool holdsOwnFolder(const std::string& relative) const;

    // Gives the folder the name destination, never onto anything there
    // (nor onto what appears there meanwhile): 0, or the errno of the
    // failure (EEXIST or ENOTEMPTY when destination is taken). Once named,
    // the folder is the copy's, no longer this process's work to remove.
    int commit(const std::string& destination);

    // Removes what the copy made: each file while its name still leads to
    // it, then each folder while its name still leads to it and it is
    // empty. Never throws. "" when everything went, else the path of this
    // folder, left with what another program put in it (no sweep takes it).
    std::string discard();

private:
    std::string path_;
    TarvoBased::FileIdentity identity_;
    // Folders below path_ in the order made, and their identities.
    std::vector<std::string> folderOrder_;
    std::map<std::string, TarvoBased::FileIdentity> folders_;
    // Files made, in the order made.
    std::vector<std::pair<std::string, TarvoBased::FileIdentity>> files_;
    bool ended_ = false;
};

}  // namespace enginecommon
