#include "TmpFile.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "AbandonedEntries.h"
#include "BaseException.h"
#include "NotedKinds.h"
#include "sysutils_path.h"

namespace TarvoBased {

namespace {

// What the files are noted as (noteMade).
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
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size() + 4));
    if (fd < 0) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
    // Not noted (no per-user state folder), it stays should the process be
    // killed.
    (void)noteMade(name.data(), kTemporaryKind, fd);
    ::close(fd);
    return std::string(name.data());
}

}  // namespace TarvoBased
