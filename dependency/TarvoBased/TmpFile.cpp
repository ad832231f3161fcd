#include "TmpFile.h"

#include <unistd.h>

#include "AbandonedEntries.h"
#include "BaseException.h"
#include "NotedKinds.h"
#include "NotedMaking.h"
#include "sysutils_path.h"

namespace TarvoBased {

namespace {

// What the files are noted as (makeNoted).
constexpr const char* kTemporaryKind = noted::kTemporary;

}  // namespace

CTmpFile::CTmpFile(const char* suffix, const char* fileName) {
    m_name = CreateTempName(std::string(), suffix ? suffix : "");
    if (!fileName) {
        return;
    }
    // The caller names the file; the made name only lends its folder and
    // extension, so its reservation is given back.
    const std::string made = m_name;
    removeMade(made);
    m_name = get_file_dir(made) + fileName + get_file_ext(made);
}

CTmpFile::CTmpFile(const std::string& folder, const std::string& suffix)
    : m_name(CreateTempName(folder, suffix)) {}

CTmpFile::~CTmpFile() {
    if (m_autoDelete) {
        removeMade(m_name);
    }
}

std::string CTmpFile::CreateTempName(const std::string& folder, const std::string& suffix) {
    const std::string where = folder.empty() ? temporary_folder() : folder;
    std::string pattern;
    try {
        pattern = append_path_delimiter(expand_file_name(where)) + "XXXXXX.tmp" + suffix;
    } catch (...) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
    // Noted before it is made (not noted where there is no per-user state
    // folder: it then stays should the process be killed).
    const NotedWork made = makeNoted(Making::File, kTemporaryKind, 0600,
                                     randomNames(pattern, suffix.size() + 4), kRandomNameTries);
    if (made.fd < 0) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
    ::close(made.fd);
    return made.path;
}

}  // namespace TarvoBased
