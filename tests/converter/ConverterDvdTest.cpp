// DVD titles through the converter as the program hands them over: a title
// or a run of its chapters as an item of an edit timeline (the DVD
// importer's locator), with the chosen sound track and, when chosen, a
// subpicture drawn into the pictures; the last chapter of a long NTSC title
// to the title's last picture; a remux task of a title; the chosen
// subpicture copied where the profile writes subtitles; whole-disc copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AVBased.h"
#include "ConverterKit.h"
#include "CountedPictures.h"
#include "DiscFixtures.h"
#include "EngineHandles.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

namespace fs = std::filesystem;

constexpr int kMp4H264 = 10001001;
constexpr int kCopySameFormat = 10001702;
constexpr int kFullDiscCopy = 10001701;
constexpr int kMkvLosslessCopy = 10001703;
constexpr int kMp4LosslessCopy = 10001704;
// The test disc's chapters 2 and 3 of title 1 (GOP boundaries).
constexpr int kChapter2StartMs = 2936;
constexpr int kTitle1EndMs = 9000;

struct Batch {
    EngineHandles::ManagerPtr manager{CreateAVManager(binFolder().c_str(), 0)};
    ConverterPtr converter{CreateAVConverter(manager.get())};
    EngineHandles::ImporterPtr importer{manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT)};
};

// The DVD importer's locator of title 1 with a sound track and subpicture,
// as the program's locator writes it.
std::string locator(const std::string& disc, int audioId, int subtitleId) {
    std::string url = disc +
                      "?movieid=1&vstreamid=" + std::to_string(AVBased::DVD_VIDEO_STREAM_ID) +
                      "&astreamid=" + std::to_string(audioId);
    if (subtitleId != -1) {
        url += "&subtitleid=" + std::to_string(subtitleId);
    }
    return url;
}

// The final record of one DVD item converted through a ".seix" timeline
// written by the edit importer, as the program does.
TaskEnd itemOutcome(const std::string& url, int startMs, int endMs, const std::string& output) {
    Batch batch;
    ProfilePtr profile = installedProfile(kMp4H264);
    EXPECT_TRUE(profile && batch.converter && batch.importer);
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        batch.importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    EXPECT_TRUE(batch.importer->Reset(0));
    AVBased::SEItemInfo item;
    item.url = url.c_str();
    item.importerName = AVBased::IMPORTER_DVD;
    item.trimStart = startMs;
    item.trimEnd = endMs;
    EXPECT_EQ(timeline->InsertItem2(-1, &item), 0) << GetTarvoException()->GetMessage();
    const std::string seix = output + ".seix";
    EXPECT_TRUE(timeline->SaveToFile(seix.c_str()));
    const int id = batch.converter->AddTask(seix.c_str(), output.c_str(), profile.get(), 0,
                                            AVBased::IMPORTER_SIMPLE_EDIT);
    EXPECT_GE(id, 0) << GetTarvoException()->GetMessage();
    EXPECT_TRUE(runToEnd(*batch.converter));
    return taskEnd(batch.converter->GetTaskInfo(id));
}

// Converts one DVD item as above; the task's final state.
int convertItem(const std::string& url, int startMs, int endMs, const std::string& output) {
    const TaskEnd end = itemOutcome(url, startMs, endMs, output);
    EXPECT_NE(end.state, AVBased::CONVERT_TASK_ERROR) << end.reason;
    return end.state;
}

// A remux task of a DVD locator with an installed copy profile, as the
// program adds one; the task's final state, its failure reason in *reason.
int remux(int profileId, const std::string& url, const std::string& output, std::string* reason) {
    Batch batch;
    ProfilePtr profile = installedProfile(profileId);
    EXPECT_TRUE(profile && batch.converter);
    const int id = batch.converter->AddTask(url.c_str(), output.c_str(), profile.get(), 0,
                                            AVBased::IMPORTER_DVD);
    EXPECT_GE(id, 0) << GetTarvoException()->GetMessage();
    EXPECT_TRUE(runToEnd(*batch.converter));
    const AVBased::ConvertTaskInfo* info = batch.converter->GetTaskInfo(id);
    *reason = info->failureReason;
    return info->state.load();
}

