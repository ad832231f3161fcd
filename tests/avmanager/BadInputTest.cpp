// Files the AV manager cannot read give no importer and a reason in the
// thread's error object: never a crash, never an invented stream.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EngineHandles.h"
#include "TestMedia.h"
#include "TestSupport.h"

namespace {

using EngineHandles::ImporterPtr;

// One row of the table: a maker for the bad file, and the error its import must leave behind.
struct BadInput {
    const char* name;
    // Makes the file in folder and answers its path.
    std::string (*make)(const TestSupport::TempDir& folder);
    // The code must match exactly, while reasonPart need only occur somewhere in the message.
    int code;
    const char* reasonPart;
};

std::string emptyFile(const TestSupport::TempDir& folder) {
    return folder.write("empty.mp4", "");
}

std::string textFile(const TestSupport::TempDir& folder) {
    return folder.write("notes.mp4", "This is a shopping list, not a movie.\nMilk\nBread\n");
}

// An MP4 written with its index (moov) at the end, cut before the index.
std::string cutMp4(const TestSupport::TempDir& folder) {
    // Starts from a good file, so that the missing index is the only thing wrong with it.
    const std::string whole = TestMedia::path(TestMedia::Fixture::Mp4);
    const std::string content = TestSupport::readFile(whole);
    const size_t moov = content.find("moov");
    // With the index in front, the kept half could still hold it and the case would test something
    // else.
    EXPECT_NE(moov, std::string::npos);
    EXPECT_GT(moov, content.find("mdat")) << "the fixture must keep its index at the end";
    // Half the bytes stay, 500 of 1000 for example, so the end of the file, where the index lies,
    // is lost.
    return folder.write("cut.mp4", content.substr(0, content.size() / 2));
}

std::string timelineFile(const TestSupport::TempDir& folder) {
    return folder.write("edit.seix", "<?xml version=\"1.0\"?><timeline/>");
}

std::string missingFile(const TestSupport::TempDir& folder) {
    // Only a path is formed here and nothing is written, so opening it fails in the system call.
    return folder.file("gone.mp4");
}

std::string folderPath(const TestSupport::TempDir& folder) {
    // The folder bears a movie's extension, so its name alone cannot give it away.
    return folder.mkdir("movies.mp4");
}

// The makers use different names, so all rows can share one temporary folder without meeting each
// other's files.
const BadInput kBadInputs[] = {
    {"zero-byte file", emptyFile, ERR_BAD_FORMAT, "is empty"},
    {"text named .mp4", textFile, ERR_BAD_FORMAT, "not a media file"},
    {"MP4 cut before its index", cutMp4, ERR_BAD_FORMAT, "moov"},
    {"missing file", missingFile, ERR_SYSTEM_CALL, "No such file or directory"},
    {"folder", folderPath, ERR_BAD_PARAM, "is a folder"},
    {"timeline of another design", timelineFile, ERR_BAD_FORMAT, "is unreadable"},
};

TEST(BadInputs, GiveNoImporterAndAClearReason) {
    TestSupport::TempDir folder;
    auto manager = EngineHandles::makeManager();
    ASSERT_NE(manager, nullptr);
    for (const BadInput& input : kBadInputs) {
        SCOPED_TRACE(input.name);
        const std::string path = input.make(folder);
        // The error object outlives each import, so it is cleared here; otherwise a row that set
        // no error could pass on the code of the row before it.
        GetTarvoException()->Clear();
        ImporterPtr importer(manager->CreateImporterByFile(path.c_str()));
        EXPECT_EQ(importer, nullptr);
        ITarvoException* error = GetTarvoException();
        EXPECT_EQ(error->GetCode(), input.code);
        const std::string message = error->GetMessage();
        EXPECT_NE(message.find(input.reasonPart), std::string::npos) << message;
        // The message must also name the refused path, not only the reason.
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
}

// Three kinds of bad argument keep three different codes: a null pointer, an empty path, and an
// address whose scheme is not a file's.
TEST(BadInputs, NullPathAndForeignSchemeAreRefused) {
    auto manager = EngineHandles::makeManager();
    EXPECT_EQ(manager->CreateImporterByFile(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    EXPECT_EQ(manager->CreateImporterByFile(""), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    EXPECT_EQ(manager->CreateImporterByFile("http://example.invalid/movie.mp4"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
}

// The file itself is good and each query asks for one number it does not have, so the code is
// ERR_NOT_FOUND and not ERR_BAD_FORMAT.
TEST(BadInputs, LocatorNamingAStreamTheFileLacksIsRefused) {
    auto manager = EngineHandles::makeManager();
    const std::string path = TestMedia::path(TestMedia::Fixture::Mp4);
    for (const std::string query : {"movieid=3", "vstreamid=2", "astreamid=9"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(manager->CreateImporterByFile((path + "?" + query).c_str()), nullptr);
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    }
}

TEST(BadInputs, UnreadableFileIsRefusedForAnOrdinaryUser) {
    TestSupport::TempDir folder;
    const std::string path = folder.file("locked.mp4");
    std::filesystem::copy_file(TestMedia::path(TestMedia::Fixture::Mp4), path);
    // Mode 0 takes reading away from the owner too. Root passes over permission bits, so the
    // import has to run as an ordinary user to be refused.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // The checks are joined into one bool because that is all the callback can answer; the manager
    // is made inside it, so that it works wholly under the unprivileged user.
    const TestSupport::Unprivileged outcome = TestSupport::runUnprivileged([&] {
        auto manager = EngineHandles::makeManager();
        if (!manager) {
            return false;
        }
        ImporterPtr importer(manager->CreateImporterByFile(path.c_str()));
        const std::string message = GetTarvoException()->GetMessage();
        return importer == nullptr && GetTarvoException()->GetCode() == ERR_SYSTEM_CALL &&
               message.find("Permission denied") != std::string::npos;
    });
    // Where no such user can be had the case proves nothing, so it is skipped and not failed.
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user to run as";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
}

}  // namespace
