#include "AbandonedFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "AbandonedEntries.h"
#include "BenchKit.h"

namespace BenchKit {

namespace {

constexpr std::size_t kRandomLetters = 6;  // mkdtemp's "XXXXXX"

}  // namespace

int sweepAbandonedFolders(const char* prefix) {
    const std::string head = std::string(prefix) + "-";
    const auto isWorkFolder = [&head](const std::string& name) {
        if (name.size() != head.size() + kRandomLetters || name.compare(0, head.size(), head) != 0) {
            return false;
        }
        for (std::size_t i = head.size(); i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (c > 127 || !std::isalnum(c)) {
                return false;
            }
        }
        return true;
    };
    const std::string tmp = temporaryFolder();
    int removed = 0;
    for (const enginecommon::AbandonedEntry& entry :
         enginecommon::lockAbandonedEntries(tmp, isWorkFolder, O_DIRECTORY)) {
        struct stat info {};
        std::error_code error;
        const std::string path = tmp + "/" + entry.name;
        if (fstat(entry.fd, &info) == 0 && info.st_uid == geteuid() &&
            std::filesystem::remove_all(path, error) > 0 && !error) {
            ++removed;
            std::printf("removed %s, the work folder of a run that was killed\n", path.c_str());
        }
        close(entry.fd);
    }
    std::fflush(stdout);
    return removed;
}

}  // namespace BenchKit
