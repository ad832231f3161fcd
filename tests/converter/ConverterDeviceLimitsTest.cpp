// Every device profile of the installed library makes videos its device
// plays: a walk over the library checks each one against a table of what the
// devices take (codec profile and level, picture size, frame rate, bit
// rates): the encoder settings it asks for, every size, rate and bit rate it
// offers, what it becomes when fitted to sources, and the output of a real
// conversion of a 4:4:4 source (which would otherwise give High 4:4:4).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AVBased/deviceprofile.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

// What a device plays at most.
struct DeviceLimits {
    const char* codec;    // "h264" or "hevc"
    const char* profile;  // the highest codec profile it decodes
    double level;
    int width, height;
    double fps;
    int videoKbps;
    int audioKbps;  // 0: the device sets no audio limit of its own
};

// By profile id. What Apple publishes for the iPod video: H.264 Baseline (low
// complexity) level 3.0, 640x480 at 30, 2.5 Mbit/s, AAC up to 160 kbit/s.
// Apple TV (3rd generation): High level 4.0, 1080p at 30. Xbox 360: High up
// to level 4.1, 1080p at 30, 10 Mbit/s. PSP: Main level 3.0, 480x272, 768
// kbit/s. Any Android phone decodes Baseline (level 3.1 for 720p at 30).
// The others decode High up to level 4.1 or 4.2 (HEVC Main 10 level 5.1 for
// the 4K ones), with the bit rate of their level.
const std::map<int, DeviceLimits>& deviceTable() {
    static const std::map<int, DeviceLimits> table = {
        {10001201, {"h264", "baseline", 3.0, 640, 480, 30, 2500, 160}},
        {10001202, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001203, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001204, {"h264", "high", 4.0, 1920, 1080, 30, 25000, 0}},
        {10001205, {"hevc", "main10", 5.1, 3840, 2160, 60, 40000, 0}},
        {10001301, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001302, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001303, {"h264", "baseline", 3.1, 1280, 720, 30, 14000, 0}},
        {10001304, {"h264", "baseline", 3.1, 854, 480, 30, 2000, 0}},
        {10001401, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001402, {"h264", "high", 4.1, 1920, 1080, 30, 62500, 0}},
        {10001403, {"h264", "main", 3.1, 1280, 720, 30, 14000, 0}},
        {10001451, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001452, {"hevc", "main10", 5.1, 3840, 2160, 60, 40000, 0}},
        {10001453, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001454, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001455, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001514, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001515, {"h264", "main", 3.0, 480, 272, 30, 768, 0}},
        {10001516, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001517, {"h264", "high", 4.1, 1920, 1080, 30, 10000, 0}},
        {10001518, {"h264", "high", 4.1, 1920, 1080, 30, 62500, 0}},
        {10001519, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001520, {"h264", "high", 4.1, 1920, 1080, 60, 62500, 0}},
        {10001601, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001602, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001603, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001604, {"h264", "high", 4.2, 1920, 1080, 60, 62500, 0}},
        {10001605, {"h264", "high", 4.2, 1920, 1200, 40, 25000, 0}},
    };
    return table;
}

// The kinds that name a device (or a site that plays what it takes).
const std::set<std::string> kDeviceKinds = {
    "iPod", "iPhone", "iPad", "Apple TV", "Android Phone", "Tablet", "TV", "Game Console", "Web"};

// What a level holds: the largest frame in macroblocks (H.264) or luma
// samples (HEVC), and the most of them a second.
struct LevelLimit {
    double level;
    double frame, perSecond;
};

const LevelLimit kH264Levels[] = {
    {3.0, 1620, 40500},   {3.1, 3600, 108000},  {3.2, 5120, 216000},
    {4.0, 8192, 245760},  {4.1, 8192, 245760},  {4.2, 8704, 522240},
    {5.0, 22080, 589824}, {5.1, 36864, 983040}, {5.2, 36864, 2073600}};
const LevelLimit kHevcLevels[] = {{4.0, 2228224, 66846720},
                                  {4.1, 2228224, 133693440},
                                  {5.0, 8912896, 267386880},
                                  {5.1, 8912896, 534773760},
                                  {5.2, 8912896, 1069547520}};

