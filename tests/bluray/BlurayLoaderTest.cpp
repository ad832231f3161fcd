// libvessari.so as the program loads it (dlopen, CreateBDLoader): the
// titles, chapters, clips and movies of the test disc, protected and broken
// discs, the load stages and a cancelled load.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/bdloader.h"
#include "BlurayFixtures.h"
#include "TarvoRuntime.h"

namespace {

namespace fx = BlurayFixtures;

CreateBDLoaderFunc factory() {
    const char* bin = std::getenv("TARVO_BIN_DIR");
    const std::string path =
        std::string(bin != nullptr ? bin : ".") + "/" + AVBased::BDLOADER_LIBRARY;
    void* library = dlopen(path.c_str(), RTLD_NOW);
    return library == nullptr
               ? nullptr
               : reinterpret_cast<CreateBDLoaderFunc>(dlsym(library, AVBased::BDLOADER_FACTORY));
}

struct LoaderDeleter {
    void operator()(AVBased::IBDLoader* loader) const {
        if (loader != nullptr) {
            loader->Release();
        }
    }
};
using LoaderPtr = std::unique_ptr<AVBased::IBDLoader, LoaderDeleter>;

std::vector<std::string> texts(IStrings* list) {
    std::vector<std::string> out;
    if (list == nullptr) {
        return out;
    }
    for (int i = 0; i < list->GetCount(); ++i) {
        out.push_back(list->Item(i)->GetStr());
    }
    list->Release();
    return out;
}

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
        const CreateBDLoaderFunc create = factory();
        ASSERT_NE(create, nullptr) << dlerror();
        loader_.reset(create());
        ASSERT_NE(loader_, nullptr);
    }
    std::string disc(const std::string& kind) const {
        return kind == "image" ? fx::discImage() : fx::discFolder();
    }
    LoaderPtr loader_;
};

class BlurayLoaderTest : public LoaderFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(BlurayLoaderTest, TitlesChaptersAndClipsAreTheDiscs) {
    const std::string path = disc(GetParam());
    ASSERT_TRUE(loader_->OpenDisc(path.c_str())) << GetTarvoException()->GetMessage();
    const AVBased::BDDiscInfo* info = loader_->GetDiscInfo(0);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->scrambled);
    EXPECT_STREQ(info->name, GetParam() == "image" ? fx::kVolumeName : "disc");

    EXPECT_EQ(texts(loader_->GetPlaylistTitles()),
              (std::vector<std::string>{"00000.mpls", "00001.mpls"}));
    const AVBased::BDChapter* title = loader_->GetTitleItem("00000.mpls");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->duration, fx::kTitle1Length, 0.001);
    ASSERT_EQ(title->clipCount, 2u);
    EXPECT_EQ(std::string(title->clipPaths->Item(1)->GetStr()), path + "/BDMV/STREAM/00002.m2ts");
    EXPECT_NEAR(title->outTimes[0], fx::kClip1Length, 0.001);
    EXPECT_NEAR(title->outTimes[1], fx::kClip2Length, 0.001);

    int count = 0;
    const AVBased::BDChapter* chapters = loader_->GetChapterList("00000.mpls", &count);
    ASSERT_EQ(count, fx::kTitle1Chapters);
    ASSERT_NE(chapters, nullptr);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(chapters[i].opaque, fx::kTitle1ChapterStarts[i], 0.001) << i;
    }
    // Chapter 2 lies in clip 1, chapter 3 starts clip 2.
    EXPECT_EQ(chapters[1].clipCount, 1u);
    EXPECT_NEAR(chapters[1].inTimes[0], 2.0, 0.001);
    EXPECT_NEAR(chapters[1].outTimes[0], 4.0, 0.001);
    EXPECT_EQ(std::string(chapters[2].clipPaths->Item(0)->GetStr()),
              path + "/BDMV/STREAM/00002.m2ts");
    EXPECT_NEAR(chapters[3].duration, 1.0, 0.001);

    EXPECT_TRUE(loader_->QueryPlaylist("00000.mpls"));
    const AVBased::MovieInfo* movie = loader_->GetMovieInfo(title->clipPaths->Item(0)->GetStr());
    ASSERT_NE(movie, nullptr) << GetTarvoException()->GetMessage();
    ASSERT_EQ(movie->streamCount, 4u);
    const struct {
        int id, type;
        const char* codec;
        const char* language;
        int channels;
    } expected[] = {
        {fx::kVideoPid, AVBased::STREAM_TYPE_VIDEO, "h264", nullptr, 0},
        {fx::kEnglishPid, AVBased::STREAM_TYPE_AUDIO, "ac3", "eng", 2},
        {fx::kFrenchPid, AVBased::STREAM_TYPE_AUDIO, "ac3", "fra", 1},
        {fx::kSubtitlePid, AVBased::STREAM_TYPE_SUBTITLE, "pgssub", "eng", 0},
    };
    for (unsigned i = 0; i < 4; ++i) {
        const AVBased::StreamInfo& s = movie->streams[i];
        EXPECT_EQ(s.id, expected[i].id) << i;
        EXPECT_EQ(s.type, expected[i].type) << i;
        EXPECT_STREQ(s.codec, expected[i].codec) << i;
        if (expected[i].language != nullptr) {
            EXPECT_STREQ(s.language, expected[i].language) << i;
        }
        EXPECT_EQ(s.channels, expected[i].channels) << i;
    }
    EXPECT_EQ(movie->streams[0].width, fx::kWidth);
    EXPECT_NEAR(movie->streams[0].duration, fx::kClip1Length, 0.05);

    const std::vector<std::string> files = texts(loader_->GetTitles());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], path + "/BDMV/STREAM/00001.m2ts");
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, BlurayLoaderTest, ::testing::Values("folder", "image"));

