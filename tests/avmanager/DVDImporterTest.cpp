// The "DVDImporter" on the test disc: the load with its stages, title sets
// and titles as the program reads them, one movie per title, damaged and
// scrambled discs, and raw sources of a title with their audio track and
// subpicture switched through IDVDControl.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DiscFixtures.h"
#include "EngineHandles.h"
#include "SourceReading.h"
#include "TestSupport.h"

namespace {

using EngineHandles::ImporterPtr;
using EngineHandles::SourcePtr;

// The tests share one path: a manager creates a DVD importer, a Load is attached to the importer's
// loader, and a folder or an image is opened. The Load works in both directions during OpenSource:
// the progress callback records the stages in it and reads from it when to return false and so
// cancel. After that, the tests take the info, loader and movie views from the importer and
// compare them with what DiscFixtures says of the disc. The last test goes on to a raw source,
// telling audio tracks apart by tone and subpictures by the brightness of two boxes.
struct Load {
    std::vector<int> stages;
    bool stopAtBadSectors = false;
    int stopAtStage = -1;
};

// Returning false cancels the load. The stage is recorded before that decision, so the stage at
// which the load stopped is in the list too. With stopAtStage 9, stage 0 returns true and stage 9
// returns false. The default of -1 matches no stage the tests look for.
bool onProgress(void* context, int stage, int, double percent) {
    auto* load = static_cast<Load*>(context);
    load->stages.push_back(stage);
    EXPECT_GE(percent, 0.0);
    EXPECT_LE(percent, 100.0);
    // Stage 10 is the report of a damaged title set; returning true there lets the load go on
    // without that set.
    if (stage == 10 && load->stopAtBadSectors) {
        return false;
    }
    return stage != load->stopAtStage;
}

// A gtest ASSERT needs a function that returns void, so a failed creation is recorded with EXPECT
// and the handle is returned as it is.
ImporterPtr dvdImporter(AVBased::IAVManager* manager) {
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_DVD));
    EXPECT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    return importer;
}

// GetInterface returns an untyped pointer, so the cast is unchecked and has to match the interface
// constant. The result is not put into an owning handle and is used only while the importer lives.
AVBased::IDVDInfo* infoOf(AVBased::IAVImporter* importer) {
    return static_cast<AVBased::IDVDInfo*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_INFO));
}

AVBased::IDVDLoader* loaderOf(AVBased::IAVImporter* importer) {
    return static_cast<AVBased::IDVDLoader*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_LOADER));
}

// The callback has to be set before OpenSource, as the stages are reported while that call runs.
// The loader gets the address of the caller's Load, which must therefore outlive the call.
bool open(AVBased::IAVImporter* importer, const std::string& path, Load& load) {
    loaderOf(importer)->SetProgressCallback(onProgress, &load);
    return importer->OpenSource(path.c_str());
}

// Looks up by id, so the tests don't depend on the order of the streams. The result points into
// the movie's own array and is null if no stream has the id, which callers assert before reading
// it.
const AVBased::StreamInfo* streamWithId(const AVBased::MovieInfo* movie, int id) {
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        if (movie->streams[i].id == id) {
            return &movie->streams[i];
        }
    }
    return nullptr;
}

