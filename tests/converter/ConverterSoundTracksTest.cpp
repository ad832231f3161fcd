// Several sound tracks made one output track: a locator that merges its
// tracks ("merge" = "1"), plainly, through a multi-track profile and across
// merged timeline items, and the track-set value that names all tracks of an
// MXF source; each output checked by the tones its channels carry.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;
constexpr int kAppleTv = 10001204;
constexpr int kCopySameFormat = 10001702;
constexpr int kMultiTrackMkv = 10001901;
constexpr int kWavAudio = 10001104;

// The sine sources of the test clips play at 1/8 of full scale.
constexpr double kSine = 0.125;
// A tone counts as there above this amplitude and as absent below the
// other; codec noise and leakage stay far under it.
constexpr double kPresent = 0.3 * kSine;
constexpr double kAbsent = 0.08 * kSine;

struct Outcome {
    int state = -1;
    std::string log;
};

Outcome convertOne(AVBased::IProfile& profile, const std::string& source,
                   const std::string& output) {
    AppLog log;
    Outcome outcome;
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(source.c_str(), output.c_str(), &profile, 0, nullptr);
    AVBased::ConvertTaskInfo* info = id >= 0 ? converter->GetTaskInfo(id) : nullptr;
    if (info && runToEnd(*converter)) {
        outcome.state = info->state;
    }
    outcome.log = log.text();
    return outcome;
}

int soundTracks(const MediaProbe::FileFacts& facts) {
    int n = 0;
    for (const MediaProbe::StreamFacts& s : facts.streams) {
        n += s.type == "audio" ? 1 : 0;
    }
    return n;
}

double tone(const std::string& path, int channel, double hz, double from, double to) {
    return MediaSamples::toneLevel(path, 0, channel, hz, from, to);
}

