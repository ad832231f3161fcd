// Raw sources of media files: the chosen streams decoded, from locators and
// from explicit ids, with track switches, seeking, the end of the data and
// two reading threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EngineHandles.h"
#include "SourceReading.h"
#include "TestMedia.h"
#include "TestSupport.h"

namespace {

using EngineHandles::ImporterPtr;
using EngineHandles::SourcePtr;
using SourceReading::AudioRead;
using SourceReading::frequencyOf;
using SourceReading::kSampleFormatS16;
using SourceReading::readAudio;
using TestMedia::Fixture;

// What readVideo gathered: one time stamp in milliseconds for each picture, and the size and pixel
// format of the last picture read. With no picture the format stays -1 and the size 0 by 0.
struct VideoRead {
    int frames = 0;
    int width = 0;
    int height = 0;
    int pixelFormat = -1;
    std::vector<int> timeStamps;
};

// Reads up to maxFrames pictures from where the source stands, so repeated calls go on through the
// stream. A refused read ends the loop and is expected to be the end of the data; another error is
// recorded as a failure, yet the pictures read so far are still returned. Callers therefore check
// the frame count themselves.
VideoRead readVideo(AVBased::IAVSource* source, int maxFrames) {
    VideoRead read;
    while (read.frames < maxFrames) {
        AVBased::ReadFrameResult result;
        if (!source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1)) {
            EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
            break;
        }
        EXPECT_EQ(result.status, AVBased::ReadFrameResult::STATUS_DELIVERED);
        // A delivered result without a picture would be a null dereference below, so the failure
        // is recorded and the loop left.
        if (result.frame == nullptr) {
            ADD_FAILURE() << "no picture";
            break;
        }
        result.frame->GetSize(&read.width, &read.height);
        read.pixelFormat = result.frame->GetPixelFormat();
        // The time is told twice, by the picture and by the result, and both have to agree.
        EXPECT_EQ(result.frame->GetTimeStamp(), result.timeStampMs);
        read.timeStamps.push_back(result.timeStampMs);
        ++read.frames;
    }
    return read;
}

// Opens a file name or a locator. The check is non-fatal because googletest's ASSERT macros cannot
// be used in a function that returns a value, so null can come back and each caller asserts before
// using the importer.
ImporterPtr importerOf(AVBased::IAVManager* manager, const std::string& text) {
    ImporterPtr importer(manager->CreateImporterByFile(text.c_str()));
    EXPECT_NE(importer, nullptr) << text << ": " << GetTarvoException()->GetMessage();
    return importer;
}

