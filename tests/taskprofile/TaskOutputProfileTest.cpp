// The per-task output profile: each job's clone of the current profile and
// its adjustments (mode, frame rate, keep-aspect, multi-track output tracks,
// iPod cap, device fitting, default bitrate), on installed profiles and on
// media files the AV manager imported.
#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AVBased/avmanager.h"
#include "AVBased/deviceprofile.h"
#include "AVBased/dvd.h"
#include "AVBased/profile.h"
#include "EngineHandles.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"
#include "TaskOutputProfile.h"
#include "TestMedia.h"
#include "VideoItem.h"

namespace {

using EngineHandles::DevicePtr;
using EngineHandles::ImporterPtr;
using EngineHandles::ManagerPtr;
using EngineHandles::ProfilePtr;

// Installed profiles.
const char kMp4H264[] = "10001001";  // frame rate and size of the source, automatic bitrate
const char kIPod[] = "10001201";
const char kMkvMultiTrack[] = "10001901";  // stream kind 3
const char kMp4MultiTrack[] = "10001902";  // stream kind 0
const char kWmv[] = "10001006";
const char kFinalCut[] = "10001005";

ProfilePtr installed(const char* id) {
    ProfilePtr profile(CreateProfile());
    const std::string path = std::string(PROFILE_DIR) + "/" + id + ".xml";
    EXPECT_TRUE(profile != nullptr && profile->Load(path.c_str())) << path;
    return profile;
}

int optionOf(AVBased::IProfile* profile, const char* key) {
    AVBased::IProfileOptions* options = profile->GetOptions();
    return options != nullptr ? options->GetInt(key) : -12345;
}

// A media file imported by the AV manager, as the main window makes its
// task: one VideoItem with the movie and a per-stream record per stream.
class ImportedTask {
public:
    ImportedTask(AVBased::IAVManager* manager, const std::string& path) : item_(nullptr) {
        importer_.reset(manager->CreateImporterByFile(path.c_str()));
        if (!importer_) {
            ADD_FAILURE() << "cannot import " << path;
            return;
        }
        const AVBased::MovieInfo* movie = importer_->GetMovieInfo(0);
        item_.SetMovieCount(1);
        item_.SetMovie(0, movie);
        for (uint32_t i = 0; i < movie->streamCount; ++i) {
            auto* record = new QCMultiStreamInfo(&movie->streams[i]);
            record->SetSourceType(QCMultiStreamInfo::SOURCE_MEDIA_FILE);
            item_.AddStreamInfo(record);
        }
        item_.SetMultiStream(true);
    }

    VideoItem& item() { return item_; }
    // The n-th record of a stream type.
    QCMultiStreamInfo* record(int type, int n = 0) {
        for (QCMultiStreamInfo* r : item_.GetStreamInfoList()) {
            if (r->GetStreamType() == type && n-- == 0) {
                return r;
            }
        }
        ADD_FAILURE() << "no record of type " << type;
        return nullptr;
    }

private:
    ImporterPtr importer_;
    VideoItem item_;
};

class TaskOutputProfileTest : public ::testing::Test {
protected:
    TaskOutputProfileTest()
        : manager_(CreateAVManager("/tmp", 0)), device_(CreateDeviceProfile()) {}

