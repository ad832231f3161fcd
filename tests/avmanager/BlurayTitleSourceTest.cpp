// Blu-ray clips in the AV manager: a clip inside a disc image imports as the
// folder's clip does, a protected disc's clip is refused, and a title's
// timeline (one item per clip, as the Blu-ray task writes it) plays its clips
// one after another, telling the item-changed callback of each clip's source.
#include <gtest/gtest.h>

#include <vector>

#include "AVBased/avsource.h"
#include "AVBased/timeline.h"
#include "BlurayFixtures.h"
#include "EngineHandles.h"
#include "TestSupport.h"

namespace {

using EngineHandles::ImporterPtr;
using EngineHandles::SourcePtr;
namespace fx = BlurayFixtures;

// The same path is formed for a folder and for a disc image, as if the image were a folder: disc
// "/d" and id "00001" give "/d/BDMV/STREAM/00001.m2ts".
std::string clip(const std::string& disc, const char* id) {
    return disc + "/BDMV/STREAM/" + id + ".m2ts";
}

// Remembers the items whose sources the timeline made, and switches each to
// the French sound as the Blu-ray task's callback switches to the chosen
// streams.
class Switcher : public AVBased::IOnItemChangedCallBack {
public:
    bool OnItemChanged(AVBased::ISimpleEditTimeLine*, int itemIndex,
                       AVBased::IAVSource* source) override {
        // A call without a source is noted as -1, so it shows up in the list of items and makes
        // the comparison with {0, 1} fail.
        items.push_back(source != nullptr ? itemIndex : -1);
        if (source == nullptr) {
            return false;
        }
        auto* track = static_cast<AVBased::IChangeTrack*>(
            source->GetInterface(AVBased::SOURCE_INTERFACE_CHANGE_TRACK));
        // Counts only the switches that succeeded, so a source without the interface, or one that
        // refuses the stream, leaves the count short.
        switched = switched + (track != nullptr && track->SetAudioStreamID(fx::kFrenchPid) ? 1 : 0);
        return true;
    }
    std::vector<int> items;
    int switched = 0;
};

// The parameter is "folder" or "image", and each test runs once with either form of the same disc.
class BlurayTitleSourceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
        // rely on disc_ and manager_ being set.
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
        disc_ = GetParam() == "image" ? fx::discImage() : fx::discFolder();
        ASSERT_FALSE(disc_.empty());
        manager_ = EngineHandles::makeManager();
        ASSERT_NE(manager_, nullptr);
    }

    // Title 1's timeline, written through the edit importer as the Blu-ray
    // task writes it.
    std::string titleTimeline() {
        ImporterPtr edit(manager_->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
            edit->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
        EXPECT_TRUE(timeline->Initialize());
        // The ends are in milliseconds, and both items start at 0, so the two clips together make
        // 7000 ms.
        const struct {
            const char* id;
            int endMs;
        } clips[] = {{"00001", 4000}, {"00002", 3000}};
        for (const auto& c : clips) {
            // The query picks movie 0 and the streams by their PIDs. It names the English sound,
            // so the Switcher's change to French is a real change. The string is a named variable
            // because info keeps only a pointer to its text.
            const std::string url = clip(disc_, c.id) +
                                    "?movieid=0&vstreamid=" + std::to_string(fx::kVideoPid) +
                                    "&astreamid=" + std::to_string(fx::kEnglishPid);
            AVBased::SEItemInfo info;
            info.url = url.c_str();
            info.trimStart = 0;
            info.trimEnd = c.endMs;
            // The index answered here is the one SetItemSourceInfo needs to describe the same
            // item.
            const int index = timeline->InsertItem2(-1, &info);
            EXPECT_GE(index, 0) << GetTarvoException()->GetMessage();
            AVBased::SEItemFormat format;
            format.durationMs = c.endMs;
            format.width = fx::kWidth;
            format.height = fx::kHeight;
            EXPECT_TRUE(timeline->SetItemSourceInfo(index, &format));
        }
        const std::string path = dir_.file("title.seix");
        EXPECT_TRUE(timeline->SaveToFile(path.c_str())) << GetTarvoException()->GetMessage();
        return path;
    }

    std::string disc_;
    TestSupport::TempDir dir_;
    // Declared last, the manager is destroyed first, before the temporary folder that holds the
    // timeline file.
    EngineHandles::ManagerPtr manager_;
};

TEST_P(BlurayTitleSourceTest, AClipImportsWithItsStreams) {
    ImporterPtr importer(manager_->CreateImporterByFile(clip(disc_, "00001").c_str()));
    ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    ASSERT_NE(movie, nullptr);
    // A fatal check, since the lines below index the streams up to 3.
    ASSERT_EQ(movie->streamCount, 4u);
    // The order matters as well as the ids: video, English, French, then the subtitles.
    const int ids[] = {fx::kVideoPid, fx::kEnglishPid, fx::kFrenchPid, fx::kSubtitlePid};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(movie->streams[i].id, ids[i]) << i;
    }
    EXPECT_STREQ(movie->streams[3].codec, "pgssub");
}

TEST_P(BlurayTitleSourceTest, ATitlesTimelinePlaysItsClipsOneAfterAnother) {
    ImporterPtr title(manager_->CreateImporterByFile(titleTimeline().c_str()));
    ASSERT_NE(title, nullptr) << GetTarvoException()->GetMessage();
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        title->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    ASSERT_NE(timeline, nullptr);
    // Declared before the source, the switcher is destroyed after it, so the source never outlives
    // the callback it may call. It is set before the source is made so that the first item's
    // change is not missed.
    Switcher switcher;
    ASSERT_TRUE(timeline->SetItemChangedCallBack(&switcher));
    SourcePtr source(title->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    std::vector<int> stamps;
    for (;;) {
        AVBased::ReadFrameResult result;
        // The loop ends at the first read that fails, and the end of the data is the only accepted
        // cause; any other error fails the test.
        if (!source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1)) {
            EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
            break;
        }
        stamps.push_back(result.timeStampMs);
    }
    // One call for each clip, in playing order, and both of them switched their sound.
    EXPECT_EQ(switcher.items, (std::vector<int>{0, 1}));
    EXPECT_EQ(switcher.switched, 2);
    // At 25 pictures a second a length of 7 seconds gives 175; the added 0.5 makes the cast round
    // to the nearest whole number instead of cutting off.
    ASSERT_EQ(stamps.size(), static_cast<size_t>(fx::kTitle1Length * 25 + 0.5));
    for (size_t i = 1; i < stamps.size(); ++i) {
        // 1000 / 25 is 40 ms, with 1 ms allowed for rounding. The check also spans the join of the
        // clips, so stamps that started again at 0 or left a gap there would fail.
        EXPECT_NEAR(stamps[i] - stamps[i - 1], 40, 1) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, BlurayTitleSourceTest,
                         ::testing::Values("folder", "image"));

// Stands outside the fixture because it builds its own discs and does not depend on the folder or
// image parameter.
TEST(BlurayClipImport, ClipsOfProtectedDiscsAreRefused) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
    for (const char* kind : {"AACS", "BD+"}) {
        const std::string disc = fx::encryptedDisc(kind);
        ASSERT_FALSE(disc.empty());
        ImporterPtr importer(manager->CreateImporterByFile(clip(disc, "00001").c_str()));
        EXPECT_EQ(importer, nullptr) << kind;
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE) << kind;
        // The message must name the protection found, so a general refusal is not enough.
        EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find(kind), std::string::npos)
            << GetTarvoException()->GetMessage();
    }
}

}  // namespace
