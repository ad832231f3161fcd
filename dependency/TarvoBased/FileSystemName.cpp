/*
 * Finds a name for a file system that outlasts a remount by trying three sources in turn: the
 * f_fsid from fstatfs, the UUID the kernel tells by ioctl, and the UUID in a folder of links. Each
 * helper answers an empty string when its source has nothing usable, and only then does
 * fileSystemName go on to the next. The first letter, f or u, keeps an f_fsid from passing for a
 * UUID.
 */
#include "FileSystemName.h"

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifndef FS_IOC_GETFSUUID
// Linux 6.5 on; older headers do not have it.
struct fsuuid2 {
    __u8 len;
    __u8 uuid[16];
};
#define FS_IOC_GETFSUUID _IOR(0x15, 0, struct fsuuid2)
#endif

namespace TarvoBased {
namespace {

constexpr char kListedUuids[] = "/dev/disk/by-uuid";

std::string hex(const unsigned char* bytes, std::size_t count) {
    std::string text;
    char two[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

// The device number as the kernel puts it in f_fsid for a file system
// that has no name of its own (huge_encode_dev).
uint64_t encodedDevice(dev_t device) {
    const uint64_t high = major(device);
    const uint64_t low = minor(device);
    // The low byte of the minor stays at the bottom and its higher bits go above the major: major
    // 8, minor 257 (0x101) gives 0x1 | 0x800 | 0x100000 = 0x100801.
    return (low & 0xff) | (high << 8) | ((low & ~uint64_t{0xff}) << 12);
}

std::string fsidName(int fd, dev_t device) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) {
        return std::string();
    }
    uint32_t halves[2];
    static_assert(sizeof halves == sizeof info.f_fsid, "f_fsid is two 32-bit words");
    std::memcpy(halves, &info.f_fsid, sizeof halves);
    const uint64_t fsid = uint64_t{halves[0]} | (uint64_t{halves[1]} << 32);
    // An f_fsid made from the device number would change along with it, so it counts as no name,
    // just as zero does.
    if (fsid == 0 || fsid == encodedDevice(device)) {
        return std::string();
    }
    char text[18];
    std::snprintf(text, sizeof text, "f%016llx", static_cast<unsigned long long>(fsid));
    return text;
}

std::string toldUuid(int fd) {
    struct fsuuid2 uuid {};
    if (::ioctl(fd, FS_IOC_GETFSUUID, &uuid) != 0 || uuid.len == 0 || uuid.len > sizeof uuid.uuid) {
        return std::string();
    }
    bool blank = true;
    for (std::size_t i = 0; i < uuid.len; ++i) {
        blank = blank && uuid.uuid[i] == 0;
    }
    return blank ? std::string() : "u" + hex(uuid.uuid, uuid.len);
}

}  // namespace

std::string uuidListedIn(const std::string& links, dev_t device) {
    if (major(device) == 0) {
        return std::string();  // no block device behind it
    }
    DIR* folder = ::opendir(links.c_str());
    if (folder == nullptr) {
        return std::string();
    }
    std::string found;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        // Flags of 0 make fstatat follow the link, so info describes the block device it leads to
        // and st_rdev is that device's number.
        if (entry->d_name[0] == '.' || ::fstatat(::dirfd(folder), entry->d_name, &info, 0) != 0 ||
            !S_ISBLK(info.st_mode) || info.st_rdev != device) {
            continue;
        }
        std::string digits;
        for (const char* c = entry->d_name; *c != '\0'; ++c) {
            if (std::isxdigit(static_cast<unsigned char>(*c))) {
                digits += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
            } else if (*c != '-') {
                // One other character drops the whole name and the search goes on with the next
                // link; 1234-ABCD is taken, as u1234abcd.
                digits.clear();
                break;
            }
        }
        if (!digits.empty()) {
            found = "u" + digits;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

std::string fileSystemName(int fd, dev_t device) {
    std::string name = fsidName(fd, device);
    if (name.empty()) {
        name = toldUuid(fd);
    }
    if (name.empty()) {
        name = uuidListedIn(kListedUuids, device);
    }
    return name;
}

}  // namespace TarvoBased