TEST(DVDImporter, LoadsTitleSetsTitlesAndMovies) {
    auto manager = EngineHandles::makeManager();
    for (const std::string& disc : {DiscFixtures::dvdFolder(), DiscFixtures::dvdImage()}) {
        SCOPED_TRACE(disc);
        ASSERT_FALSE(disc.empty());
        ImporterPtr importer = dvdImporter(manager.get());
        Load load;
        ASSERT_TRUE(open(importer.get(), disc, load)) << GetTarvoException()->GetMessage();
        // Stage 0 opens the list and 12 closes it. Stage 9 must occur as well, because
        // FailedLoadsSayWhy cancels there.
        EXPECT_EQ(load.stages.front(), 0);
        EXPECT_EQ(load.stages.back(), 12);
        EXPECT_NE(std::find(load.stages.begin(), load.stages.end(), 9), load.stages.end());

        AVBased::IDVDInfo* info = infoOf(importer.get());
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetTitleSetCount(), 2);
        const AVBased::DVDTitleSet* first = info->GetTitleSet(0);
        ASSERT_EQ(first->titleCount, 2);
        EXPECT_EQ(first->state, 0);
        EXPECT_EQ(first->video.width, uint32_t(DiscFixtures::kVideoWidth));
        EXPECT_EQ(first->video.height, uint32_t(DiscFixtures::kVideoHeight));
        const AVBased::DVDTitle& title = first->titles[0];
        EXPECT_NEAR(title.duration, DiscFixtures::kTitle1Length, 0.04);
        ASSERT_EQ(title.chapterCount, 3);
        // The slack of 0.04 s accepts a second chapter that starts between 2.896 and 2.976 s.
        EXPECT_NEAR(title.chapterStarts[1], 2.936, 0.04);
        ASSERT_EQ(title.audioCount, 2);
        EXPECT_EQ(title.audios[0].id, 0x80);
        EXPECT_EQ(title.audios[1].id, 0x81);
        EXPECT_STREQ(title.audios[1].description, "French ac3 1ch");
        ASSERT_EQ(title.subtitleCount, 2);
        EXPECT_STREQ(title.subtitles[0].language, "English");
        EXPECT_EQ(title.subtitles[1].id, 0x21);
        EXPECT_EQ(info->GetTitleSet(1)->titleCount, 1);
        // Title sets are indexed from 0, so with two sets index 2 is the first one past the end
        // and gives null.
        EXPECT_EQ(info->GetTitleSet(2), nullptr);

        // There is one movie per title over all sets: 2 + 1 = 3. Positions count from 0 but ids
        // from 1, so position 2 carries id 3.
        ASSERT_EQ(importer->GetMovieCount(), 3);
        const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
        EXPECT_STREQ(movie->name, "Title01");
        EXPECT_EQ(movie->id, 1);
        const AVBased::StreamInfo* video = streamWithId(movie, AVBased::DVD_VIDEO_STREAM_ID);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->type, AVBased::STREAM_TYPE_VIDEO);
        const AVBased::StreamInfo* french = streamWithId(movie, 0x81);
        ASSERT_NE(french, nullptr);
        EXPECT_STREQ(french->language, "fr");
        EXPECT_EQ(french->channels, 1);
        const AVBased::StreamInfo* subtitle = streamWithId(movie, 0x20);
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->type, AVBased::STREAM_TYPE_SUBTITLE);
        EXPECT_EQ(importer->GetMovieInfo(2)->id, 3);
        EXPECT_EQ(importer->GetMovieInfo(3), nullptr);

        EXPECT_TRUE(info->IsDefaultSelected(1));
        EXPECT_FALSE(info->IsDefaultSelected(2));
        EXPECT_FALSE(info->IsScrambled(disc.c_str()));
        const AVBased::DVDDiscInfo* disc_info = loaderOf(importer.get())->GetDiscInfo();
        ASSERT_NE(disc_info, nullptr);
        // The name is the only expectation that differs between the two forms of the disc.
        EXPECT_STREQ(disc_info->name, disc == DiscFixtures::dvdImage() ? "TARVO_DVD" : "disc");
    }
}

