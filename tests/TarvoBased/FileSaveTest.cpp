// A file saved whole (FileSave) replaces the file at its target when the
// save began, and only that file: one another program saved there while the
// new content was written, or put there where there was none, stays, and
// the save fails leaving nothing of its own, nor a note in its record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FileSave.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

namespace {

// Writes text whole through save's descriptor.
bool fill(const TarvoBased::FileSave& save, const std::string& text) {
    return save.fd() >= 0 &&
           ::write(save.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

TEST(FileSave, ReplacesOnlyTheFileThereWhenTheSaveBegan) {
    TestSupport::PrivateRunHome home;
    const struct Case {
        const char* name;
        const char* before;  // at the target when the save begins; null: nothing
        // What another program does while the content is written, in dir.
        std::function<void(TestSupport::TempDir& dir)> meanwhile;
        int commit;         // what commit answers
        const char* after;  // the target's content after it
    } cases[] = {
        {"the file there all along", "old", nullptr, 0, "new"},
        {"no file before", nullptr, nullptr, 0, "new"},
        {"another program saved the target meanwhile", "old",
         [](TestSupport::TempDir& dir) {
             dir.write("other", "another's");
             ASSERT_EQ(std::rename(dir.file("other").c_str(), dir.file("target").c_str()), 0);
         },
         EEXIST, "another's"},
        {"a file put where there was none", nullptr,
         [](TestSupport::TempDir& dir) { dir.write("target", "another's"); }, EEXIST, "another's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const std::string target = dir.file("target");
        if (c.before != nullptr) {
            dir.write("target", c.before);
        }
        {
            TarvoBased::FileSave save(target);
            ASSERT_TRUE(fill(save, "new"));
            if (c.meanwhile) {
                c.meanwhile(dir);
            }
            EXPECT_EQ(save.commit(), c.commit);
        }
        EXPECT_EQ(TestSupport::readFile(target), c.after);
        EXPECT_EQ(TestSupport::namesIn(dir.path()), std::vector<std::string>{"target"});
        // Nothing of the save is left to sweep: its record went with its notes.
        EXPECT_EQ(TestSupport::namesIn(home.records()), std::vector<std::string>{});
    }
}

// Again where no mark tells files apart and rename takes no flags (FAT
// through FUSE; here the file system shim): the file there when the save
// began is proven by the descriptor the save holds on it.
TEST(FileSaveWithoutMarks, OnlyTheFileThereWhenTheSaveBeganIsReplaced) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run =
        TestSupport::runOwnTests("FileSave.*",
                                 {{"LD_PRELOAD", FS_SHIM_PRELOAD},
                                  {"FS_SHIM_NO_MARKS", root.path()},
                                  {"FS_SHIM_NO_LINKS", root.path()},
                                  {"TMPDIR", root.path()}},
                                 120000);
    EXPECT_TRUE(run.passed("FileSave.ReplacesOnlyTheFileThereWhenTheSaveBegan")) << run.output;
}