    ManagerPtr manager_;
    DevicePtr device_;
};

TEST_F(TaskOutputProfileTest, EveryJobGetsItsOwnCloneInTheConvertersMode) {
    ProfilePtr current = installed(kMp4H264);
    ImportedTask task(manager_.get(), TestMedia::path(TestMedia::Fixture::Mp4));
    TaskOutputProfile first;
    TaskOutputProfile second;
    ASSERT_TRUE(first.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr,
                            device_.get()));
    ASSERT_TRUE(second.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr,
                             device_.get()));
    EXPECT_NE(first.profile(), current.get());
    EXPECT_NE(first.profile(), second.profile());
    EXPECT_EQ(first.profile()->GetMode(), 2);
    EXPECT_EQ(current->GetMode(), 0);
    // The device fitted the clone to the source; the current profile keeps
    // its "original" and automatic values.
    EXPECT_EQ(first.profile()->GetVideo()->GetWidth(), 320);
    EXPECT_EQ(first.profile()->GetVideo()->GetHeight(), 240);
    EXPECT_GT(first.profile()->GetVideo()->GetBitrate(), 3);
    EXPECT_EQ(current->GetVideo()->GetWidth(), 0);
    EXPECT_EQ(current->GetVideo()->GetBitrate(), -1);
    EXPECT_STREQ(first.mediaInfo().vcodec, "h264");
    EXPECT_STREQ(first.mediaInfo().acodec, "aac");
    EXPECT_DOUBLE_EQ(first.mediaInfo().fps, 25.0);
    EXPECT_EQ(first.mediaInfo().sampleRate, 44100);

    TaskOutputProfile none;
    EXPECT_FALSE(none.Build(nullptr, TaskProfileSource(), nullptr, nullptr));
    EXPECT_EQ(none.profile(), nullptr);
}

TEST_F(TaskOutputProfileTest, FrameRateOfProfilesThatKeepTheSources) {
    ProfilePtr current = installed(kMp4H264);
    ASSERT_EQ(current->GetVideo()->GetFrameRate(), 0.0);
    ImportedTask task(manager_.get(), TestMedia::path(TestMedia::Fixture::Mp4));

    // A 25 fps source: the rate stays the source's, the timeline is told.
    TaskOutputProfile plausible;
    ASSERT_TRUE(plausible.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr,
                                nullptr));
    EXPECT_TRUE(plausible.frameRateUnset());
    EXPECT_EQ(plausible.profile()->GetVideo()->GetFrameRate(), 0.0);

    // A source without a usable rate (0/0, or above 120): 30 fps.
    for (uint64_t rate : {AVBased::MakeFrameRate(0, 0), AVBased::MakeFrameRate(125, 1)}) {
        AVBased::StreamInfo video;
        video.type = AVBased::STREAM_TYPE_VIDEO;
        video.frameRate = rate;
        TaskProfileSource source;
        source.hasVideo = true;
        source.video = &video;
        TaskOutputProfile fixed;
        ASSERT_TRUE(fixed.Build(current.get(), source, nullptr, nullptr));
        EXPECT_TRUE(fixed.frameRateUnset());
        EXPECT_EQ(fixed.profile()->GetVideo()->GetFrameRate(), 30.0);
    }

    // A profile with its own rate leaves it, and the flag, alone.
    current->GetVideo()->SetFrameRate(50.0);
    TaskOutputProfile own;
    ASSERT_TRUE(
        own.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr, nullptr));
    EXPECT_FALSE(own.frameRateUnset());
    EXPECT_EQ(own.profile()->GetVideo()->GetFrameRate(), 50.0);
}