using BlurayLoaderFaultTest = LoaderFixture;

TEST_F(BlurayLoaderFaultTest, AProtectedDiscOpensAsScrambledAndNothingOfItIsRead) {
    const std::string path = fx::encryptedDisc("AACS");
    ASSERT_TRUE(loader_->OpenDisc(path.c_str())) << GetTarvoException()->GetMessage();
    ASSERT_TRUE(loader_->GetDiscInfo(0)->scrambled);
    const AVBased::BDChapter* title = loader_->GetTitleItem("00000.mpls");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(loader_->GetMovieInfo(title->clipPaths->Item(0)->GetStr()), nullptr);
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find("AACS"), std::string::npos);
    EXPECT_FALSE(loader_->QueryPlaylist("00000.mpls"));
}

TEST_F(BlurayLoaderFaultTest, BrokenDiscsAreRefusedOrOfferedWithTheirBrokenTitlesNamed) {
    EXPECT_FALSE(loader_->OpenDisc(fx::emptyDisc().c_str()));
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find("index.bdmv"), std::string::npos);
    EXPECT_EQ(loader_->GetDiscInfo(0), nullptr) << "no disc is open after a failed open";

    // An image cut short before its clip information plays nothing: it is
    // refused with each title's problem.
    EXPECT_FALSE(loader_->OpenDisc(fx::cutImage(fx::kImageCutInClipInfo).c_str()));
    const std::string cut = GetTarvoException()->GetMessage();
    EXPECT_NE(cut.find("has no title that can be played (00000.mpls: "), std::string::npos) << cut;
    EXPECT_NE(cut.find("the image is cut short"), std::string::npos) << cut;

    // The title that misses a clip keeps its place and says why it cannot
    // be played; the other title is offered as on the whole disc.
    ASSERT_TRUE(loader_->OpenDisc(fx::missingClipDisc().c_str()));
    EXPECT_EQ(texts(loader_->GetPlaylistTitles()),
              (std::vector<std::string>{"00000.mpls", "00001.mpls"}));
    EXPECT_EQ(loader_->GetTitleItem("00000.mpls"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_FORMAT);
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find("00002.m2ts is missing"),
              std::string::npos)
        << GetTarvoException()->GetMessage();
    int count = -1;
    EXPECT_EQ(loader_->GetChapterList("00000.mpls", &count), nullptr);
    EXPECT_FALSE(loader_->QueryPlaylist("00000.mpls"));
    ASSERT_NE(loader_->GetTitleItem("00001.mpls"), nullptr);
    EXPECT_NEAR(loader_->GetTitleItem("00001.mpls")->duration, fx::kTitle2Length, 0.01);
    EXPECT_EQ(loader_->GetTitleItem("00009.mpls"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    EXPECT_EQ(loader_->GetMovieInfo("/nowhere/BDMV/STREAM/00009.m2ts"), nullptr);
}

TEST_F(BlurayLoaderFaultTest, TheFilterOffersEveryPlayListWhenAskedTo) {
    loader_->SetTitleFilter(false, 0);
    ASSERT_TRUE(loader_->OpenDisc(fx::discFolder().c_str()));
    EXPECT_EQ(texts(loader_->GetPlaylistTitles()).size(), 4u);
}

TEST_F(BlurayLoaderFaultTest, TheLoadIsToldInStagesAndCanBeCancelled) {
    struct Seen {
        std::vector<int> stages;
        int stopAt = -1;
    } seen;
    const AVBased::BDLoadProgressCallback callback = [](void* context, int stage, int,
                                                        unsigned percent) {
        auto* s = static_cast<Seen*>(context);
        s->stages.push_back(stage);
        EXPECT_LE(percent, 100u);
        return stage != s->stopAt;
    };
    ASSERT_TRUE(loader_->SetProgressCallback(callback, &seen));
    ASSERT_TRUE(loader_->OpenDisc(fx::discFolder().c_str()));
    ASSERT_FALSE(seen.stages.empty());
    EXPECT_EQ(seen.stages.front(), 0);
    EXPECT_EQ(seen.stages.back(), 15);

    seen.stages.clear();
    seen.stopAt = 13;
    EXPECT_FALSE(loader_->OpenDisc(fx::discFolder().c_str()));
    EXPECT_EQ(seen.stages.back(), 14);
}

}  // namespace