TEST(DVDImporter, FailedLoadsSayWhy) {
    auto manager = EngineHandles::makeManager();
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("damaged")));
    // The BUP file is the backup copy of the IFO, so both are cut; otherwise the set could still
    // be read from the one left whole.
    ASSERT_TRUE(DiscFixtures::truncateFile(dir.file("damaged/VIDEO_TS/VTS_02_0.IFO"), 64));
    ASSERT_TRUE(DiscFixtures::truncateFile(dir.file("damaged/VIDEO_TS/VTS_02_0.BUP"), 64));
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("unreadable")));
    for (const char* file : {"VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_02_0.IFO", "VTS_02_0.BUP"}) {
        ASSERT_TRUE(DiscFixtures::truncateFile(dir.file("unreadable/VIDEO_TS/") + file, 64));
    }
    dir.mkdir("empty/VIDEO_TS");

    struct Case {
        const char* name;
        std::string path;
        Load load;
        bool opens;
        const char* says;
    };
    Load stopAtTitles;
    stopAtTitles.stopAtStage = 9;
    Load refuseDamage;
    refuseDamage.stopAtBadSectors = true;
    const Case cases[] = {
        {"missing", dir.file("none"), {}, false, "does not exist"},
        {"empty VIDEO_TS", dir.file("empty"), {}, false, "is empty"},
        {"stopped by the user", DiscFixtures::dvdFolder(), stopAtTitles, false, "cancelled"},
        {"damaged set refused", dir.file("damaged"), refuseDamage, false, "cancelled"},
        {"damaged set passed over", dir.file("damaged"), {}, true, ""},
        {"no set can be read", dir.file("unreadable"), {}, false,
         "no title that can be read: the information of title set 1 cannot be read "
         "(VTS_01_0.IFO"},
    };
    // Each case is copied, because the table is const while open() needs a Load it can write
    // stages into.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        ImporterPtr importer = dvdImporter(manager.get());
        EXPECT_EQ(open(importer.get(), c.path, c.load), c.opens);
        const std::string message = GetTarvoException()->GetMessage();
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // A failed load must leave no movies behind. The checks after this block apply only to the
        // damaged disc that opens.
        if (!c.opens) {
            EXPECT_EQ(importer->GetMovieCount(), 0);
            continue;
        }
        EXPECT_NE(std::find(c.load.stages.begin(), c.load.stages.end(), 10), c.load.stages.end());
        AVBased::IDVDInfo* info = infoOf(importer.get());
        const AVBased::DVDTitleSet* second = info->GetTitleSet(1);
        // The unreadable set keeps its index and its title count, and carries the reason in
        // problem, which stays null for a readable set.
        EXPECT_EQ(second->state, AVBased::DVDTitleSet::STATE_NOT_OFFERED);
        EXPECT_EQ(second->titleCount, 1);
        ASSERT_NE(second->problem, nullptr);
        EXPECT_NE(std::string(second->problem).find("title set 2 cannot be read"),
                  std::string::npos)
            << second->problem;
        EXPECT_EQ(info->GetTitleSet(0)->problem, nullptr);
        // Movie positions still follow the title sets: one per title.
        ASSERT_EQ(importer->GetMovieCount(), 3);
        // The first set fills positions 0 and 1, so position 2 is the title of the damaged set:
        // present, but without streams.
        EXPECT_EQ(importer->GetMovieInfo(2)->streamCount, 0u);
    }
}

TEST(DVDImporter, ScrambledDiscIsRecognised) {
    auto manager = EngineHandles::makeManager();
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.path()));
    // Asserting a count above 0 makes sure the copy was really changed before the test relies on
    // it.
    ASSERT_GT(DiscFixtures::markScrambled(dir.file("VIDEO_TS/VTS_01_1.VOB")), 0);
    ImporterPtr importer = dvdImporter(manager.get());
    Load load;
    ASSERT_TRUE(open(importer.get(), dir.path(), load));
    EXPECT_TRUE(infoOf(importer.get())->IsScrambled(dir.path().c_str()));
    // A scrambled disc still opens and lists its titles; only making a source from the scrambled
    // title is refused.
    EXPECT_EQ(importer->CreateRawSource(1, AVBased::DVD_VIDEO_STREAM_ID, 0x80), nullptr);
}

