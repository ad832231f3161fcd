// The hidden folder a verified copy (VerifiedCopy.h) is written in before
// it takes its final name. It knows every folder and file the copy made in
// it, by identity, so that a copy that fails removes exactly those, each
// only while its name still leads to what the copy made (OwnedPath.h), and
// leaves whatever another program put there meanwhile (with the folders
// holding it). On a file system whose identities carry no mark (FAT, exFAT,
// most FUSE mounts) it holds a descriptor open on each folder it made,
// which proves them its own, and removes each file it made through its
// folder's descriptor (TarvoBased::removeIfStillIn), however many files the
// copy holds. From before its making to its end it is noted as this
// process's own work (NotedMaking.h), with each folder and file the copy
// makes in it, each noted before it is made, so that a sweep removes them
// and then it should the process end first (or names what a kill left as
// it was made).
//
// Used on the copy's thread alone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FileIdentity.h"
#include "NotedKinds.h"
#include "OwnedPath.h"

namespace enginecommon {

// What partial folders are noted as in the record (AbandonedEntries.h).
inline constexpr const char* kPartialFolderKind = TarvoBased::noted::kDiscCopy;

class PartialFolder {
public:
    // Makes the folder at wanted, or at wanted + "-<n>" when a file or
    // folder not of this copy has that name (which is left as it is), with
    // the folders above it. Throws EngineError ERR_SYSTEM_CALL when it
    // cannot be made.
    explicit PartialFolder(const std::string& wanted);
    ~PartialFolder();
    PartialFolder(const PartialFolder&) = delete;
    PartialFolder& operator=(const PartialFolder&) = delete;

    const std::string& path() const { return root_.path; }

    // Makes the folder relative (below this one) and each above it the copy
    // has not made yet. Throws EngineError: ERR_BAD_FORMAT (the copy not
    // kept) when one is there already, which another program put there;
    // ERR_SYSTEM_CALL when one cannot be made.
    void makeFolder(const std::string& relative);
    // Makes the new file path (below this folder, in a folder the copy
    // made; never onto anything there), noted from before it is made as
    // what the copy made: a descriptor open on it for reading and writing,
    // *identity its identity; -1 with errno set when it cannot be made.
    int makeFile(const std::string& path, TarvoBased::FileIdentity* identity);
    // Whether relative (below this folder; "" for this one) is a folder the
    // copy made and its name still leads to it.
    bool holdsOwnFolder(const std::string& relative) const;

    // Gives the folder the name destination while its own name still leads
    // to it, never onto anything at destination, also where the system
    // cannot rename without replacing (renameIfStill): Done, Taken when
    // something is there, Gone or Other when another program moved the
    // folder away, Failed with the errno. Once named, the folder is the
    // copy's, no longer this process's work to remove. Where the system
    // refuses to rename the folder onto the empty folder first made at
    // destination and would rename it to the free name instead (FAT through
    // FUSE), a check in this folder first makes sure its file system keeps
    // what a folder holds when the folder is renamed (renameFolderIfStill):
    // where it does not, or the check cannot be made, nothing takes the
    // name (that empty folder goes again while it is still the copy's) and
    // EngineError ERR_SYSTEM_CALL is thrown, naming destination.
    TarvoBased::StillOutcome commit(const std::string& destination);

    // Removes what the copy made: each file while its name still leads to
    // it, then each folder while its name still leads to it and it is
    // empty. Never throws. "" when everything went, else what stays and
    // why, for the copy's failure ("what another program put in the
    // unfinished copy stays in "<this folder>""); what stays is left to the
    // user, and no sweep takes it.
    std::string discard();

private:
    // A folder or file the copy made.
    struct Made {
        std::string path;
        TarvoBased::FileIdentity identity;
        int held = -1;  // a descriptor open on it since it was made, or -1
    };

    // Holds a descriptor on made when its identity has no mark to prove it
    // by; fd is open on it.
    void holdUnmarked(Made* made, int fd);
    // The folder the copy made that holds path (this one or one below).
    const Made* folderOf(const std::string& path) const;
    void releaseAll();
    // The check of commit; throws as commit says.
    void checkFolderRename(const std::string& destination);

    Made root_;
    // Folders below root_ by their paths below it, and their order made.
    std::map<std::string, Made> folders_;
    std::vector<std::string> folderOrder_;
    std::vector<Made> files_;  // in the order made
    bool ended_ = false;
    // What a check of commit made and could not remove, or "".
    std::string checkLeft_;
};

}  // namespace enginecommon