TEST_F(TaskOutputProfileTest, DvdTitlesTakeTheirDiscsRate) {
    ProfilePtr current = installed(kMp4H264);
    const struct {
        double discRate;
        double expected;
    } cases[] = {{29.97, 29.97}, {25.0, 25.0}, {150.0, 30.0}};
    for (const auto& c : cases) {
        AVBased::DVDVideoInfo video;
        video.codec = "mpeg2video";
        video.frameRate = c.discRate;
        video.width = 720;
        video.height = 480;
        AVBased::DVDAudioInfo audio;
        audio.codec = "ac3";
        audio.sampleRate = 48000;
        audio.channels = 6;
        TaskProfileSource source;
        source.kind = TaskProfileSource::DVD;
        source.hasVideo = true;
        source.dvdVideo = &video;
        source.dvdAudio = &audio;
        TaskOutputProfile job;
        ASSERT_TRUE(job.Build(current.get(), source, nullptr, nullptr));
        EXPECT_TRUE(job.frameRateUnset());
        EXPECT_DOUBLE_EQ(job.profile()->GetVideo()->GetFrameRate(), c.expected);
        EXPECT_STREQ(job.mediaInfo().vcodec, "mpeg2video");
        EXPECT_STREQ(job.mediaInfo().acodec, "ac3");
        EXPECT_EQ(job.mediaInfo().width, 720);
        EXPECT_EQ(job.mediaInfo().channels, 6);
        // A disc carries no bitrates: the profile's unset bitrate stays unset.
        EXPECT_EQ(job.mediaInfo().vbitrate, 0);
    }
    current->GetVideo()->SetBitrate(0);
    AVBased::DVDVideoInfo video;
    TaskProfileSource source;
    source.kind = TaskProfileSource::DVD;
    source.hasVideo = true;
    source.dvdVideo = &video;
    TaskOutputProfile job;
    ASSERT_TRUE(job.Build(current.get(), source, nullptr, nullptr));
    EXPECT_EQ(job.profile()->GetVideo()->GetBitrate(), 0);
    EXPECT_STREQ(job.mediaInfo().vcodec, "NONE");
}

TEST_F(TaskOutputProfileTest, UnsetVideoBitrateTakesTheSources) {
    ProfilePtr current = installed(kMp4H264);
    current->GetVideo()->SetBitrate(0);
    ImportedTask task(manager_.get(), TestMedia::path(TestMedia::Fixture::Mp4));
    const AVBased::StreamInfo* video = task.item().GetVideoStreamInfo();
    ASSERT_TRUE(video != nullptr);
    ASSERT_GT(video->bitRate, 1000);
    TaskOutputProfile job;
    ASSERT_TRUE(
        job.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr, nullptr));
    EXPECT_EQ(job.profile()->GetVideo()->GetBitrate(), video->bitRate / 1000);

    // A task without video leaves every bitrate step out.
    task.item().SetCurrentVideo(-1);
    TaskOutputProfile audio;
    ASSERT_TRUE(
        audio.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr, nullptr));
    EXPECT_EQ(audio.profile()->GetVideo()->GetBitrate(), 0);
    EXPECT_EQ(audio.mediaInfo().vcodec, nullptr);
}

TEST_F(TaskOutputProfileTest, IPodBitrateCap) {
    ProfilePtr current = installed(kIPod);
    ImportedTask task(manager_.get(), TestMedia::path(TestMedia::Fixture::Mp4));
    const struct {
        int width;
        int bitrate;
        int expected;
    } cases[] = {{640, 3000, 2400}, {-1, 3000, 3000}, {640, 150, 150}, {640, 2000, 2000}};
    for (const auto& c : cases) {
        current->GetVideo()->SetWidth(c.width);
        current->GetVideo()->SetHeight(480);
        current->GetVideo()->SetBitrate(c.bitrate);
        TaskOutputProfile job;
        ASSERT_TRUE(
            job.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr, nullptr));
        EXPECT_EQ(job.profile()->GetVideo()->GetBitrate(), c.expected)
            << c.width << " " << c.bitrate;
    }
    // Only the exact kind "iPod" is capped.
    ProfilePtr other = installed(kMp4H264);
    other->GetVideo()->SetWidth(640);
    other->GetVideo()->SetHeight(480);
    other->GetVideo()->SetBitrate(3000);
    TaskOutputProfile job;
    ASSERT_TRUE(
        job.Build(other.get(), TaskProfileSource::FromTask(&task.item()), nullptr, nullptr));
    EXPECT_EQ(job.profile()->GetVideo()->GetBitrate(), 3000);
}