// Mean luma of a box of a picture.
double meanLuma(AVBased::IRawVideoFrame* frame, const DiscFixtures::Box& box) {
    // The box is shrunk by 4 pixels on each side to keep its edges out of the mean, so a box of
    // 100 x 40 averages 92 x 32 = 2944 samples. Boxes must be wider and higher than 8 pixels, or
    // the divisor is not positive.
    EXPECT_EQ(frame->GetPlaneCount(), 3);
    int lineBytes = 0, pitch = 0, lines = 0;
    const unsigned char* luma = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    double sum = 0;
    for (int y = box.y + 4; y < box.y + box.h - 4; ++y) {
        for (int x = box.x + 4; x < box.x + box.w - 4; ++x) {
            // Rows are pitch bytes apart, which can be more than the visible width, so lineBytes
            // would be the wrong step.
            sum += luma[y * pitch + x];
        }
    }
    return sum / ((box.w - 8) * (box.h - 8));
}

// Whether the English and the French box are white in the first picture at
// or after seconds.
std::pair<bool, bool> boxesAt(AVBased::IAVSource* source, double seconds) {
    // Only reads forward and drops earlier pictures, so on one source the times asked for must
    // rise unless the caller seeks back. For 2.0 it stops at the first time stamp of 2000 ms or
    // more. If the video ends first, that is recorded as a failure and both boxes count as dark.
    for (;;) {
        AVBased::ReadFrameResult result;
        if (!source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1)) {
            ADD_FAILURE() << "the video ended: " << GetTarvoException()->GetMessage();
            return {false, false};
        }
        if (result.timeStampMs >= seconds * 1000) {
            return {meanLuma(result.frame, DiscFixtures::kEnglishBox) > 200,
                    meanLuma(result.frame, DiscFixtures::kFrenchBox) > 200};
        }
    }
}

TEST(DVDImporter, TitleSourceSwitchesAudioAndDrawsSubpictures) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer = dvdImporter(manager.get());
    Load load;
    ASSERT_TRUE(open(importer.get(), DiscFixtures::dvdFolder(), load));
    ASSERT_TRUE(importer->PrepareRawSource());
    SourcePtr source(importer->CreateRawSource(1, AVBased::DVD_VIDEO_STREAM_ID, 0x80));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    auto* control = static_cast<AVBased::IDVDControl*>(
        source->GetInterface(AVBased::SOURCE_INTERFACE_DVD_CONTROL));
    ASSERT_NE(control, nullptr);

    EXPECT_NEAR(SourceReading::frequencyOf(SourceReading::readAudio(source.get(), 0.5)),
                DiscFixtures::kToneEnglish, 25);
    // The argument is an index into the title's audio tracks, not a stream id: 1 means the second
    // track, 0x81, and 2 is refused because there are only two. There is no seek in between, so
    // the switch has to work in the middle of reading.
    ASSERT_TRUE(control->SetAudioTrack(1));
    EXPECT_NEAR(SourceReading::frequencyOf(SourceReading::readAudio(source.get(), 0.5)),
                DiscFixtures::kToneFrench, 50);
    EXPECT_FALSE(control->SetAudioTrack(2));

    // A subpicture is drawn from its packet on (here 0.5 s), so each case
    // reads from the start.
    struct Case {
        int subtitleId;
        bool english, french;
    };
    // With -1 no subpicture is drawn. The last row takes the English stream with the forced bit
    // set and expects neither box, though plain 0x20 draws the English one.
    const Case cases[] = {{-1, false, false},
                          {0x20, true, false},
                          {0x21, false, true},
                          {0x20 | AVBased::STREAM_ID_FORCED_BIT, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitleId);
        ASSERT_TRUE(control->SetSubtitleStreamID(c.subtitleId))
            << GetTarvoException()->GetMessage();
        // The round before left the source beyond 8.6 s, and boxesAt cannot go back to 2.0 s by
        // itself.
        ASSERT_TRUE(source->Seek(0));
        EXPECT_EQ(boxesAt(source.get(), 2.0), std::make_pair(c.english, c.french));
        // Shown until 8.5 s, gone after.
        EXPECT_EQ(boxesAt(source.get(), 8.6), std::make_pair(false, false));
    }
    // The title has only the subpictures 0x20 and 0x21, so another id must be refused.
    EXPECT_FALSE(control->SetSubtitleStreamID(0x25));
}

}  // namespace