// The language tags of the output's streams of a kind, in order.
std::vector<std::string> languages(const MediaProbe::FileFacts& facts, const std::string& type) {
    std::vector<std::string> tags;
    for (const MediaProbe::StreamFacts& s : facts.streams) {
        if (s.type == type) {
            tags.push_back(s.language);
        }
    }
    return tags;
}

// Whether the box (in the disc's video pixels) is white in a picture of a
// converted file, whatever its size.
bool boxIsWhite(const MediaSamples::Picture& p, const DiscFixtures::Box& box) {
    if (p.empty()) {
        ADD_FAILURE() << "no picture";
        return false;
    }
    const double sx = p.width / double(DiscFixtures::kVideoWidth);
    const double sy = p.height / double(DiscFixtures::kVideoHeight);
    const MediaSamples::Rgb c = p.mean(int((box.x + 6) * sx), int((box.y + 6) * sy),
                                       int((box.w - 12) * sx), int((box.h - 12) * sy));
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The picture at seconds of a copied title with its first subtitle stream
// drawn over it by ffmpeg (the subpicture's 720x480 canvas brought to the
// video's size), written to drawn; empty when it cannot be made.
MediaSamples::Picture subtitleDrawnAt(const std::string& copy, const std::string& drawn,
                                      double seconds) {
    if (!MediaProbe::ffmpeg(
            "-i \"" + copy +
            "\" -filter_complex \"[0:s:0]scale=" + std::to_string(DiscFixtures::kVideoWidth) + ":" +
            std::to_string(DiscFixtures::kVideoHeight) +
            "[s];[0:v:0][s]overlay\" -an -c:v libx264 -pix_fmt yuv420p \"" + drawn + "\"")) {
        return {};
    }
    return MediaSamples::pictureAt(drawn, seconds);
}

bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return x && y &&
           std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

TEST(ConverterDvd, TitlesAndChaptersWithTheChosenSoundAndSubpicture) {
    const std::string folder = DiscFixtures::dvdFolder();
    const std::string image = DiscFixtures::dvdImage();
    ASSERT_FALSE(folder.empty() || image.empty());
    TestSupport::TempDir dir;
    struct Case {
        const char* name;
        std::string disc;
        int audioId, subtitleId, startMs, endMs;
        double length;
        int tone, otherTone;  // 0: the sound is not checked
        bool english, french;
    };
    const Case cases[] = {
        {"title, French sound, no subpicture", folder, 0x81, -1, 0, -1, 9.0,
         DiscFixtures::kToneFrench, DiscFixtures::kToneEnglish, false, false},
        {"chapters 2-3 of the image, English, English subpicture", image, 0x80, 0x20,
         kChapter2StartMs, kTitle1EndMs, 6.064, DiscFixtures::kToneEnglish,
         DiscFixtures::kToneFrench, true, false},
        {"title, French subpicture", folder, 0x80, 0x21, 0, -1, 9.0, 0, 0, false, true},
        {"title, only forced subpictures (none is)", folder, 0x80,
         0x20 | AVBased::STREAM_ID_FORCED_BIT, 0, -1, 9.0, 0, 0, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file("out" + std::to_string(n++) + ".mp4");
        ASSERT_EQ(convertItem(locator(c.disc, c.audioId, c.subtitleId), c.startMs, c.endMs, output),
                  AVBased::CONVERT_TASK_FINISHED);
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_TRUE(facts.readable);
        EXPECT_NEAR(facts.duration, c.length, 0.15);
        ASSERT_NE(facts.first("audio"), nullptr);
        if (c.tone != 0) {
            // The tones come out near 0.09 of full scale.
            EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, c.tone, 1.0, 2.0), 0.05);
            EXPECT_LT(MediaSamples::toneLevel(output, 0, -1, c.otherTone, 1.0, 2.0), 0.01);
        }
        // 2 s into the output lies within the subpictures' time either way.
        const MediaSamples::Picture picture = MediaSamples::pictureAt(output, 2.0);
        EXPECT_EQ(boxIsWhite(picture, DiscFixtures::kEnglishBox), c.english);
        EXPECT_EQ(boxIsWhite(picture, DiscFixtures::kFrenchBox), c.french);
    }
}

