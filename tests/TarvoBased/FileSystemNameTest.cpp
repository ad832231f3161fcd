// Where the system does not tell a file system's UUID (Linux before 6.5),
// the UUID udev lists in /dev/disk/by-uuid names it: read from such a
// folder of links, it is the name the system's own UUID gives, for the
// device it lists and no other.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "FileIdentity.h"
#include "FileSystemName.h"
#include "LoopImage.h"
#include "TestPicture.h"
#include "TestSupport.h"

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

TEST(FileSystemName, TheUuidUdevListsIsTheOneTheSystemTells) {
    TestSupport::LoopImage disk("xfs", "-q -f", 300);
    if (!disk.unavailable().empty()) {
        GTEST_SKIP() << "cannot mount a file system image here: " << disk.unavailable();
    }
    const std::string uuid = trimmed(TestPicture::commandOutput(
        "blkid -p -s UUID -o value " + TestPicture::shellQuoted(disk.loopDevice())));
    ASSERT_EQ(uuid.size(), 36u) << "blkid gave \"" << uuid << "\"";
    std::string expected = "u";
    for (const char c : uuid) {
        if (c != '-') {
            expected += c;
        }
    }
    TestSupport::TempDir links;
    ASSERT_EQ(::symlink("/dev/null", links.file("0a1b2c3d-0000-4000-8000-000000000000").c_str()),
              0);
    ASSERT_EQ(::symlink(disk.loopDevice().c_str(), links.file(uuid).c_str()), 0);

    EXPECT_EQ(TarvoBased::uuidListedIn(links.path(), disk.device()), expected);
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_EQ(TarvoBased::uuidListedIn(links.path(), null.st_rdev), "");
    TarvoBased::FileIdentity folder;
    ASSERT_TRUE(TarvoBased::identify(disk.folder(), &folder));
    if (!folder.fileSystem.empty()) {
        EXPECT_EQ(folder.fileSystem, expected) << "the name the system's UUID gives";
    }
}
