// A small file system image made at test time (mkfs.<type>), attached to a
// loop device and mounted on a folder of its own, that a test can unmount
// and mount again: on the same loop device, or on another one, as a disk
// that comes up as another device. At the end of the object it is
// unmounted and every loop device it was attached to is detached. Mounting
// takes the right to (root, and a machine that allows loop devices): where
// that or the mkfs is missing, unavailable() says why, for the test to skip
// with.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace TestSupport {

class LoopImage {
public:
    // An image of megabytes (a sparse file) made by "mkfs.<type> <options>"
    // and mounted.
    LoopImage(const std::string& type, const std::string& options, int megabytes);
    ~LoopImage();
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    // "" when the image was made and mounted; else why it was not.
    const std::string& unavailable() const { return unavailable_; }
    const std::string& folder() const { return folder_; }
    // The device number the file system is mounted on now (0: not mounted).
    dev_t device() const;
    // The loop device it is attached to ("/dev/loop<n>").
    const std::string& loopDevice() const { return loop_; }

    // Unmounts it; it stays attached to its loop device.
    bool unmount();
    // Mounts it again on its folder: on the loop device it was on, or with
    // anotherDevice on a loop device it was never on (attached before the
    // old one is detached, so the number cannot come back), and where the
    // file system takes a device number of its own at each mount (btrfs),
    // with the number it had held by another mount meanwhile. False, with
    // why in unavailable(), when it cannot.
    bool mountAgain(bool anotherDevice);

private:
    bool attach();
    bool mount();
    // Mounts small tmpfs file systems until one takes the device number
    // number, which the system hands out again to the next mount.
    bool hold(dev_t number);

    TempDir dir_;
    std::string type_;
    std::string image_;
    std::string folder_;
    std::string loop_;                // the loop device it is on
    std::vector<std::string> loops_;  // every one it is attached to
    std::vector<std::string> holders_;
    dev_t last_ = 0;  // the device number it was last on
    bool mounted_ = false;
    std::string unavailable_;
};

}  // namespace TestSupport