// The last chapter of a ten-minute NTSC title re-encoded as the program
// hands it over, from its start to the title's end as the disc's
// information gives them (its time codes count 30 pictures a second, shown
// at 30000/1001): it ends with the title's last picture and lasts as long as
// its pictures.
TEST(ConverterDvd, TheLastChapterOfALongNtscTitleEndsWithItsLastPicture) {
    const std::string disc = DiscFixtures::longNtscDvdFolder();
    ASSERT_FALSE(disc.empty());
    TestSupport::TempDir dir;
    const int first = DiscFixtures::kLongChapterPictures[DiscFixtures::kLongChapters - 1];
    const int last = DiscFixtures::kLongPictures - 1;
    // 585.585 s and 600.6 s: whole milliseconds at 1001/30 ms a picture.
    const int startMs = first * 1001 / 30;
    const int endMs = DiscFixtures::kLongPictures * 1001 / 30;
    const std::string output = dir.file("last-chapter.mp4");
    ASSERT_EQ(convertItem(locator(disc, 0x80, -1), startMs, endMs, output),
              AVBased::CONVERT_TASK_FINISHED);
    const std::vector<int> shown =
        CountedPictures::shownNumbers(output, CountedPictures::kWideBits);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), first);
    EXPECT_EQ(shown.back(), last);
    EXPECT_NEAR(MediaProbe::probe(output).duration, (last - first + 1) * 1.001 / 30, 0.1);
}