TEST_F(TaskOutputProfileTest, FitCropKeepsTheSourcesAspect) {
    ProfilePtr current = installed(kMp4H264);
    ASSERT_EQ(current->GetOptions(), nullptr);
    ImportedTask task(manager_.get(), TestMedia::path(TestMedia::Fixture::Mp4));
    for (bool keep : {true, false}) {
        task.item().SetCropKeepAspect(keep);
        TaskOutputProfile job;
        ASSERT_TRUE(
            job.Build(current.get(), TaskProfileSource::FromTask(&task.item()), nullptr, nullptr));
        EXPECT_EQ(optionOf(job.profile(), AVBased::PROFILE_OPTION_KEEP_ASPECT), keep ? 1 : -12345);
    }
    EXPECT_EQ(current->GetOptions(), nullptr);
}

// The multi-track cases: an MKV with video, two sound tracks and SubRip
// subtitles, its records chosen as a user would.
class MultiTrackTest : public TaskOutputProfileTest {
protected:
    MultiTrackTest() : task_(manager_.get(), TestMedia::path(TestMedia::Fixture::Mkv)) {}

    // Builds the job of current for source with the manager bound to it.
    std::vector<AVBased::StreamInfo> tracksOf(AVBased::IProfile* current,
                                              const TaskProfileSource& source) {
        QCMultiStreamManager manager;
        manager.SetProfile(current);
        EXPECT_TRUE(job_.Build(current, source, &manager, nullptr));
        auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(
            job_.profile()->GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK));
        std::vector<AVBased::StreamInfo> copies;
        for (int i = 0; tracks != nullptr && i < tracks->GetStreamCount(); ++i) {
            copies.push_back(*tracks->GetStream(i));
        }
        return copies;
    }

    void chooseAsAUser() {
        QCMultiStreamInfo* video = task_.record(AVBased::STREAM_TYPE_VIDEO);
        video->SetEncode(true);
        video->videoCodec = QStringLiteral("mpeg4");
        video->videoSize = QStringLiteral("640*360");
        video->videoBitrate = QStringLiteral("2000");
        video->videoFrameRate = QStringLiteral("23.976");
        task_.record(AVBased::STREAM_TYPE_AUDIO, 0)->SetEncode(false);
        QCMultiStreamInfo* second = task_.record(AVBased::STREAM_TYPE_AUDIO, 1);
        second->SetEncode(true);
        second->audioCodec = QStringLiteral("ac3");
        second->audioSampleRate = QStringLiteral("48000");
        second->audioChannels = QStringLiteral("2");
        second->audioBitrate = QStringLiteral("192000");
        task_.record(AVBased::STREAM_TYPE_SUBTITLE)->SetEncode(false);
    }

    ImportedTask task_;
    TaskOutputProfile job_;
};

TEST_F(MultiTrackTest, EncodedRecordsGiveTheirSettingsCopiedOnesTheCopyBit) {
    chooseAsAUser();
    ProfilePtr current = installed(kMkvMultiTrack);
    const std::vector<AVBased::StreamInfo> tracks =
        tracksOf(current.get(), TaskProfileSource::FromTask(&task_.item()));
    ASSERT_EQ(tracks.size(), 4u);
    const AVBased::StreamInfo& video = tracks[0];
    EXPECT_EQ(video.type, AVBased::STREAM_TYPE_VIDEO);
    EXPECT_EQ(video.id, task_.record(AVBased::STREAM_TYPE_VIDEO)->GetStreamInfo()->id);
    EXPECT_STREQ(video.codec, "mpeg4");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 360);
    EXPECT_EQ(video.frameRate, AVBased::MakeFrameRate(24000, 1001));
    EXPECT_EQ(video.bitRate, 2000000);
    EXPECT_EQ(video.flags & AVBased::StreamInfo::STREAM_FLAG_COPY, 0);

    EXPECT_EQ(tracks[1].type, AVBased::STREAM_TYPE_AUDIO);
    EXPECT_NE(tracks[1].flags & AVBased::StreamInfo::STREAM_FLAG_COPY, 0);
    EXPECT_STREQ(tracks[1].codec, "aac");

    EXPECT_STREQ(tracks[2].codec, "ac3");
    EXPECT_EQ(tracks[2].sampleRate, 48000);
    EXPECT_EQ(tracks[2].channels, 2);
    EXPECT_EQ(tracks[2].bitRate, 192000);
    EXPECT_EQ(tracks[2].flags & AVBased::StreamInfo::STREAM_FLAG_COPY, 0);

    EXPECT_EQ(tracks[3].type, AVBased::STREAM_TYPE_SUBTITLE);
    EXPECT_NE(tracks[3].flags & AVBased::StreamInfo::STREAM_FLAG_COPY, 0);

    // The task's records and the current profile are unchanged.
    auto* currentTracks = static_cast<AVBased::IMultiTrackProfile*>(
        current->GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK));
    EXPECT_EQ(currentTracks->GetStreamCount(), 0);
    EXPECT_STREQ(task_.record(AVBased::STREAM_TYPE_VIDEO)->GetStreamInfo()->codec, "h264");
    // A media file names no source movie in the profile.
    EXPECT_EQ(static_cast<AVBased::IMultiTrackProfile*>(
                  job_.profile()->GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK))
                  ->GetSourceMovie(),
              nullptr);
}