TEST(ConverterSoundTracks, MergeMakesOneTrackOfBothTonesAtTheirLevel) {
    const std::string& source = MediaSamples::twoTrackClip();
    ASSERT_FALSE(source.empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("merged.mp4");
    // As the window writes it: both tracks of the multi-stream dialog and
    // "Merge into one track".
    const Outcome o = convertOne(
        *profile, source + "?movieid=0&vstreamid=0&astreamid=1&astreamid=2&merge=1", output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;

    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    EXPECT_EQ(soundTracks(facts), 1);
    ASSERT_TRUE(facts.first("audio"));
    EXPECT_NEAR(facts.first("audio")->duration, 3.0, 0.15);
    EXPECT_NEAR(facts.duration, 3.0, 0.15);
    // Each tone as loud as in its own track, up to the -3 dB of a mono track
    // spread over two channels; a plain mix would have halved both.
    const double low = MediaSamples::toneLevel(source, 0, -1, 440, 0.5, 2.5);
    const double high = MediaSamples::toneLevel(source, 1, -1, 880, 0.5, 2.5);
    ASSERT_GT(low, kPresent);
    ASSERT_GT(high, kPresent);
    EXPECT_NEAR(tone(output, -1, 440, 0.5, 2.5) / low, 0.85, 0.2);
    EXPECT_NEAR(tone(output, -1, 880, 0.5, 2.5) / high, 0.85, 0.2);
    EXPECT_LT(tone(output, -1, 1500, 0.5, 2.5), kAbsent);
}

TEST(ConverterSoundTracks, MixedLoudTracksAreHeldUnderFullScale) {
    const std::string& source = MediaSamples::loudTwoTrackClip();
    ASSERT_FALSE(source.empty());
    // 16-bit PCM: what the mix gives, without a lossy codec's own limits.
    ProfilePtr profile = installedProfile(kWavAudio);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("loud.wav");
    const Outcome o = convertOne(*profile, source + "?astreamid=0&astreamid=1&merge=1", output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    ASSERT_EQ(soundTracks(MediaProbe::probe(output)), 1);
    // Their plain sum reaches 1.6 of full scale and would clip a good part
    // of the time; the limiter keeps it under and both tones clearly there.
    EXPECT_LT(MediaSamples::fullScaleShare(output), 0.005);
    EXPECT_GT(tone(output, -1, 440, 0.5, 1.5), kPresent);
    EXPECT_GT(tone(output, -1, 660, 0.5, 1.5), kPresent);
}

TEST(ConverterSoundTracks, MonoTracksBecomeChannelsAndKeepTheirTiming) {
    // The second track begins a second after the first.
    const std::string& source = MediaSamples::lateTrackClip();
    ASSERT_FALSE(source.empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    profile->GetAudio()->SetChannels(0);
    TestSupport::TempDir out;
    const std::string output = out.file("joined.mp4");
    const Outcome o =
        convertOne(*profile, source + "?vstreamid=0&astreamid=1&astreamid=2&merge=1", output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;

    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_EQ(soundTracks(facts), 1);
    EXPECT_EQ(facts.first("audio")->channels, 2);
    EXPECT_NEAR(facts.first("audio")->duration, 3.0, 0.15);
    // Left the first track, right the second, which is silent until 1 s.
    EXPECT_GT(tone(output, 0, 440, 0.1, 0.8), kPresent);
    EXPECT_LT(tone(output, 0, 880, 0.1, 2.8), kAbsent);
    EXPECT_LT(tone(output, 1, 880, 0.1, 0.85), kAbsent);
    EXPECT_GT(tone(output, 1, 880, 1.15, 2.8), kPresent);
    EXPECT_LT(tone(output, 1, 440, 0.1, 2.8), kAbsent);
}

TEST(ConverterSoundTracks, JoinedTracksKeepTheirTimingInATrimmedItem) {
    ASSERT_FALSE(MediaSamples::lateTrackClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    profile->GetAudio()->SetChannels(0);
    // From 0.5 s to 2.5 s: the second track begins half a second in.
    enginetimeline::Timeline timeline;
    timeline.items.push_back(TimelineKit::item(
        MediaSamples::lateTrackClip() + "?vstreamid=0&astreamid=1&astreamid=2&merge=1", 500, 2500));
    TestSupport::TempDir dir;
    const std::string output = dir.file("trimmed.mp4");
    const TimelineKit::Outcome o =
        TimelineKit::convert(TimelineKit::save(timeline, dir.path()), output, profile.get());
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;

    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_EQ(soundTracks(facts), 1);
    EXPECT_NEAR(facts.first("audio")->duration, 2.0, 0.15);
    EXPECT_GT(tone(output, 0, 440, 0.05, 0.4), kPresent);
    EXPECT_LT(tone(output, 1, 880, 0.05, 0.35), kAbsent);
    EXPECT_GT(tone(output, 1, 880, 0.65, 1.9), kPresent);
}

TEST(ConverterSoundTracks, MergeTakesTheSettingsOfTheReencodedTrack) {
    const std::string& source = MediaSamples::twoTrackClip();
    ASSERT_FALSE(source.empty());
    ProfilePtr profile = installedProfile(kMultiTrackMkv);
    ASSERT_TRUE(profile);
    // As the window prepares a merging task: profile type 0, then the tracks.
    ASSERT_TRUE(profile->GetFormat()->SetProfileType(0));
    ASSERT_TRUE(addTwoTrackStreams(*profile, 0, 0, 2, 128000));
    TestSupport::TempDir out;
    const std::string output = out.file("tracks.mkv");
    const std::string locator =
        source + "?vstreamid=0&astreamid=" + std::to_string(1 | AVBased::STREAM_ID_COPY_BIT) +
        "&astreamid=2&merge=1";
    const Outcome o = convertOne(*profile, locator, output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;

    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_EQ(facts.streams.size(), 2u);
    EXPECT_EQ(facts.streams[1].codec, "mp3");
    EXPECT_EQ(facts.streams[1].sampleRate, 44100);
    EXPECT_GT(tone(output, -1, 440, 0.5, 2.5), kPresent);
    EXPECT_GT(tone(output, -1, 880, 0.5, 2.5), kPresent);
}

TEST(ConverterSoundTracks, MergedTimelineItemsEachJoinTheirTracks) {
    ASSERT_FALSE(MediaSamples::lateTrackClip().empty());
    ASSERT_FALSE(MediaSamples::twoTrackClip().empty());
    const std::string merge = "?vstreamid=0&astreamid=1&astreamid=2&merge=1";
    enginetimeline::Timeline timeline;
    timeline.items.push_back(TimelineKit::item(MediaSamples::lateTrackClip() + merge));
    timeline.items.push_back(TimelineKit::item(MediaSamples::twoTrackClip() + merge));
    TestSupport::TempDir dir;
    const std::string output = dir.file("items.mp4");
    const TimelineKit::Outcome o =
        TimelineKit::convert(TimelineKit::save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;

    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    EXPECT_EQ(soundTracks(facts), 1);
    EXPECT_NEAR(facts.duration, 6.0, 0.2);
    // The first item's late track starts at 1 s; the second item has both
    // tones from its start at 3 s.
    EXPECT_GT(tone(output, -1, 440, 0.1, 0.8), kPresent);
    EXPECT_LT(tone(output, -1, 880, 0.1, 0.85), kAbsent);
    EXPECT_GT(tone(output, -1, 880, 1.2, 2.8), kPresent);
    EXPECT_GT(tone(output, -1, 440, 3.2, 5.8), kPresent);
    EXPECT_GT(tone(output, -1, 880, 3.2, 5.8), kPresent);
}

// The MXF clip's tracks and their tones, in track order.
const double kMxfTones[] = {300, 700, 1500, 3100};

struct TrackSetCase {
    const char* name;
    int profile;
    int channels;  // set on the profile's sound, -1 to keep the profile's
    int value;     // the sound stream value of the locator
    // For each output channel, the tracks (bits) it carries.
    std::vector<int> channelTracks;
};

void PrintTo(const TrackSetCase& c, std::ostream* os) {
    *os << c.name;
}

class ConverterTrackSet : public ::testing::TestWithParam<TrackSetCase> {};

TEST_P(ConverterTrackSet, GivesOneTrackWithTheTracksAsChannels) {
    const TrackSetCase& c = GetParam();
    const std::string& source = MediaSamples::mxfFourTrackClip();
    ASSERT_FALSE(source.empty());
    ProfilePtr profile = installedProfile(c.profile);
    ASSERT_TRUE(profile);
    if (c.channels >= 0) {
        profile->GetAudio()->SetChannels(c.channels);
    }
    TestSupport::TempDir out;
    const std::string output = out.file("camera.mp4");
    const Outcome o = convertOne(
        *profile, source + "?movieid=0&astreamid=" + std::to_string(c.value) + "&vstreamid=0",
        output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;

    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_EQ(soundTracks(facts), 1);
    const int channels = static_cast<int>(c.channelTracks.size());
    EXPECT_EQ(facts.first("audio")->channels, channels);
    EXPECT_NEAR(facts.first("audio")->duration, 2.0, 0.15);
    EXPECT_NEAR(facts.duration, 2.0, 0.15);
    for (int ch = 0; ch < channels; ++ch) {
        for (int track = 0; track < 4; ++track) {
            const double level = tone(output, ch, kMxfTones[track], 0.2, 1.8);
            if (c.channelTracks[ch] & (1 << track)) {
                EXPECT_GT(level, kPresent) << "channel " << ch << ", track " << track;
            } else {
                EXPECT_LT(level, kAbsent) << "channel " << ch << ", track " << track;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterTrackSet,
    ::testing::Values(
        // The program's own case: an "Apple TV" profile and all four tracks
        // (256 + 2^4 - 1); the stereo output folds the rear pair to the front.
        TrackSetCase{"AppleTvAllFour", kAppleTv, -1, 271, {0b0101, 0b1010}},
        TrackSetCase{"KeptChannelsAllFour", kMp4H264, 0, 271, {0b0001, 0b0010, 0b0100, 0b1000}},
        TrackSetCase{"FirstTwo", kMp4H264, 0, 259, {0b0001, 0b0010}},
        TrackSetCase{"FirstAlone", kMp4H264, 0, 257, {0b0001}}),
    [](const ::testing::TestParamInfo<TrackSetCase>& info) { return info.param.name; });

TEST(ConverterSoundTracks, AStreamsOwnIdIsNeverReadAsATrackSet) {
    // Transport-stream ids above 256: 259 is the third track's PID, not the
    // first two tracks.
    const std::string& source = MediaSamples::transportThreeTracks();
    ASSERT_FALSE(source.empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("third.mp4");
    const Outcome o = convertOne(*profile, source + "?astreamid=259", output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    ASSERT_EQ(soundTracks(MediaProbe::probe(output)), 1);
    EXPECT_GT(tone(output, -1, 1760, 0.2, 1.8), kPresent);
    EXPECT_LT(tone(output, -1, 440, 0.2, 1.8), kAbsent);
    EXPECT_LT(tone(output, -1, 880, 0.2, 1.8), kAbsent);
}

struct RefusedCase {
    const char* name;
    int profile;
    const std::string& (*source)();
    const char* query;
    const char* reason;  // a piece of the reason in "App.log"
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class ConverterSoundTracksRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ConverterSoundTracksRefused, FailsWithTheReasonAndNoOutput) {
    const RefusedCase& c = GetParam();
    ASSERT_FALSE(c.source().empty());
    ProfilePtr profile = installedProfile(c.profile);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("refused.mkv");
    const Outcome o = convertOne(*profile, c.source() + c.query, output);
    EXPECT_EQ(o.state, AVBased::CONVERT_TASK_ERROR);
    EXPECT_NE(o.log.find(c.reason), std::string::npos) << o.log;
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterSoundTracksRefused,
    ::testing::Values(
        // Track 5 of a source with four.
        RefusedCase{"TrackSetBeyondTheTracks", kMp4H264, &MediaSamples::mxfFourTrackClip,
                    "?vstreamid=0&astreamid=272", "names track 5"},
        // A stream copy cannot make two tracks one.
        RefusedCase{"MergeByACopyingProfile", kCopySameFormat, &MediaSamples::twoTrackClip,
                    "?vstreamid=0&astreamid=1&astreamid=2&merge=1", "only by re-encoding"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
