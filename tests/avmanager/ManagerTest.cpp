// The AV manager's options, the kinds of object it cannot make yet, and the
// importers it keeps.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <string>

#include "EngineHandles.h"
#include "TestMedia.h"

namespace {

using EngineHandles::ImporterPtr;

// The size goes in as the buffer's capacity and comes back as the length of the text without its
// closing zero. The checks are non-fatal, so a failed read still returns whatever the zeroed
// buffer holds.
std::string option(AVBased::IAVManager* manager, const char* name) {
    char buffer[256] = {};
    int size = sizeof buffer;
    EXPECT_TRUE(manager->GetOption(name, buffer, &size)) << GetTarvoException()->GetMessage();
    EXPECT_EQ(size, static_cast<int>(std::strlen(buffer)));
    return buffer;
}

TEST(AVManagerOptions, GpuSupportedIsAProbedDecimalMask) {
    auto manager = EngineHandles::makeManager();
    ASSERT_NE(manager, nullptr);
    const std::string supported = option(manager.get(), AVBased::AVMANAGER_OPTION_GPU_SUPPORTED);
    // std::stoi throws on an empty string, so an empty answer has to stop the test here.
    ASSERT_FALSE(supported.empty());
    const int mask = std::stoi(supported);
    // Turning the number back into text must give the same characters, which rules out leading
    // zeros, spaces or trailing text that std::stoi would let pass: "06" would come back as "6".
    EXPECT_EQ(std::to_string(mask), supported);
    // 6 is binary 110, so the mask may be 0, 2, 4 or 6. A 1, an 8 or a negative number leaves bits
    // standing outside it.
    EXPECT_EQ(mask & ~6, 0) << "only the two encoding bits exist";
    // Asked the way the main window asks: a zeroed 10-byte buffer.
    char buffer[10] = {};
    int size = 10;
    ASSERT_TRUE(manager->GetOption(AVBased::AVMANAGER_OPTION_GPU_SUPPORTED, buffer, &size));
    EXPECT_EQ(std::string(buffer), supported);

    // The option is read-only. Even "6", which fits the mask, is refused for the manager's state
    // rather than as a bad value, and the probed answer stays the same.
    EXPECT_FALSE(manager->SetOption(AVBased::AVMANAGER_OPTION_GPU_SUPPORTED, "6"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    EXPECT_EQ(option(manager.get(), AVBased::AVMANAGER_OPTION_GPU_SUPPORTED), supported);
}

TEST(AVManagerOptions, SetAndGet) {
    auto manager = EngineHandles::makeManager();
    EXPECT_EQ(option(manager.get(), AVBased::AVMANAGER_OPTION_GPU_ENABLED), "0");
    EXPECT_TRUE(manager->SetOption(AVBased::AVMANAGER_OPTION_GPU_ENABLED, "5"));
    EXPECT_EQ(option(manager.get(), AVBased::AVMANAGER_OPTION_GPU_ENABLED), "5");
    // A value has to be a whole number in range with nothing around it: "8" and "-1" are out of
    // range, and "1 " fails for its trailing space alone.
    for (const char* bad : {"", "x", "8", "-1", "1 "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(manager->SetOption(AVBased::AVMANAGER_OPTION_GPU_ENABLED, bad));
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    }
    // None of the five refusals may disturb the value set before them.
    EXPECT_EQ(option(manager.get(), AVBased::AVMANAGER_OPTION_GPU_ENABLED), "5");

    const std::string fonts = "/opt/app/fonts.conf";
    EXPECT_TRUE(manager->SetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, fonts.c_str()));
    EXPECT_EQ(option(manager.get(), AVBased::AVMANAGER_OPTION_FONT_CONFIG), fonts);

    // An unknown name is told apart from a bad value of a known option: ERR_NOT_FOUND here,
    // ERR_BAD_PARAM above. Reading and writing agree on this, and a null name has a code of its
    // own.
    EXPECT_FALSE(manager->SetOption("colour", "blue"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    char buffer[8];
    int size = sizeof buffer;
    EXPECT_FALSE(manager->GetOption("colour", buffer, &size));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    EXPECT_FALSE(manager->SetOption(nullptr, "1"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
}

// Covers the two-call pattern: a first call with too little room learns the size, a second one
// with that size gets the text.
TEST(AVManagerOptions, BufferTooSmallTellsTheSizeNeeded) {
    auto manager = EngineHandles::makeManager();
    const std::string fonts = "/usr/share/app/fonts.conf";
    ASSERT_TRUE(manager->SetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, fonts.c_str()));
    char buffer[64];
    // The filler shows whether a refused call wrote a partial text into the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    int size = static_cast<int>(fonts.size());  // one short: no room for the zero
    EXPECT_FALSE(manager->GetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, buffer, &size));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BUFFER_TOO_SMALL);
    // On failure the size counts the closing zero, on success it does not. The path has 25
    // characters, so the refused call answers 26 and the one that works answers 25.
    EXPECT_EQ(size, static_cast<int>(fonts.size()) + 1);
    EXPECT_EQ(buffer[0], 'x');
    // The size the refusal left behind is passed back unchanged as the capacity, so exactly the
    // size asked for must be enough.
    EXPECT_TRUE(manager->GetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, buffer, &size));
    EXPECT_EQ(std::string(buffer), fonts);
    EXPECT_EQ(size, static_cast<int>(fonts.size()));
}

TEST(AVManagerObjects, UnknownKindsAnswerNullWithAReason) {
    auto manager = EngineHandles::makeManager();
    // Starts from an empty error, so that the message looked at next can only come from the calls
    // below.
    GetTarvoException()->Clear();
    EXPECT_EQ(manager->CreateImporter("NoSuchImporter"), nullptr);
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find("Unknown"), std::string::npos);
    EXPECT_EQ(manager->CreateAVProc("sparkles"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    // The message has to name the kind that was asked for, not just say that something was
    // missing.
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find("sparkles"), std::string::npos);
    EXPECT_EQ(manager->GetVfwCodec("VFW::xvid"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
}

TEST(AVManagerObjects, ImporterBasics) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer(
        manager->CreateImporterByFile(TestMedia::path(TestMedia::Fixture::Avi).c_str()));
    ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    // A successful creation must leave no error code behind, even if it tried something that
    // failed on the way.
    EXPECT_EQ(GetTarvoException()->GetCode(), 0);
    EXPECT_STREQ(importer->GetImporterInfo()->name, "MediaFileImporter");
    EXPECT_TRUE(importer->PrepareRawSource());
    EXPECT_TRUE(importer->SupportsMultipleSources());
    // An importer made from a file already has its source, so opening another is a matter of
    // state, although it has just said that it supports multiple sources.
    EXPECT_FALSE(importer->OpenSource("/dev/sr0"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    EXPECT_FALSE(importer->Reset(0));
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    ASSERT_NE(movie, nullptr);
    const std::string name = movie->name;
    // The movie's name keeps the file's extension with its dot, while secondText holds the
    // extension without it.
    EXPECT_EQ(name.substr(name.size() - 4), ".avi");
    EXPECT_STREQ(movie->secondText, "avi");
    // A file without chapters still answers the interface, with none.
    auto* chapters = static_cast<AVBased::IChapterInfoName*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_CHAPTERS));
    ASSERT_NE(chapters, nullptr);
    EXPECT_EQ(chapters->GetChapterCount(), 0);
    // With a count of zero, index 0 is already out of range: the answer is null with
    // ERR_BAD_INDEX.
    EXPECT_EQ(chapters->GetChapter(0), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_INDEX);
}

TEST(AVManagerObjects, ManyImportersAndReleaseOfTheUnused) {
    auto manager = EngineHandles::makeManager();
    const std::string path = TestMedia::path(TestMedia::Fixture::Mp4);
    // More importers than the process may open files: an importer keeps no
    // file open.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Copying the saved limits keeps the hard limit as it was. Only the soft one goes down, which
    // lets the process raise it again at the end without special rights.
    rlimit lowered = saved;
    lowered.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<AVBased::IAVImporter*> importers;
    // 300 importers against a limit of 128: if each kept its file open, creation would fail well
    // before the loop ends.
    for (int i = 0; i < 300; ++i) {
        AVBased::IAVImporter* importer = manager->CreateImporterByFile(path.c_str());
        ASSERT_NE(importer, nullptr) << i << ": " << GetTarvoException()->GetMessage();
        importers.push_back(importer);
    }
    // Frees the 150 importers at even positions. The odd ones are plain pointers that nothing in
    // the test frees, so they stay in use during the release below.
    for (size_t i = 0; i < importers.size(); i += 2) {
        importers[i]->Free();
    }
    manager->ReleaseUselessImporters();
    // The importers still held are untouched.
    for (size_t i = 1; i < importers.size(); i += 2) {
        ASSERT_EQ(importers[i]->GetMovieCount(), 1);
        ASSERT_EQ(importers[i]->GetMovieInfo(0)->streamCount, 2u);
    }
    // The limit belongs to the whole process, so it is put back for the tests that run after this
    // one.
    setrlimit(RLIMIT_NOFILE, &saved);
    // The rest go with the manager.
}

}  // namespace