TEST_F(MultiTrackTest, IncompleteAndDisabledRecords) {
    chooseAsAUser();
    // An encoded record without texts is filled from the profile first.
    QCMultiStreamInfo* second = task_.record(AVBased::STREAM_TYPE_AUDIO, 1);
    second->audioCodec.clear();
    task_.record(AVBased::STREAM_TYPE_AUDIO, 0)->SetEnabled(false);
    ProfilePtr current = installed(kMkvMultiTrack);
    const std::vector<AVBased::StreamInfo> tracks =
        tracksOf(current.get(), TaskProfileSource::FromTask(&task_.item()));
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[1].id, second->GetStreamInfo()->id);
    EXPECT_STREQ(tracks[1].codec, current->GetAudio()->GetCodec());
    EXPECT_EQ(tracks[1].bitRate, current->GetAudio()->GetBitrate());
    EXPECT_EQ(second->audioCodec, QString::fromUtf8(current->GetAudio()->GetCodec()));
}

TEST_F(MultiTrackTest, SubtitleTracksFollowTheStreamKindAndTheTaskKind) {
    chooseAsAUser();
    const struct {
        const char* profile;
        TaskProfileSource::Kind kind;
        int tracks;
        bool subtitle;
    } cases[] = {
        {kMp4MultiTrack, TaskProfileSource::MEDIA_FILE, 3, false},
        {kMp4MultiTrack, TaskProfileSource::DVD, 3, false},
        {kMp4MultiTrack, TaskProfileSource::BLURAY, 3, false},
        {kMkvMultiTrack, TaskProfileSource::MEDIA_FILE, 4, true},
        {kMkvMultiTrack, TaskProfileSource::DVD, 4, true},
        {kMkvMultiTrack, TaskProfileSource::BLURAY, 4, true},
    };
    for (const auto& c : cases) {
        ProfilePtr current = installed(c.profile);
        TaskProfileSource source = TaskProfileSource::FromTask(&task_.item());
        source.kind = c.kind;
        source.movie = task_.item().GetCurMovieInfo();
        const std::vector<AVBased::StreamInfo> tracks = tracksOf(current.get(), source);
        ASSERT_EQ(static_cast<int>(tracks.size()), c.tracks) << c.profile << " " << c.kind;
        EXPECT_EQ(tracks.back().type == AVBased::STREAM_TYPE_SUBTITLE, c.subtitle);
        auto* interface = static_cast<AVBased::IMultiTrackProfile*>(
            job_.profile()->GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK));
        if (c.kind == TaskProfileSource::MEDIA_FILE) {
            EXPECT_EQ(interface->GetSourceMovie(), nullptr);
        } else {
            ASSERT_TRUE(interface->GetSourceMovie() != nullptr);
            EXPECT_EQ(interface->GetSourceMovie()->id, task_.item().GetCurMovieInfo()->id);
        }
    }
}

