#include "LoopImage.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "TestPicture.h"

namespace TestSupport {
namespace {

using TestPicture::commandOutput;
using TestPicture::shellQuoted;

bool succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

LoopImage::LoopImage(const std::string& type, const std::string& options, int megabytes)
    : type_(type), image_(dir_.file(type + ".img")), folder_(dir_.mkdir("mounted")) {
    const std::string mkfs = "mkfs." + type;
    if (!succeeds("command -v " + mkfs)) {
        unavailable_ = mkfs + " is not installed";
        return;
    }
    if (!succeeds("truncate -s " + std::to_string(megabytes) + "M " + shellQuoted(image_) + " && " +
                  mkfs + " " + options + " " + shellQuoted(image_))) {
        unavailable_ = mkfs + " " + options + " failed";
        return;
    }
    if (attach()) {
        (void)mount();
    }
}

LoopImage::~LoopImage() {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    for (const std::string& holder : holders_) {
        ::umount2(holder.c_str(), MNT_DETACH);
    }
    for (const std::string& loop : loops_) {
        succeeds("losetup -d " + shellQuoted(loop));
    }
}

dev_t LoopImage::device() const {
    struct stat info {};
    return mounted_ && ::stat(folder_.c_str(), &info) == 0 ? info.st_dev : 0;
}

bool LoopImage::attach() {
    std::string loop =
        commandOutput("losetup --find --show " + shellQuoted(image_) + " 2>/dev/null");
    while (!loop.empty() && (loop.back() == '\n' || loop.back() == ' ')) {
        loop.pop_back();
    }
    if (loop.empty()) {
        unavailable_ = "no loop device can be attached here";
        return false;
    }
    loop_ = loop;
    loops_.push_back(loop);
    return true;
}

bool LoopImage::mount() {
    if (::mount(loop_.c_str(), folder_.c_str(), type_.c_str(), 0, nullptr) != 0) {
        unavailable_ = "cannot mount " + type_ + " from " + loop_ + ": " + std::strerror(errno);
        return false;
    }
    mounted_ = true;
    unavailable_.clear();
    return true;
}

bool LoopImage::unmount() {
    const dev_t was = device();
    if (!mounted_ || ::umount(folder_.c_str()) != 0) {
        return false;
    }
    last_ = was;
    mounted_ = false;
    return true;
}

bool LoopImage::mountAgain(bool anotherDevice) {
    if (mounted_) {
        return false;
    }
    if (anotherDevice) {
        const std::string old = loop_;
        if (!attach()) {
            return false;
        }
        if (succeeds("losetup -d " + shellQuoted(old))) {
            loops_.erase(std::find(loops_.begin(), loops_.end(), old));
        }
        if (major(last_) == 0 && !hold(last_)) {
            unavailable_ = "the device number it was on cannot be held";
            return false;
        }
    }
    return mount();
}

bool LoopImage::hold(dev_t number) {
    for (int n = 0; n < 64; ++n) {
        const std::string holder = dir_.mkdir("holder" + std::to_string(holders_.size()));
        if (::mount("tmpfs", holder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return false;
        }
        holders_.push_back(holder);
        struct stat info {};
        if (::stat(holder.c_str(), &info) == 0 && info.st_dev == number) {
            return true;
        }
    }
    return false;
}

}  // namespace TestSupport