TEST(RawSource, LocatorChoosesTheVideoAndTheSecondAudioTrack) {
    auto manager = EngineHandles::makeManager();
    const std::string mkv = TestMedia::path(Fixture::Mkv);
    struct Case {
        std::string query;
        int sampleRate;
        double frequency;
    };
    // Stream 0 is the video, 1 the 48000 Hz track with a 440 Hz tone, 2 the 44100 Hz track with a
    // 1000 Hz tone. The first two rows also swap the order of the parameters, which must not
    // matter, and the empty query has to end up with the first audio track.
    const Case cases[] = {{"?movieid=0&vstreamid=0&astreamid=2", 44100, 1000.0},
                          {"?movieid=0&astreamid=1&vstreamid=0", 48000, 440.0},
                          {"", 48000, 440.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ImporterPtr importer = importerOf(manager.get(), mkv + c.query);
        ASSERT_NE(importer, nullptr);
        // The zeros leave the choice to the locator: stream 0 is the video, yet the first row has
        // to deliver the audio of stream 2.
        SourcePtr source(importer->CreateRawSource(0, 0, 0));
        ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();

        const VideoRead video = readVideo(source.get(), 5);
        EXPECT_EQ(video.frames, 5);
        EXPECT_EQ(video.width, 320);
        EXPECT_EQ(video.height, 240);
        EXPECT_EQ(video.pixelFormat, AVBased::PIXEL_FORMAT_YUV420P);
        ASSERT_EQ(video.timeStamps.size(), 5u);
        // The pictures are 40 ms apart, so a first stamp below 40 means that no picture was
        // skipped at the start.
        EXPECT_GE(video.timeStamps[0], 0);
        EXPECT_LT(video.timeStamps[0], 40);
        for (size_t i = 1; i < video.timeStamps.size(); ++i) {
            EXPECT_EQ(video.timeStamps[i] - video.timeStamps[i - 1], 40);
        }

        const AudioRead audio = readAudio(source.get(), 0.5);
        EXPECT_EQ(audio.sampleRate, c.sampleRate);
        EXPECT_EQ(audio.channels, 1);
        EXPECT_EQ(audio.sampleFormat, kSampleFormatS16);
        // Audio stamps count 10000 to the millisecond, unlike the video's plain milliseconds, so
        // 400000 is 40 ms, the length of one picture.
        EXPECT_GE(audio.firstTimeStamp, 0);
        EXPECT_LT(audio.firstTimeStamp, 400000);  // the file starts with both tracks
        // Five percent is 50 Hz around 1000 and 22 Hz around 440, far too narrow to take one
        // track's tone for the other's.
        EXPECT_NEAR(frequencyOf(audio), c.frequency, c.frequency * 0.05);
    }
}

TEST(RawSource, FileNamesWithLocatorCharactersOpenPlainAndEscaped) {
    TestSupport::TempDir folder;
    // The name holds both characters that mean something in a locator: "?" starts the query and
    // "%" starts an escape.
    const std::string odd = folder.file("what?100%.mkv");
    std::filesystem::copy_file(TestMedia::path(Fixture::Mkv), odd);
    auto manager = EngineHandles::makeManager();

    // Taken as a locator, the plain name would be cut at its "?" and point to a file that does not
    // exist, so the name as written has to be found.
    ImporterPtr plain = importerOf(manager.get(), odd);
    // "%3F" stands for "?" and "%25" for "%", so this is the same file; only the later, unescaped
    // "?" starts the query.
    ImporterPtr escaped =
        importerOf(manager.get(), folder.file("what%3F100%25.mkv") + "?astreamid=2");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(escaped, nullptr);
    SourcePtr source(escaped->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    // 44100 Hz is the rate of stream 2, which proves that the query behind the escaped name was
    // followed and not just the file opened.
    EXPECT_EQ(readAudio(source.get(), 0.1).sampleRate, 44100);
}

// A relative name holding ":" opens as the file it is, for the importer and
// for its source, never as "<protocol>:<rest>".
TEST(RawSource, RelativeNameWithAColonIsAFile) {
    TestSupport::TempDir folder;
    std::filesystem::copy_file(TestMedia::path(Fixture::Mkv), folder.file("take:2.mkv"));
    auto manager = EngineHandles::makeManager();
    // The names are relative, so the temporary folder has to be the working directory while the
    // importer and then its source are made.
    TestSupport::WorkingFolder here(folder.path());
    // The second form adds a query, so the colon has to be taken as part of the name there too.
    for (const std::string name : {"take:2.mkv", "take:2.mkv?astreamid=2"}) {
        ImporterPtr importer = importerOf(manager.get(), name);
        ASSERT_NE(importer, nullptr) << name << ": " << GetTarvoException()->GetMessage();
        SourcePtr source(importer->CreateRawSource(0, 0, 0));
        ASSERT_NE(source, nullptr) << name << ": " << GetTarvoException()->GetMessage();
        EXPECT_GT(readAudio(source.get(), 0.1).sampleRate, 0) << name;
    }
}

TEST(RawSource, ExplicitIdsAndTrackSwitches) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer = importerOf(manager.get(), TestMedia::path(Fixture::Mkv));
    ASSERT_NE(importer, nullptr);
    SourcePtr source(importer->CreateRawSource(0, 0, 1));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    auto* tracks = static_cast<AVBased::IChangeTrack*>(
        source->GetInterface(AVBased::SOURCE_INTERFACE_CHANGE_TRACK));
    ASSERT_NE(tracks, nullptr);
    // The source of a plain file has no DVD control. Asking for it answers null with a reason.
    EXPECT_EQ(source->GetInterface("IDVDControl"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NO_INTERFACE);

    // 25 pictures of 40 ms bring the video to the stamp 24 * 40 = 960 ms, while the audio read
    // next covers only 0.2 seconds. The two positions differ on purpose for the switch below.
    readVideo(source.get(), 25);
    EXPECT_EQ(readAudio(source.get(), 0.2).sampleRate, 48000);

    // The new track goes on from where the source stands.
    ASSERT_TRUE(tracks->SetAudioStreamID(2)) << GetTarvoException()->GetMessage();
    const AudioRead switched = readAudio(source.get(), 0.5);
    EXPECT_EQ(switched.sampleRate, 44100);
    // Divided by 10000 the stamp is in milliseconds. The new track has to start near 960, where
    // the video stands, and not near 200, where the old track was left.
    EXPECT_NEAR(switched.firstTimeStamp / 10000.0, 960.0, 100.0);
    EXPECT_NEAR(frequencyOf(switched), 1000.0, 50.0);

    EXPECT_FALSE(tracks->SetAudioStreamID(0));  // the video stream
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    // The forced bit may be set on top of a subtitle's id and must not keep stream 3 from being
    // found. -1 turns subtitles off, and 2 is refused because it is an audio stream.
    EXPECT_TRUE(tracks->SetSubtitleStreamID(3 | AVBased::STREAM_ID_FORCED_BIT));
    EXPECT_TRUE(tracks->SetSubtitleStreamID(-1));
    EXPECT_FALSE(tracks->SetSubtitleStreamID(2));

    // With the video turned off a read answers ERR_NOT_FOUND, not ERR_END_OF_DATA, so a reader can
    // tell a missing stream from a finished one.
    ASSERT_TRUE(tracks->SetVideoStreamID(-1));
    AVBased::ReadFrameResult result;
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    ASSERT_TRUE(tracks->SetVideoStreamID(0));
    const VideoRead again = readVideo(source.get(), 1);
    ASSERT_EQ(again.frames, 1);
    // Turned on again, the video goes on at about 1000 ms, the picture after the 25 read before,
    // and does not start over at 0.
    EXPECT_NEAR(again.timeStamps[0], 1000, 100);
}

TEST(RawSource, RefusesIdsOfTheWrongKind) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer = importerOf(manager.get(), TestMedia::path(Fixture::Mkv));
    ASSERT_NE(importer, nullptr);
    // The audio id 2 is a good one, so the refusal comes from the video id alone.
    EXPECT_EQ(importer->CreateRawSource(0, 1, 2), nullptr);  // 1 is audio
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    EXPECT_EQ(importer->CreateRawSource(5, 0, 1), nullptr);  // no movie 5
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
}

// Two ways to have no video: the Mp4 file has some but it is turned off with -1, the audio file
// has none and is opened with the default choice. Both must behave the same.
TEST(RawSource, SourceWithoutVideo) {
    auto manager = EngineHandles::makeManager();
    for (Fixture fixture : {Fixture::Mp4, Fixture::AudioOnly}) {
        ImporterPtr importer = importerOf(manager.get(), TestMedia::path(fixture));
        ASSERT_NE(importer, nullptr);
        const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
        // Relies on the audio being the last stream of the Mp4 file. The id goes unused for the
        // audio file.
        const int audioId = movie->streams[movie->streamCount - 1].id;
        SourcePtr source(fixture == Fixture::Mp4 ? importer->CreateRawSource(0, -1, audioId)
                                                 : importer->CreateRawSource(0, 0, 0));
        ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
        AVBased::ReadFrameResult result;
        EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
        // A refused read must not leave the result looking delivered.
        EXPECT_EQ(result.status, AVBased::ReadFrameResult::STATUS_NONE);
        const AudioRead audio = readAudio(source.get(), 1.0);
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_NEAR(frequencyOf(audio), 440.0, 22.0);
    }
}

TEST(RawSource, SeekDeliversTheFrameShownAtTheTarget) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer = importerOf(manager.get(), TestMedia::path(Fixture::Mp4));
    ASSERT_NE(importer, nullptr);
    SourcePtr source(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr);
    // 1000 falls on the start of a picture, 1230 between those at 1200 and 1240, and 0 comes last
    // so that the source also has to go backwards.
    for (uint32_t target : {1000u, 1230u, 0u}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(source->Seek(target)) << GetTarvoException()->GetMessage();
        const VideoRead video = readVideo(source.get(), 1);
        ASSERT_EQ(video.frames, 1);
        // The picture's stamp is at or before the target and its 40 ms reach past it. For 1230
        // only 1200 fits: 1200 <= 1230 < 1240.
        EXPECT_LE(video.timeStamps[0], static_cast<int>(target));
        EXPECT_GT(video.timeStamps[0] + 40, static_cast<int>(target));
        const AudioRead audio = readAudio(source.get(), 0.01);
        const double startMs = audio.firstTimeStamp / 10000.0;
        EXPECT_LE(startMs, target);
        // The audio block holding the target is wanted as well. 1024 samples at 44100 Hz last
        // about 23.2 ms, so for 1230 the block has to start after 1206.8 and no later than 1230.
        EXPECT_GT(startMs + 1024 * 1000.0 / 44100, target);
    }
}