// Chapters and the whole of a title authored from three VOB files, each of
// whose timestamps restart, re-encoded as the program hands them over from
// the chapters' starts by the disc's information: each output shows the
// range's pictures, every one once and in order, and lasts as long as they
// do.
TEST(ConverterDvd, ATitleOfSeveralVobFilesIsReEncodedAsOneTimeLine) {
    const std::string disc = DiscFixtures::multiVobDvdFolder();
    ASSERT_FALSE(disc.empty());
    TestSupport::TempDir dir;
    const int* chapters = DiscFixtures::kMultiVobChapterPictures;
    const int pictures = DiscFixtures::kMultiVobPictures;
    struct Case {
        const char* name;
        int first;  // the range's pictures, first to last
        int last;
        bool whole;  // no end given; else the range ends where its last picture does
    };
    const Case cases[] = {
        {"chapter 1", chapters[0], chapters[1] - 1, false},
        {"chapter 3 (inside the second file)", chapters[2], chapters[3] - 1, false},
        {"chapter 4 (the third file, to the title's end)", chapters[3], pictures - 1, false},
        {"the whole title", 0, pictures - 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole milliseconds at 1001/30 ms a picture, as the program cuts
        // the chapters' starts.
        const int startMs = c.first * 1001 / 30;
        const int endMs = c.whole ? -1 : (c.last + 1) * 1001 / 30;
        const std::string output = dir.file("range" + std::to_string(++n) + ".mp4");
        const int state = convertItem(locator(disc, 0x80, -1), startMs, endMs, output);
        EXPECT_EQ(state, AVBased::CONVERT_TASK_FINISHED);
        if (state != AVBased::CONVERT_TASK_FINISHED) {
            continue;
        }
        const std::vector<int> shown = CountedPictures::shownNumbers(output);
        if (shown.empty()) {
            ADD_FAILURE() << "no picture can be read from " << output;
            continue;
        }
        EXPECT_EQ(shown.front(), c.first);
        EXPECT_EQ(shown.back(), c.last);
        EXPECT_EQ(shown.size(), std::size_t(c.last - c.first + 1));
        for (std::size_t i = 1; i < shown.size(); ++i) {
            if (shown[i] != shown[i - 1] + 1) {
                ADD_FAILURE() << "picture " << shown[i] << " after " << shown[i - 1];
                break;
            }
        }
        EXPECT_NEAR(MediaProbe::probe(output).duration, shown.size() * 1.001 / 30, 0.1);
    }
}

// A copy of a file cut after keep bytes (whole sectors).
bool cutCopy(const std::string& from, const std::string& to, long keep) {
    std::error_code error;
    if (from != to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    }
    return !error && DiscFixtures::truncateFile(to, keep / 2048 * 2048);
}

// Where the file's bytes begin inside the image; -1 when they are not there.
long offsetIn(const std::string& image, const std::string& file) {
    const std::string disc = TestSupport::readFile(image);
    const std::string head = TestSupport::readFile(file).substr(0, 2048);
    const std::size_t at = disc.find(head);
    return at == std::string::npos ? -1 : long(at);
}

TEST(ConverterDvd, ATitleCutShortFailsAsTruncatedWhateverTheRoute) {
    const std::string image = DiscFixtures::dvdImage();
    ASSERT_FALSE(image.empty());
    TestSupport::TempDir dir;
    // Both cuts keep half of the title set's VOB file, which holds title 1
    // (9 s) and title 2 (3 s): title 1's data ends after its first chapter.
    const std::string cutFolder = dir.file("cut folder");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(cutFolder));
    const std::string vob = cutFolder + "/VIDEO_TS/VTS_01_1.VOB";
    const long half = long(fs::file_size(vob)) / 2;
    const long vobAt = offsetIn(image, vob);
    ASSERT_GT(vobAt, 0);
    const std::string cutImage = dir.file("cut.iso");
    ASSERT_TRUE(cutCopy(image, cutImage, vobAt + half));
    ASSERT_TRUE(cutCopy(vob, vob, half));
    struct Case {
        const char* name;
        std::string disc;
        bool copy;  // a stream copy of the title (the DVD importer's locator)
        int startMs, endMs;
        int state;
    };
    const Case cases[] = {
        {"image, title", cutImage, false, 0, -1, AVBased::CONVERT_TASK_ERROR},
        {"image, title copied", cutImage, true, 0, -1, AVBased::CONVERT_TASK_ERROR},
        {"image, chapters 2-3", cutImage, false, kChapter2StartMs, kTitle1EndMs,
         AVBased::CONVERT_TASK_ERROR},
        {"image, chapter 1 (all there)", cutImage, false, 0, kChapter2StartMs,
         AVBased::CONVERT_TASK_FINISHED},
        {"folder, title", cutFolder, false, 0, -1, AVBased::CONVERT_TASK_ERROR},
        {"folder, title copied", cutFolder, true, 0, -1, AVBased::CONVERT_TASK_ERROR},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = locator(c.disc, 0x80, -1);
        TaskEnd end;
        std::string output;
        if (c.copy) {
            Batch batch;
            ProfilePtr copy = installedProfile(kMkvLosslessCopy);
            ASSERT_TRUE(copy && batch.converter);
            output = dir.file("copy" + std::to_string(n++) + ".mkv");
            const int id = batch.converter->AddTask(url.c_str(), output.c_str(), copy.get(), 0,
                                                    AVBased::IMPORTER_DVD);
            ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
            ASSERT_TRUE(runToEnd(*batch.converter));
            end = taskEnd(batch.converter->GetTaskInfo(id));
        } else {
            output = dir.file("out" + std::to_string(n++) + ".mp4");
            end = itemOutcome(url, c.startMs, c.endMs, output);
        }
        ASSERT_EQ(end.state, c.state) << end.reason;
        if (c.state == AVBased::CONVERT_TASK_ERROR) {
            EXPECT_EQ(end.failure, AVBased::CONVERT_FAILURE_SOURCE_TRUNCATED) << end.reason;
            EXPECT_NE(end.reason.find("ends at"), std::string::npos) << end.reason;
            EXPECT_FALSE(fs::exists(output));
        } else {
            EXPECT_NEAR(MediaProbe::probe(output).duration, kChapter2StartMs / 1000.0, 0.15);
        }
    }
}