TEST_F(MultiTrackTest, DvdSubtitlesAreCopiedAndMergingMakesAnOrdinaryProfile) {
    chooseAsAUser();
    QCMultiStreamInfo* subtitle = task_.record(AVBased::STREAM_TYPE_SUBTITLE);
    subtitle->SetSourceType(QCMultiStreamInfo::SOURCE_DVD);
    subtitle->SetEncode(true);
    subtitle->subtitleText = QStringLiteral("ger");
    ProfilePtr current = installed(kMkvMultiTrack);
    TaskProfileSource dvd = TaskProfileSource::FromTask(&task_.item());
    dvd.kind = TaskProfileSource::DVD;
    std::vector<AVBased::StreamInfo> tracks = tracksOf(current.get(), dvd);
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_NE(tracks[3].flags & AVBased::StreamInfo::STREAM_FLAG_COPY, 0);
    // The record itself is set to copying, and stays so.
    EXPECT_FALSE(subtitle->IsEncode());

    // Merged tracks of a media file: the clone becomes an ordinary profile;
    // discs never merge.
    task_.item().SetMergeTracks(true);
    tracks = tracksOf(current.get(), TaskProfileSource::FromTask(&task_.item()));
    EXPECT_EQ(job_.profile()->GetFormat()->GetProfileType(), AVBased::PROFILE_TYPE_NORMAL);
    EXPECT_EQ(tracks.size(), 4u);
    EXPECT_EQ(current->GetFormat()->GetProfileType(), AVBased::PROFILE_TYPE_MULTI_TRACK);
    TaskProfileSource mergedDisc = dvd;
    mergedDisc.mergeTracks = true;
    tracks = tracksOf(current.get(), mergedDisc);
    EXPECT_EQ(job_.profile()->GetFormat()->GetProfileType(), AVBased::PROFILE_TYPE_MULTI_TRACK);

    // Without per-stream settings nothing is added.
    task_.item().SetMultiStream(false);
    tracks = tracksOf(current.get(), TaskProfileSource::FromTask(&task_.item()));
    EXPECT_TRUE(tracks.empty());
}

TEST(TaskOutputProfileHelpers, ExporterAndPerFileSize) {
    const struct {
        const char* profile;
        const char* exporter;
    } cases[] = {{kMp4H264, "FFExporter"}, {kFinalCut, "QTExporter"}};
    for (const auto& c : cases) {
        ProfilePtr profile = installed(c.profile);
        EXPECT_STREQ(TaskOutputProfile::ExporterFor(profile.get()), c.exporter) << c.profile;
        TaskOutputProfile::SetExporter(profile.get());
        EXPECT_STREQ(profile->GetFormat()->GetExporter(), c.exporter);
    }
    ProfilePtr wmv = installed(kWmv);
    for (const char* codec : {"wmv3", "wvc1"}) {
        wmv->GetVideo()->SetCodec(codec);
        EXPECT_STREQ(TaskOutputProfile::ExporterFor(wmv.get()), "WMVExporter") << codec;
    }
    wmv->GetVideo()->SetCodec("wmv2");
    EXPECT_STREQ(TaskOutputProfile::ExporterFor(wmv.get()), "FFExporter");
    wmv->GetAudio()->SetCodec("wmav3");
    EXPECT_STREQ(TaskOutputProfile::ExporterFor(wmv.get()), "WMVExporter");
    EXPECT_STREQ(TaskOutputProfile::ExporterFor(nullptr), "FFExporter");

    ProfilePtr plain = installed(kMp4H264);
    ASSERT_EQ(plain->GetOptions(), nullptr);
    EXPECT_TRUE(TaskOutputProfile::SetPerFileSize(plain.get(), 2147483648.0));
    EXPECT_DOUBLE_EQ(plain->GetOptions()->GetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE),
                     2147483648.0);
    EXPECT_FALSE(TaskOutputProfile::SetPerFileSize(nullptr, 1.0));
}

}  // namespace