TEST(RawSource, DeliversEveryFrameThenEndOfData) {
    auto manager = EngineHandles::makeManager();
    for (Fixture fixture : {Fixture::Mp4, Fixture::TransportStream, Fixture::VariableRate}) {
        ImporterPtr importer = importerOf(manager.get(), TestMedia::path(fixture));
        ASSERT_NE(importer, nullptr);
        SourcePtr source(importer->CreateRawSource(0, 0, 0));
        ASSERT_NE(source, nullptr);
        // The limit lies far above the 50 pictures in each file, so reading stops at the end of
        // the data and not at the limit.
        const VideoRead video = readVideo(source.get(), 1000);
        EXPECT_EQ(video.frames, 50);
        // The stamps only have to rise. A fixed step of 40 ms cannot be asked of the file with a
        // variable rate.
        for (size_t i = 1; i < video.timeStamps.size(); ++i) {
            EXPECT_LT(video.timeStamps[i - 1], video.timeStamps[i]);
        }
        AVBased::ReadFrameResult result;
        // readVideo has already met the end once; asking again must give the same answer.
        EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
    }
}

// One source serves two readers at once, each asking for its own type of stream. Neither may take
// or lose the other's data, so both totals have to come out complete.
TEST(RawSource, VideoAndAudioReadFromTwoThreads) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer = importerOf(manager.get(), TestMedia::path(Fixture::Mp4));
    ASSERT_NE(importer, nullptr);
    SourcePtr source(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr);
    // Each counter is written by one thread only and read after both joins, so they need no lock.
    int pictures = 0;
    long samples = 0;
    std::thread videoThread([&] {
        AVBased::ReadFrameResult result;
        while (source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1)) {
            ++pictures;
            result = AVBased::ReadFrameResult();
        }
    });
    std::thread audioThread([&] {
        AVBased::ReadFrameResult result;
        while (source->ReadFrame(&result, AVBased::STREAM_TYPE_AUDIO, -1)) {
            samples += result.audioFrame->GetSampleCount();
            result = AVBased::ReadFrameResult();
        }
    });
    videoThread.join();
    audioThread.join();
    EXPECT_EQ(pictures, 50);
    // Two seconds at 44100 samples, as long as 50 pictures of 40 ms. The 2 is not the number of
    // channels. The tolerance is two blocks of 1024 samples.
    EXPECT_NEAR(samples, 2 * 44100, 2048);
}