TEST(ConverterDvd, RemuxTaskOfATitleRange) {
    const std::string folder = DiscFixtures::dvdFolder();
    ASSERT_FALSE(folder.empty());
    TestSupport::TempDir dir;
    Batch batch;
    ProfilePtr copy = installedProfile(kCopySameFormat);
    ASSERT_TRUE(copy && batch.converter);
    const std::string output = dir.file("title.VOB");
    const std::string url = locator(folder, 0x81, -1);
    const int id =
        batch.converter->AddTask(url.c_str(), output.c_str(), copy.get(), 0, AVBased::IMPORTER_DVD);
    ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
    ASSERT_TRUE(batch.converter->SetTaskTimeRange(id, 3000, 3000));
    ASSERT_TRUE(runToEnd(*batch.converter));
    ASSERT_EQ(batch.converter->GetTaskInfo(id)->state.load(), AVBased::CONVERT_TASK_FINISHED);
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_NE(facts.first("video"), nullptr);
    EXPECT_EQ(facts.first("video")->codec, "mpeg2video");
    ASSERT_NE(facts.first("audio"), nullptr);
    EXPECT_EQ(facts.first("audio")->codec, "ac3");
    EXPECT_NEAR(facts.duration, 3.0, 0.6);
    EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, DiscFixtures::kToneFrench, 0.5, 1.5), 0.05);
}

// A whole title copied by each copy profile: the containers that want
// strictly rising times (MP4, the program stream) take the sound frames the
// demuxer gives one time twice as well as Matroska does.
TEST(ConverterDvd, AWholeTitleIsCopiedIntoEachCopyProfilesContainer) {
    const std::string folder = DiscFixtures::dvdFolder();
    ASSERT_FALSE(folder.empty());
    TestSupport::TempDir dir;
    struct Case {
        int profile;
        const char* file;
    };
    const Case cases[] = {
        {kMp4LosslessCopy, "title.mp4"},
        {kCopySameFormat, "title.VOB"},
        {kMkvLosslessCopy, "title.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string output = dir.file(c.file);
        std::string reason;
        ASSERT_EQ(remux(c.profile, locator(folder, 0x80, -1), output, &reason),
                  AVBased::CONVERT_TASK_FINISHED)
            << reason;
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_NE(facts.first("video"), nullptr);
        EXPECT_EQ(facts.first("video")->codec, "mpeg2video");
        ASSERT_NE(facts.first("audio"), nullptr);
        EXPECT_EQ(facts.first("audio")->codec, "ac3");
        EXPECT_NEAR(facts.duration, DiscFixtures::kTitle1Length, 0.2);
        EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, DiscFixtures::kToneEnglish, 7.0, 8.5),
                  0.05);
    }
}

