// Making a new file or folder of this process's own work so that a kill at
// any instant leaves it to a sweep (AbandonedEntries.h): its name is noted in
// the process's record before it is made (notePending), it is made only
// where nothing is (O_CREAT | O_EXCL, mkdir), and its entry is completed with
// its identity right after (notePendingMade), before anything is written in
// it. Killed before the making, the run leaves a note of nothing, which a
// sweep forgets; killed after it, before the entry is completed, it leaves
// what it made, which a sweep leaves and tells as left (nothing shows it is
// the one made, and not what another program made under the name); once
// completed, a sweep removes it while it is still that file or folder. Where
// a name is taken, its note is forgotten and the next name tried.
//
// Free functions; any thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "FileIdentity.h"

namespace TarvoBased {

enum class Making { File, Folder };

// What makeNoted made.
struct NotedWork {
    // Where it was made; "" when nothing was made.
    std::string path;
    // Open on it (a file for reading and writing, a folder for reading), the
    // caller's to close; -1 when nothing was made, or when what was made
    // could not be identified (it stays then, its note left to a sweep).
    int fd = -1;
    FileIdentity identity;
    // Its entry is complete: a sweep takes it should the process end before
    // it is forgotten. False where there is no per-user state folder to
    // note it in.
    bool noted = false;
    int error = 0;  // the errno when fd is -1
};

// The name makeNoted tries at its n-th try (from 0).
using NameTry = std::function<std::string(int n)>;

// How many names of random letters are tried before a making gives up.
constexpr int kRandomNameTries = 100;

// Makes a new file or folder, mode (less the umask) its permissions, at the
// first of name(0), ..., name(tries - 1) at which nothing is (a link there
// counts as something), noted in this process's record as kind (a kind of
// NotedKinds.h; "" makes it without a note) as above. With at (a descriptor
// open on the folder the names lie in), the name is made in that folder,
// never through the folder's name. A folder that cannot be opened once made
// is removed again (only ever an empty folder).
NotedWork makeNoted(Making what, const std::string& kind, mode_t mode, const NameTry& name,
                    int tries = 1, int at = -1);

// Names from pattern, as mkstemps makes them: the six letters "XXXXXX" just
// before its last suffixLength characters replaced by six random letters or
// digits at each try.
NameTry randomNames(const std::string& pattern, std::size_t suffixLength = 0);

// Six letters or digits, new at each call.
std::string randomLetters();

// Fills size bytes at bytes from the system's random source.
void randomBytes(unsigned char* bytes, std::size_t size);

}  // namespace TarvoBased