TEST(RawSource, PicturesDescribeTheirPlanesAndCloneIndependently) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer = importerOf(manager.get(), TestMedia::path(Fixture::Mp4));
    ASSERT_NE(importer, nullptr);
    const int videoId = importer->GetMovieInfo(0)->streams[0].id;
    SourcePtr source(importer->CreateRawSource(0, videoId, -1));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    AVBased::ReadFrameResult result;
    ASSERT_TRUE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    AVBased::IRawVideoFrame* frame = result.frame;
    EXPECT_EQ(frame->QueryInterface(AVBased::RAW_VIDEO_INTERFACE_RAW_VIDEO), frame);
    // The interface name has to match exactly; a near spelling answers null.
    EXPECT_EQ(frame->QueryInterface("rawvideointerfacerawvideo"), nullptr);
    ASSERT_EQ(frame->GetPlaneCount(), 3);
    EXPECT_FALSE(frame->IsPacked());
    EXPECT_TRUE(frame->IsTopDown());
    // Bytes per line and number of lines for each plane. In YUV 4:2:0 both chroma planes have half
    // the width and half the height of the first plane.
    const int expected[3][2] = {{320, 240}, {160, 120}, {160, 120}};
    for (int i = 0; i < 3; ++i) {
        int lineBytes = 0, pitch = 0, lines = 0;
        ASSERT_NE(frame->GetPlane(i, &lineBytes, &pitch, &lines), nullptr);
        EXPECT_EQ(lineBytes, expected[i][0]);
        EXPECT_EQ(lines, expected[i][1]);
        // Lines may be padded in memory, so stepping from one to the next has to use the pitch and
        // not lineBytes.
        EXPECT_GE(pitch, lineBytes);
    }
    int lineBytes = 0, pitch = 0, lines = 0;
    EXPECT_EQ(frame->GetPlane(3, &lineBytes, &pitch, &lines), nullptr);
    EXPECT_EQ(frame->GetPlane(-1, &lineBytes, &pitch, &lines), nullptr);

    // Cutting all 320 columns would leave an empty picture, so it is refused, and the cut that
    // follows starts from the full size.
    EXPECT_FALSE(frame->SetCut(320, 0));
    // Takes 2 columns and 200 lines away: 320 - 2 = 318 and 240 - 200 = 40. The chroma planes
    // follow at half of each, 159 bytes by 20 lines.
    ASSERT_TRUE(frame->SetCut(2, 200));
    int width = 0, height = 0;
    frame->GetSize(&width, &height);
    EXPECT_EQ(width, 318);
    EXPECT_EQ(height, 40);
    frame->GetPlane(1, &lineBytes, &pitch, &lines);
    EXPECT_EQ(lineBytes, 159);
    EXPECT_EQ(lines, 20);  // the chroma lines of the 40 lines left

    // Cloned after the cut, so the copy has to carry the cut size along with pixels of its own.
    AVBased::IRawVideoFrame* clone = frame->Clone();
    ASSERT_NE(clone, nullptr);
    unsigned char* original = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    unsigned char* copied = clone->GetPlane(0, &lineBytes, &pitch, &lines);
    ASSERT_NE(original, copied);
    const unsigned char before = original[0];
    // Adding 1 always gives a different byte, since 255 wraps to 0, so memory shared with the
    // original would show in the next check.
    copied[0] = static_cast<unsigned char>(before + 1);
    EXPECT_EQ(original[0], before);
    clone->GetSize(&width, &height);
    EXPECT_EQ(width, 318);
    // The caller owns the clone and has to release it; the original frame came with the read
    // result and is not released here.
    clone->Release();
}

TEST(RawSource, ImporterFreedWhileItsSourceLives) {
    auto manager = EngineHandles::makeManager();
    // A plain pointer, because the test calls Free itself at a chosen moment; an owning handle
    // would free it a second time.
    AVBased::IAVImporter* importer =
        manager->CreateImporterByFile(TestMedia::path(Fixture::Mp4).c_str());
    ASSERT_NE(importer, nullptr);
    // This record belongs to the importer, so reading it later shows whether the importer is still
    // there.
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    SourcePtr source(importer->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr);
    importer->Free();
    manager->ReleaseUselessImporters();
    // The importer is kept for its source: its records are still there.
    EXPECT_EQ(movie->streamCount, 2u);
    // The source must also go on decoding after its importer was freed and the unused ones
    // released.
    EXPECT_EQ(readVideo(source.get(), 3).frames, 3);
    // With the source gone nothing holds the importer any more, so the next release may drop it.
    // The movie record is not read after this point.
    source.reset();
    manager->ReleaseUselessImporters();
}

}  // namespace