// Rank of a codec profile, by the names of the profile options and of
// ffprobe; -1 for an unknown one.
int profileRank(const std::string& codec, std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    const std::vector<std::string> h264 = {"baseline", "main", "high"};
    const std::vector<std::string> hevc = {"main", "main10"};
    if (codec == "h264" && name == "constrained baseline") {
        name = "baseline";
    }
    if (codec == "hevc" && name == "main 10") {
        name = "main10";
    }
    const std::vector<std::string>& names = codec == "h264" ? h264 : hevc;
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Whether width x height at fps lies within the level.
bool withinLevel(const std::string& codec, double level, int width, int height, double fps) {
    const bool h264 = codec == "h264";
    const double units = h264 ? std::ceil(width / 16.0) * std::ceil(height / 16.0)
                              : static_cast<double>(width) * height;
    for (const LevelLimit& l :
         h264 ? std::vector<LevelLimit>(std::begin(kH264Levels), std::end(kH264Levels))
              : std::vector<LevelLimit>(std::begin(kHevcLevels), std::end(kHevcLevels))) {
        if (std::fabs(l.level - level) < 1e-6) {
            return units <= l.frame && units * fps <= l.perSecond;
        }
    }
    return false;
}

std::vector<std::string> items(AVBased::IProfileChoices* list) {
    std::vector<std::string> out;
    std::istringstream in(list ? list->GetValues() : "");
    std::string item;
    while (std::getline(in, item, ',')) {
        out.push_back(item);
    }
    return out;
}

// The installed profiles whose kind names a device, by id.
std::map<int, std::string> deviceProfiles() {
    std::map<int, std::string> found;
    DIR* dir = opendir((binFolder() + "/profile").c_str());
    if (!dir) {
        return found;
    }
    while (const dirent* entry = readdir(dir)) {
        const int id = std::atoi(entry->d_name);
        ProfilePtr profile = id > 0 ? installedProfile(id) : nullptr;
        if (profile && profile->GetInfo() &&
            kDeviceKinds.count(profile->GetInfo()->GetKindText()) != 0) {
            found[id] = profile->GetInfo()->GetName();
        }
    }
    closedir(dir);
    return found;
}

AVBased::TaskMediaInfo source(int width, int height, double fps, int videoBps) {
    AVBased::TaskMediaInfo s;
    s.vcodec = "h264";
    s.acodec = "aac";
    s.width = width;
    s.height = height;
    s.fps = fps;
    s.vbitrate = videoBps;
    s.abitrate = 384000;
    s.sampleRate = 48000;
    s.channels = 6;
    return s;
}

// A 4:4:4 H.264 clip (High 4:4:4 Predictive): a device profile must still
// give 4:2:0 video of its own profile.
const std::string& fullChromaClip() {
    static TestSupport::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("444.mkv");
        return MediaProbe::ffmpeg(
                   "-f lavfi -i testsrc2=size=160x120:rate=25:duration=0.4 "
                   "-f lavfi -i sine=duration=0.4 -c:v libx264 -preset ultrafast "
                   "-pix_fmt yuv444p -c:a aac " +
                   p)
                   ? p
                   : std::string();
    }();
    return path;
}

class DeviceProfileLimits : public ::testing::Test {
protected:
    void SetUp() override {
        profiles_ = deviceProfiles();
        ASSERT_FALSE(profiles_.empty()) << "no device profile in " << binFolder();
    }
    // The device profiles of the library that the table knows, with their
    // limits.
    std::vector<std::pair<int, DeviceLimits>> known() const {
        std::vector<std::pair<int, DeviceLimits>> found;
        for (const auto& entry : profiles_) {
            const auto limit = deviceTable().find(entry.first);
            if (limit != deviceTable().end()) {
                found.emplace_back(entry.first, limit->second);
            }
        }
        return found;
    }
    std::map<int, std::string> profiles_;
};

}  // namespace

TEST_F(DeviceProfileLimits, TheTableKnowsEveryDeviceProfileOfTheLibrary) {
    for (const auto& [id, name] : profiles_) {
        EXPECT_EQ(deviceTable().count(id), 1u) << id << " \"" << name << "\" has no device limits";
    }
    for (const auto& entry : deviceTable()) {
        EXPECT_EQ(profiles_.count(entry.first), 1u) << entry.first << " is no device profile";
    }
}