// The languages the disc gives its sound tracks and subpictures reach the
// output, as ISO 639-2 codes, whether the title is converted, copied, cut to
// chapters or copied with several tracks.
TEST(ConverterDvd, SoundAndSubpicturesKeepTheirLanguagesOnEveryRoute) {
    const std::string folder = DiscFixtures::dvdFolder();
    ASSERT_FALSE(folder.empty());
    TestSupport::TempDir dir;
    const std::string bothTracks =
        folder + "?movieid=1&vstreamid=" + std::to_string(AVBased::DVD_VIDEO_STREAM_ID) +
        "&astreamid=" + std::to_string(0x80 | AVBased::STREAM_ID_COPY_BIT) +
        "&astreamid=" + std::to_string(0x81 | AVBased::STREAM_ID_COPY_BIT) + "&subtitleid=-2";
    struct Case {
        const char* name;
        int profile;  // 0: converted through a timeline (MP4 H.264)
        std::string url;
        int startMs, endMs;
        const char* file;
        std::vector<std::string> sound, subtitles;
    };
    const Case cases[] = {
        {"converted, French sound", 0, locator(folder, 0x81, -1), 0, -1, "converted.mp4",
         {"fra"}, {}},
        {"chapters 2-3 converted", 0, locator(folder, 0x80, -1), kChapter2StartMs, kTitle1EndMs,
         "chapters.mp4", {"eng"}, {}},
        {"copied into MP4", kMp4LosslessCopy, locator(folder, 0x81, -1), 0, -1, "copy.mp4",
         {"fra", "eng"}, {}},
        {"copied into MKV with a subpicture", kMkvLosslessCopy, locator(folder, 0x80, 0x21), 0, -1,
         "copy.mkv", {"eng", "fra"}, {"fra"}},
        {"both sound tracks copied", kMkvLosslessCopy, bothTracks, 0, -1, "tracks.mkv",
         {"eng", "fra"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file(c.file);
        if (c.profile == 0) {
            ASSERT_EQ(convertItem(c.url, c.startMs, c.endMs, output),
                      AVBased::CONVERT_TASK_FINISHED);
        } else {
            std::string reason;
            ASSERT_EQ(remux(c.profile, c.url, output, &reason), AVBased::CONVERT_TASK_FINISHED)
                << reason;
        }
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        EXPECT_EQ(languages(facts, "audio"), c.sound);
        EXPECT_EQ(languages(facts, "subtitle"), c.subtitles);
    }
}

TEST(ConverterDvd, ChosenSubpictureIsCopiedWhereTheProfileWritesSubtitles) {
    const std::string folder = DiscFixtures::dvdFolder();
    ASSERT_FALSE(folder.empty());
    TestSupport::TempDir dir;
    Batch batch;
    ProfilePtr profile = installedProfile(kMkvLosslessCopy);
    ASSERT_TRUE(profile && batch.converter);
    const std::string output = dir.file("title.mkv");
    const std::string url = locator(folder, 0x80, 0x21);
    const int id = batch.converter->AddTask(url.c_str(), output.c_str(), profile.get(), 0,
                                            AVBased::IMPORTER_DVD);
    ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
    ASSERT_TRUE(runToEnd(*batch.converter));
    const AVBased::ConvertTaskInfo* info = batch.converter->GetTaskInfo(id);
    ASSERT_EQ(info->state.load(), AVBased::CONVERT_TASK_FINISHED) << info->failureReason;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    int subtitles = 0;
    for (const MediaProbe::StreamFacts& s : facts.streams) {
        subtitles += s.type == "subtitle" ? 1 : 0;
    }
    ASSERT_EQ(subtitles, 1);
    EXPECT_EQ(facts.first("subtitle")->codec, "dvd_subtitle");
    // The copied subpicture is the French one: it fills the right-hand box
    // only.
    const MediaSamples::Picture picture = subtitleDrawnAt(output, dir.file("drawn.mp4"), 2.0);
    EXPECT_FALSE(boxIsWhite(picture, DiscFixtures::kEnglishBox));
    EXPECT_TRUE(boxIsWhite(picture, DiscFixtures::kFrenchBox));
}

// A title copied by a profile that writes subtitles carries every sound
// track, the chosen one first, and the chosen subpicture alone, with its own
// language and pictures; with None chosen, no subtitle. The disc lists its
// subpictures in another order than their streams are numbered, in
// languages its sound lacks, so that a subpicture taken by its place in the
// list or given another track's language shows.
TEST(ConverterDvd, ACopyTakesEverySoundTrackAndTheChosenSubpictureAlone) {
    const std::string folder = DiscFixtures::shuffledSubpicturesDvdFolder();
    ASSERT_FALSE(folder.empty());
    TestSupport::TempDir dir;
    // The title's tracks as the DVD importer lists them for the task's boxes
    // ("[1]German", "[2]Spanish").
    Batch batch;
    EngineHandles::ImporterPtr importer(batch.manager->CreateImporter(AVBased::IMPORTER_DVD));
    ASSERT_TRUE(importer && importer->OpenSource(folder.c_str()))
        << GetTarvoException()->GetMessage();
    auto* info = static_cast<AVBased::IDVDInfo*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_INFO));
    ASSERT_TRUE(info != nullptr && info->GetTitleSet(0) != nullptr);
    const AVBased::DVDTitle& title = info->GetTitleSet(0)->titles[0];
    ASSERT_EQ(title.audioCount, 2);
    ASSERT_EQ(title.subtitleCount, 2);
    EXPECT_STREQ(title.subtitles[0].language, "German");
    EXPECT_STREQ(title.subtitles[1].language, "Spanish");
    const std::vector<std::string> englishFirst = {"eng", "fra"}, frenchFirst = {"fra", "eng"},
                                   german = {"deu"}, spanish = {"spa"}, none;
    struct Case {
        const char* name;
        int audio, subtitle;  // the boxes' choices; subtitle -1: None
        const std::vector<std::string>* sound;
        const std::vector<std::string>* subtitles;
        int tone;  // of the first sound track
        const DiscFixtures::Box* shown;
        const DiscFixtures::Box* hidden;
    };
    const Case cases[] = {
        {"None", 0, -1, &englishFirst, &none, DiscFixtures::kToneEnglish, nullptr, nullptr},
        {"[1]German, French sound", 1, 0, &frenchFirst, &german, DiscFixtures::kToneFrench,
         &DiscFixtures::kGermanBox, &DiscFixtures::kSpanishBox},
        {"[2]Spanish", 0, 1, &englishFirst, &spanish, DiscFixtures::kToneEnglish,
         &DiscFixtures::kSpanishBox, &DiscFixtures::kGermanBox},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file("copy" + std::to_string(n++) + ".mkv");
        const int subtitleId = c.subtitle < 0 ? -1 : title.subtitles[c.subtitle].id;
        std::string reason;
        ASSERT_EQ(remux(kMkvLosslessCopy, locator(folder, title.audios[c.audio].id, subtitleId),
                        output, &reason),
                  AVBased::CONVERT_TASK_FINISHED)
            << reason;
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_NE(facts.first("video"), nullptr);
        EXPECT_EQ(facts.first("video")->codec, "mpeg2video");
        EXPECT_EQ(languages(facts, "audio"), *c.sound);
        EXPECT_EQ(languages(facts, "subtitle"), *c.subtitles);
        EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, c.tone, 1.0, 2.0), 0.05);
        if (c.shown != nullptr && facts.first("subtitle") != nullptr) {
            const MediaSamples::Picture picture =
                subtitleDrawnAt(output, dir.file("drawn" + std::to_string(n) + ".mp4"), 1.5);
            EXPECT_TRUE(boxIsWhite(picture, *c.shown));
            EXPECT_FALSE(boxIsWhite(picture, *c.hidden));
        }
    }
}