TEST_F(DeviceProfileLimits, SettingsOfferedAndFittedStayWithinTheDevice) {
    EngineHandles::DevicePtr device(CreateDeviceProfile());
    ASSERT_TRUE(device);
    for (const auto& [id, d] : known()) {
        SCOPED_TRACE(std::to_string(id) + " " + profiles_.at(id));
        ProfilePtr profile = installedProfile(id);
        ASSERT_TRUE(profile && profile->GetVideo() && profile->GetOptions());

        // The encoder settings the profile asks for.
        EXPECT_EQ(std::string(profile->GetVideo()->GetCodec()), d.codec);
        for (const std::string& codec : items(profile->GetVideoCodecChoices())) {
            EXPECT_EQ(codec, d.codec) << "a codec the device's settings do not cover";
        }
        AVBased::IProfileOptions* options = profile->GetOptions();
        const std::string family = d.codec;
        const std::string codecProfile = options->GetString((family + "_profile").c_str());
        const double level = std::atof(options->GetString((family + "_level").c_str()));
        const int maxKbps = options->GetInt("max_video_bitrate");
        ASSERT_GE(profileRank(d.codec, codecProfile), 0) << "profile \"" << codecProfile << "\"";
        EXPECT_LE(profileRank(d.codec, codecProfile), profileRank(d.codec, d.profile));
        EXPECT_GT(level, 0);
        EXPECT_LE(level, d.level + 1e-6);
        EXPECT_GT(maxKbps, 0);
        EXPECT_LE(maxKbps, d.videoKbps);

        // Every size at every frame rate it offers.
        double topFps = 0;
        for (const std::string& item : items(profile->GetFrameRateChoices())) {
            const double fps = std::atof(item.c_str());
            topFps = std::max(topFps, fps);
            EXPECT_LE(fps, d.fps) << item;
        }
        ASSERT_GT(topFps, 0);
        for (const std::string& item : items(profile->GetSizeChoices())) {
            const std::size_t star = item.find('*');
            if (star == std::string::npos) {
                EXPECT_EQ(item, "auto") << "a size the device may not take";
                continue;
            }
            const int w = std::atoi(item.c_str());
            const int h = std::atoi(item.c_str() + star + 1);
            EXPECT_LE(w, d.width) << item;
            EXPECT_LE(h, d.height) << item;
            EXPECT_TRUE(withinLevel(d.codec, level, w, h, topFps))
                << item << " at " << topFps << " is beyond level " << level;
        }
        for (const std::string& item : items(profile->GetVideoBitrateChoices())) {
            EXPECT_LE(std::atoi(item.c_str()), maxKbps) << item;
        }
        if (d.audioKbps > 0) {
            for (const std::string& item : items(profile->GetAudioBitrateChoices())) {
                EXPECT_LE(std::atoi(item.c_str()), d.audioKbps * 1000) << item;
            }
        }

        // What it becomes for sources from a 4K camera to a phone clip.
        for (const AVBased::TaskMediaInfo& s :
             {source(3840, 2160, 60, 80000000), source(1920, 1080, 29.97, 12000000),
              source(720, 576, 25, 6000000), source(320, 240, 15, 400000)}) {
            ProfilePtr fitted(profile->Clone());
            ASSERT_TRUE(device->FitProfile(&s, fitted.get()));
            AVBased::IProfileVideo* v = fitted->GetVideo();
            const std::string what = std::to_string(s.width) + "x" + std::to_string(s.height) +
                                     " source: " + std::to_string(v->GetWidth()) + "x" +
                                     std::to_string(v->GetHeight()) + " at " +
                                     std::to_string(v->GetFrameRate()) + ", " +
                                     std::to_string(v->GetBitrate()) + " kbit/s";
            EXPECT_LE(v->GetWidth(), d.width) << what;
            EXPECT_LE(v->GetHeight(), d.height) << what;
            EXPECT_LE(v->GetFrameRate(), d.fps + 1e-6) << what;
            EXPECT_TRUE(
                withinLevel(d.codec, level, v->GetWidth(), v->GetHeight(), v->GetFrameRate()))
                << what;
            EXPECT_LE(v->GetBitrate(), maxKbps) << what;
            if (d.audioKbps > 0) {
                EXPECT_LE(fitted->GetAudio()->GetBitrate(), d.audioKbps * 1000) << what;
            }
        }
    }
}

TEST_F(DeviceProfileLimits, ConvertedVideoIsOfTheDevicesProfileAndLevel) {
    ASSERT_FALSE(fullChromaClip().empty());
    EngineHandles::DevicePtr device(CreateDeviceProfile());
    ASSERT_TRUE(device);
    TestSupport::TempDir out;
    const AVBased::TaskMediaInfo clip = source(160, 120, 25, 500000);
    for (const auto& [id, d] : known()) {
        SCOPED_TRACE(std::to_string(id) + " " + profiles_.at(id));
        ProfilePtr profile = installedProfile(id);
        ASSERT_TRUE(profile);
        ASSERT_TRUE(device->FitProfile(&clip, profile.get()));
        const std::string output =
            out.file(std::to_string(id) + profile->GetFormat()->GetExtension());
        ConverterPtr converter = makeConverter();
        const int task =
            converter->AddTask(fullChromaClip().c_str(), output.c_str(), profile.get(), 0, nullptr);
        ASSERT_GE(task, 0);
        ASSERT_TRUE(runToEnd(*converter));
        ASSERT_EQ(converter->GetTaskInfo(task)->state.load(), AVBased::CONVERT_TASK_FINISHED);
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        const MediaProbe::StreamFacts* video = facts.first("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->codec, d.codec);
        EXPECT_EQ(video->pixelFormat, "yuv420p");
        const int rank = profileRank(d.codec, video->profile);
        EXPECT_GE(rank, 0) << video->profile;
        EXPECT_LE(rank, profileRank(d.codec, d.profile)) << video->profile;
        // H.264 writes the level times 10, HEVC times 30.
        const double level = video->level / (std::string(d.codec) == "h264" ? 10.0 : 30.0);
        EXPECT_GT(level, 0);
        EXPECT_LE(level, d.level + 1e-6) << video->level;
    }
}