TEST(ConverterDvd, FullDiscCopiesByteForByteAndRefusesScrambledDiscs) {
    const std::string folder = DiscFixtures::dvdFolder();
    const std::string image = DiscFixtures::dvdImage();
    const std::string udfImage = DiscFixtures::udfOnlyDvdImage();
    ASSERT_FALSE(folder.empty() || image.empty() || udfImage.empty());
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("scrambled")));
    DiscFixtures::markScrambled(dir.file("scrambled/VIDEO_TS/VTS_01_1.VOB"));
    // Damaged discs: an image cut short of its volume, a title VOB cut short
    // of the sectors its titles play, by half and by its last sector; an
    // image written with UDF alone cut inside its last file (the backup of
    // title set 2's information), so that only its length tells. Their
    // copies would be faithful, but not the whole disc: the task fails
    // before anything is copied, the disc named incomplete with what it
    // lacks.
    const long imageSize = long(fs::file_size(image));
    ASSERT_TRUE(cutCopy(image, dir.file("cut.iso"), imageSize * 3 / 4));
    const std::string lastFile =
        TestSupport::readFile(folder + "/VIDEO_TS/VTS_02_0.BUP").substr(0, 2048);
    const std::size_t lastFileAt = TestSupport::readFile(udfImage).rfind(lastFile);
    ASSERT_NE(lastFileAt, std::string::npos);
    ASSERT_TRUE(fs::create_directory(dir.file("udf")));
    ASSERT_TRUE(cutCopy(udfImage, dir.file("udf/cut.iso"), long(lastFileAt) + 2048));
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("cut vob")));
    const std::string vob = dir.file("cut vob/VIDEO_TS/VTS_01_1.VOB");
    ASSERT_TRUE(cutCopy(vob, vob, long(fs::file_size(vob)) / 2));
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("last sector")));
    const std::string lastSector = dir.file("last sector/VIDEO_TS/VTS_01_1.VOB");
    ASSERT_TRUE(cutCopy(lastSector, lastSector, long(fs::file_size(lastSector)) - 2048));
    // A copy into the disc's own VIDEO_TS folder cannot be made.
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("own")));
    Batch batch;
    ProfilePtr copy = installedProfile(kFullDiscCopy);
    ASSERT_TRUE(copy && batch.converter);
    struct Case {
        std::string source, destination;
        int state;
        int failure;       // for an error: CONVERT_FAILURE_NONE when any
        std::string says;  // how an incomplete disc's reason begins
    };
    const auto incomplete = [](const std::string& disc, const std::string& lacks) {
        return "The disc \"" + disc + "\" is incomplete: " + lacks;
    };
    const auto cutImage = [&](const std::string& image) {
        return incomplete(image, "the image \"" + image + "\" holds ");
    };
    const std::string shortVobs = "the VOB files of title set 1 hold ";
    const Case cases[] = {
        {folder, dir.file("Folder copy"), AVBased::CONVERT_TASK_FINISHED,
         AVBased::CONVERT_FAILURE_NONE, ""},
        {image, dir.file("Image copy"), AVBased::CONVERT_TASK_FINISHED,
         AVBased::CONVERT_FAILURE_NONE, ""},
        {dir.file("scrambled"), dir.file("Scrambled copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_NONE, ""},
        {dir.file("no disc"), dir.file("Missing copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_SOURCE_UNREADABLE, ""},
        {dir.file("cut.iso"), dir.file("Cut image copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_DISC_INCOMPLETE, cutImage(dir.file("cut.iso"))},
        {dir.file("cut vob"), dir.file("Cut VOB copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_DISC_INCOMPLETE,
         incomplete(dir.file("cut vob/VIDEO_TS"), shortVobs)},
        {udfImage, dir.file("UDF image copy"), AVBased::CONVERT_TASK_FINISHED,
         AVBased::CONVERT_FAILURE_NONE, ""},
        {dir.file("udf/cut.iso"), dir.file("Cut UDF image copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_DISC_INCOMPLETE, cutImage(dir.file("udf/cut.iso"))},
        {dir.file("last sector"), dir.file("Last sector copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_DISC_INCOMPLETE,
         incomplete(dir.file("last sector/VIDEO_TS"), shortVobs)},
        {dir.file("own"), dir.file("own/VIDEO_TS/Own copy"), AVBased::CONVERT_TASK_ERROR,
         AVBased::CONVERT_FAILURE_BAD_JOB, ""},
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        ids.push_back(batch.converter->AddTask(c.source.c_str(), c.destination.c_str(), copy.get(),
                                               0, AVBased::CONVERT_SOURCE_DVD));
        ASSERT_GE(ids.back(), 0) << GetTarvoException()->GetMessage();
    }
    ASSERT_TRUE(runToEnd(*batch.converter));
    for (size_t i = 0; i < ids.size(); ++i) {
        const TaskEnd end = taskEnd(batch.converter->GetTaskInfo(ids[i]));
        EXPECT_EQ(end.state, cases[i].state) << cases[i].source << ": " << end.reason;
        if (cases[i].failure != AVBased::CONVERT_FAILURE_NONE) {
            EXPECT_EQ(end.failure, cases[i].failure) << end.reason;
        }
        if (cases[i].failure == AVBased::CONVERT_FAILURE_DISC_INCOMPLETE) {
            // Refused before copying; the check of a finished copy would
            // say the disc "changed while it was copied".
            const std::string tail = "; it is not copied";
            EXPECT_EQ(end.reason.rfind(cases[i].says, 0), 0u) << end.reason;
            EXPECT_EQ(end.reason.size() - std::min(end.reason.size(), tail.size()),
                      end.reason.rfind(tail))
                << end.reason;
            EXPECT_FALSE(fs::exists(cases[i].destination));
        }
    }
    EXPECT_EQ(batch.converter->GetTaskInfo(ids[0])->progress.load(), 100.0);
    for (const auto& entry : fs::directory_iterator(folder + "/VIDEO_TS")) {
        EXPECT_TRUE(sameBytes(entry.path(),
                              dir.file("Folder copy/VIDEO_TS/") + entry.path().filename().string()))
            << entry.path();
    }
    EXPECT_TRUE(sameBytes(image, dir.file("Image copy/disc.iso")));
    EXPECT_TRUE(sameBytes(udfImage, dir.file("UDF image copy/udf.iso")));
    EXPECT_FALSE(fs::exists(dir.file("Scrambled copy")));
    EXPECT_FALSE(fs::exists(dir.file("Missing copy")));
    EXPECT_FALSE(fs::exists(dir.file("own/VIDEO_TS/Own copy")));
}

}  // namespace
