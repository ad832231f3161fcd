// The device profile of libGarnatel.so: fitting profiles to hand-made
// source descriptions, and the audio bit-rate table proven by opening the
// encoders.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AVBased/deviceprofile.h"
#include "EncoderProbe.h"
#include "EngineHandles.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"

using namespace ProfileTestKit;

namespace {

using EngineHandles::DevicePtr;

DevicePtr newDevice() {
    return DevicePtr(CreateDeviceProfile());
}

// The numbers are the profile's codes: 0 keeps the source's value and -1 leaves the choice to the
// fitting, for size, frame rate and bitrate alike. kbps is in thousands of bits per second, and
// small values such as 2 are quality codes and not rates. The initial values ask for everything as
// in the source.
struct VideoSetup {
    std::string codec = "h264";
    int width = 0, height = 0;
    double fps = 0;
    int kbps = 0;
    std::string sizes = "original,auto,1920*1080,1280*720";
    std::string rates = "original,auto,60,30,25";
    std::string bitrates = "0,-1,1,2,3,8000,5000";
};

// Bitrates are in bits per second here, unlike the video side's. The default fields are indexes
// into the comma lists, counted from 0: index 1 picks 128000, 44100 and 2 channels. A shorter list
// needs an index to match.
struct AudioSetup {
    std::string codec = "aac";
    int bitrate = 0, sampleRate = 0, channels = 0;
    std::string bitrates = "64000,128000,192000";
    std::string sampleRates = "32000,44100,48000";
    std::string channelList = "1,2,6";
    int defaultBitrate = 1, defaultSampleRate = 1, defaultChannels = 1;
};

// A profile file with the given video and audio sides.
ProfilePtr makeProfile(const TestSupport::TempDir& dir, const VideoSetup& v, const AudioSetup& a,
                       int profileType = 0) {
    // The profile goes through a real file and the loader, as a user's would. Values are put in
    // unescaped, so they must not contain quotes or markup characters. The size and frame rate
    // defaults are fixed to the first entry of their lists and the video bitrate's to the second;
    // the audio defaults come from the caller.
    std::ostringstream xml;
    xml << "<Profile Version=\"1\"><Info ID=\"1\" Name=\"fit\"/>"
        << "<Format Extension=\".mp4\" StreamKind=\"0\" ProfileType=\"" << profileType << "\"/>"
        << "<Audio Codec=\"" << a.codec << "\" Bitrate=\"" << a.bitrate << "\" SampleRate=\""
        << a.sampleRate << "\" Channels=\"" << a.channels << "\"/>"
        << "<Video Codec=\"" << v.codec << "\" Width=\"" << v.width << "\" Height=\"" << v.height
        << "\" FrameRate=\"" << v.fps << "\" Bitrate=\"" << v.kbps << "\"/><Choices>"
        << "<Choice Key=\"Size\" Values=\"" << v.sizes << "\" Default=\"0\"/>"
        << "<Choice Key=\"FrameRate\" Values=\"" << v.rates << "\" Default=\"0\"/>"
        << "<Choice Key=\"VideoBitrate\" Values=\"" << v.bitrates << "\" Default=\"1\"/>"
        << "<Choice Key=\"AudioBitrate\" Values=\"" << a.bitrates << "\" Default=\""
        << a.defaultBitrate << "\"/>"
        << "<Choice Key=\"SampleRate\" Values=\"" << a.sampleRates << "\" Default=\""
        << a.defaultSampleRate << "\"/>"
        << "<Choice Key=\"Channels\" Values=\"" << a.channelList << "\" Default=\""
        << a.defaultChannels << "\"/>"
        << "</Choices></Profile>";
    return loadProfile(dir.write("fit.xml", xml.str()));
}

AVBased::TaskMediaInfo source1080() {
    return hdSource(8000000);
}

}  // namespace

TEST(DeviceProfile, FitsSizesToTheSourceAndTheDevice) {
    TestSupport::TempDir dir;
    DevicePtr device = newDevice();
    ASSERT_TRUE(device);
    struct Case {
        const char* what;
        int width, height;  // profile
        int sourceWidth, sourceHeight;
        std::string sizes;
        int fittedWidth, fittedHeight;
    };
    // Automatic sizes shrink into the largest listed size and keep the shape: 1440x1080 is 4:3, so
    // inside 1280x720 the height decides and the width is 720 * 4 / 3 = 960. A single given side
    // yields the other the same way: 1280 * 1080 / 1440 = 960 and 360 * 1920 / 1080 = 640. Odd
    // sides lose a pixel, 721x481 becoming 720x480. An unknown source size takes the largest
    // entry, not the first one listed.
    const std::vector<Case> cases = {
        {"original", 0, 0, 1920, 1080, "original,auto", 1920, 1080},
        {"original odd source", 0, 0, 721, 481, "original,auto", 720, 480},
        {"auto scaled into the largest", -1, -1, 1920, 1080, "auto,1280*720,640*360", 1280, 720},
        {"auto keeps a 4:3 shape", -1, -1, 1440, 1080, "auto,1280*720", 960, 720},
        {"auto never enlarges", -1, -1, 640, 480, "auto,1280*720", 640, 480},
        {"auto without a list keeps the source", -1, -1, 1280, 536, "auto", 1280, 536},
        {"auto for an unknown source size", -1, -1, 0, 0, "auto,854*480,1280*720", 1280, 720},
        {"width only follows the source shape", 1280, 0, 1440, 1080, "original", 1280, 960},
        {"height only", 0, 360, 1920, 1080, "original", 640, 360},
        {"concrete stays", 720, 576, 1920, 1080, "original", 720, 576},
    };
    for (const Case& c : cases) {
        VideoSetup v;
        v.width = c.width;
        v.height = c.height;
        v.sizes = c.sizes;
        ProfilePtr p = makeProfile(dir, v, AudioSetup());
        ASSERT_TRUE(p) << lastErrorMessage();
        AVBased::TaskMediaInfo s = source1080();
        s.width = c.sourceWidth;
        s.height = c.sourceHeight;
        ASSERT_TRUE(device->FitProfile(&s, p.get())) << c.what << ": " << lastErrorMessage();
        EXPECT_EQ(p->GetVideo()->GetWidth(), c.fittedWidth) << c.what;
        EXPECT_EQ(p->GetVideo()->GetHeight(), c.fittedHeight) << c.what;
    }
}

TEST(DeviceProfile, FitsFrameRatesAndVideoBitrates) {
    TestSupport::TempDir dir;
    DevicePtr device = newDevice();
    // Source bitrates are in bits per second and profile bitrates in thousands of them. The two
    // lists come last with initial values, so a row gives them only when the case depends on them.
    struct Case {
        const char* what;
        std::string codec;
        double fps;
        int kbps;
        double sourceFps;
        int sourceBps;
        double fittedFps;
        int fittedKbps;  // -2: only checked to be an estimate below the source's
        std::string rates = "original,auto,60,30,25";
        std::string bitrates = "0,-1,1,2,3,8000,5000";
    };
    // The source's 8000000 becomes 8000. For a source at 59.94 the largest listed rate, 30, caps
    // the automatic choice, while 25 is below the cap and stays. A source rate of 0 is replaced by
    // 30. For MPEG-1, 15 moves up to 24000/1001, about 23.976, the lowest of that codec's standard
    // rates. An automatic bitrate is capped at 3000 by the list in one row and at 1000 by a source
    // of 1000000 in another.
    const std::vector<Case> cases = {
        {"original", "h264", 0, 0, 29.97, 8000000, 29.97, 8000},
        {"auto capped by the list", "h264", -1, 0, 59.94, 8000000, 30, 8000, "auto,30,25"},
        {"auto below the cap", "h264", -1, 0, 25, 8000000, 25, 8000, "auto,30,25"},
        {"implausible source rate", "h264", 0, 0, 0, 8000000, 30, 8000},
        {"MPEG-1 takes only its own rates", "mpeg1video", 0, 0, 15, 8000000, 24000.0 / 1001.0,
         8000},
        {"automatic bitrate estimated", "h264", 0, -1, 29.97, 50000000, 29.97, -2},
        {"automatic bitrate capped by the list", "h264", 0, -1, 29.97, 50000000, 29.97, 3000,
         "original", "0,-1,3000,2000"},
        {"automatic bitrate capped by the source", "h264", 0, -1, 29.97, 1000000, 29.97, 1000},
        {"unknown source bitrate", "h264", 0, 0, 25, 0, 25, -2},
        {"quality codes stay", "h264", 0, 2, 25, 8000000, 25, 2},
    };
    for (const Case& c : cases) {
        VideoSetup v;
        v.codec = c.codec;
        v.fps = c.fps;
        v.kbps = c.kbps;
        v.rates = c.rates;
        v.bitrates = c.bitrates;
        ProfilePtr p = makeProfile(dir, v, AudioSetup());
        ASSERT_TRUE(p);
        AVBased::TaskMediaInfo s = source1080();
        s.fps = c.sourceFps;
        s.vbitrate = c.sourceBps;
        ASSERT_TRUE(device->FitProfile(&s, p.get())) << c.what << ": " << lastErrorMessage();
        EXPECT_NEAR(p->GetVideo()->GetFrameRate(), c.fittedFps, 0.001) << c.what;
        // The exact estimate is left open, so only a band is checked. For a source of 50000000 the
        // upper limit shows that the source's rate was not simply copied; for an unknown source
        // rate the lower limit shows that 0 was not.
        if (c.fittedKbps == -2) {
            EXPECT_GT(p->GetVideo()->GetBitrate(), 1000) << c.what;
            EXPECT_LT(p->GetVideo()->GetBitrate(), 8000) << c.what;
        } else {
            EXPECT_EQ(p->GetVideo()->GetBitrate(), c.fittedKbps) << c.what;
        }
    }
}

TEST(DeviceProfile, FitsAudioToTheEncoder) {
    TestSupport::TempDir dir;
    DevicePtr device = newDevice();
    struct Case {
        const char* what;
        AudioSetup audio;
        int sourceRate, sourceChannels, sourceBps;
        int rate, channels, bps;
    };
    AudioSetup originalAc3;
    originalAc3.codec = "ac3";
    AudioSetup originalMp3;
    originalMp3.codec = "mp3";
    originalMp3.channelList = "1,2";
    AudioSetup automatic;
    automatic.bitrate = automatic.sampleRate = automatic.channels = -1;
    AudioSetup concreteMp3;
    concreteMp3.codec = "mp3";
    // The bitrate is fixed but the sample rate follows the source. At 22050 Hz MP3 falls under
    // MPEG-2 audio, whose highest rate is 160000, so 192000 cannot stay.
    concreteMp3.bitrate = 192000;
    concreteMp3.sampleRate = 0;
    concreteMp3.channels = 2;
    AudioSetup opus;
    opus.codec = "opus";
    opus.sampleRates = "48000";
    // The list has one entry here, so the usual index of 1 would point past its end.
    opus.defaultSampleRate = 0;
    // Each row gives the source's sample rate, channels and bitrate, then the expected ones. For
    // the 5.1 source all three change: 96000 Hz becomes 48000, six channels become two, and
    // 1500000 becomes MP3's highest rate, 320000. The automatic row ends at the listed defaults,
    // whatever its source has.
    const std::vector<Case> cases = {
        {"AC-3 at the nearest rate it takes", originalAc3, 22050, 1, 64000, 32000, 1, 64000},
        {"MP3 from a 5.1 high-rate source", originalMp3, 96000, 6, 1500000, 48000, 2, 320000},
        {"automatic takes the defaults", automatic, 8000, 6, 32000, 44100, 2, 128000},
        {"a concrete rate too high for MPEG-2 audio", concreteMp3, 22050, 2, 128000, 22050, 2,
         160000},
        {"Opus only at its rates", opus, 44100, 2, 128000, 48000, 2, 128000},
    };
    for (const Case& c : cases) {
        ProfilePtr p = makeProfile(dir, VideoSetup(), c.audio);
        ASSERT_TRUE(p);
        AVBased::TaskMediaInfo s = source1080();
        s.sampleRate = c.sourceRate;
        s.channels = c.sourceChannels;
        s.abitrate = c.sourceBps;
        ASSERT_TRUE(device->FitProfile(&s, p.get())) << c.what << ": " << lastErrorMessage();
        EXPECT_EQ(p->GetAudio()->GetSampleRate(), c.rate) << c.what;
        EXPECT_EQ(p->GetAudio()->GetChannels(), c.channels) << c.what;
        EXPECT_EQ(p->GetAudio()->GetBitrate(), c.bps) << c.what;
        // Opens the real encoder with the expected rate and channels and the fitted bitrate, so a
        // wrong expectation in the table can fail as well as a wrong fit.
        const presvikprobe::ProbeResult opened = presvikprobe::openAudioEncoder(
            c.audio.codec, c.rate, c.channels, p->GetAudio()->GetBitrate());
        EXPECT_TRUE(opened.opened) << c.what << ": " << opened.error;
    }
}

TEST(DeviceProfile, LeavesWhatItCannotFit) {
    TestSupport::TempDir dir;
    DevicePtr device = newDevice();
    // A remux profile copies streams: nothing to fit.
    ProfilePtr remux = makeProfile(dir, VideoSetup(), AudioSetup(), 1);
    const std::string before = describeProfile(remux.get());
    AVBased::TaskMediaInfo s = source1080();
    ASSERT_TRUE(device->FitProfile(&s, remux.get()));
    EXPECT_EQ(describeProfile(remux.get()), before);

    // A side the source lacks stays as it was.
    ProfilePtr p = makeProfile(dir, VideoSetup(), AudioSetup());
    // A null codec marks the missing stream. The audio rate stays at 0, still unfitted, while the
    // width turns from 0 into 1920.
    s.acodec = nullptr;
    ASSERT_TRUE(device->FitProfile(&s, p.get()));
    EXPECT_EQ(p->GetVideo()->GetWidth(), 1920);
    EXPECT_EQ(p->GetAudio()->GetSampleRate(), 0);
    s = source1080();
    s.vcodec = nullptr;
    ProfilePtr q = makeProfile(dir, VideoSetup(), AudioSetup());
    ASSERT_TRUE(device->FitProfile(&s, q.get()));
    EXPECT_EQ(q->GetVideo()->GetWidth(), 0);
    EXPECT_EQ(q->GetAudio()->GetSampleRate(), 48000);

    // A codec this FFmpeg cannot encode is reported, not replaced.
    VideoSetup wmv;
    wmv.codec = "wvc1";
    ProfilePtr unusable = makeProfile(dir, wmv, AudioSetup());
    s = source1080();
    EXPECT_FALSE(device->FitProfile(&s, unusable.get()));
    EXPECT_EQ(lastErrorCode(), ERR_NOT_FOUND);
    EXPECT_STREQ(unusable->GetVideo()->GetCodec(), "wvc1");

    EXPECT_FALSE(device->FitProfile(nullptr, p.get()));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
    EXPECT_FALSE(device->FitProfile(&s, nullptr));
}

TEST(DeviceProfile, AudioBitratesAreFilteredPerEncoder) {
    DevicePtr device = newDevice();
    struct Case {
        const char* codec;
        unsigned rate;
        int channels;
        const char* offered;
        const char* allowed;
    };
    // Kept entries come back in their order, and 0, -1 and auto pass through. For MP3 at 44100 Hz,
    // 100000 is no rate of the format and 384000 is above its 320000. The AAC rows agree with a
    // limit of 6144 bits per channel in a 1024-sample frame: 6144 * 8000 / 1024 = 48000 for one
    // channel at 8000 Hz, so 64000 goes. The INT_MAX channel count would overflow a plain int
    // product. A sample rate or channel count the encoder does not take gives an empty list.
    const std::vector<Case> cases = {
        {"mp3", 44100, 2, "32000,40000,100000,128000,0,-1,auto,320000,384000",
         "32000,40000,128000,0,-1,auto,320000"},
        {"mp3", 22050, 2, "8000,64000,144000,160000,192000", "8000,64000,144000,160000"},
        {"mp3", 8000, 1, "8000,64000,80000", "8000,64000"},
        {"mp3", 96000, 2, "128000", ""},
        {"mp3", 44100, 6, "128000", ""},
        {"ac3", 48000, 6, "128000,192000,448000,640000,700000", "192000,448000,640000"},
        {"ac3", 48000, 2, "32000,100000,128000", "32000,128000"},
        {"ac3", 22050, 2, "128000", ""},
        {"aac", 8000, 1, "8000,48000,64000", "8000,48000"},
        {"aac", 48000, 2, "8000,16000,256000,512000,600000", "16000,256000,512000"},
        {"aac", 44100, INT_MAX, "8000,16000,128000", "16000,128000"},
        {"flac", 44100, 2, "0,900000", "0,900000"},
        {"pcm_s16le", 48000, 2, "1536000", "1536000"},
        {"vorbis", 44100, 1, "24000,32000,240000,256000", "32000,240000"},
        {"opus", 48000, 2, "6000,12000,512000,600000", "12000,512000"},
    };
    for (const Case& c : cases) {
        const char* result = device->GetAudioBitrates(c.codec, c.rate, c.channels, c.offered);
        // Null and an empty string differ: null is an error with a code, as for wmav3 below, while
        // empty means that the encoder is known but none of the offered rates suits.
        ASSERT_NE(result, nullptr) << c.codec << ": " << lastErrorMessage();
        EXPECT_STREQ(result, c.allowed) << c.codec << " " << c.rate << " Hz " << c.channels;
    }
    EXPECT_EQ(device->GetAudioBitrates("wmav3", 44100, 2, "128000"), nullptr);
    EXPECT_EQ(lastErrorCode(), ERR_NOT_FOUND);
    EXPECT_EQ(device->GetAudioBitrates(nullptr, 44100, 2, "128000"), nullptr);
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
}

// Every rate the table allows opens its encoder and is kept by it.
TEST(DeviceProfile, EveryAllowedAudioBitrateOpensItsEncoder) {
    DevicePtr device = newDevice();
    // Holds plain numbers only, since the loop below passes each item to std::stoi, which throws
    // on a word such as auto. The top values exceed what MP3 takes, so the filter has something to
    // remove.
    const std::string offered =
        "8000,16000,24000,32000,40000,48000,56000,64000,80000,96000,112000,128000,144000,"
        "160000,192000,224000,256000,320000,384000,448000,512000,576000,640000,768000";
    struct Group {
        const char* codec;
        std::vector<unsigned> rates;
        std::vector<int> channels;
    };
    // Every sample rate is tried with every channel count of its row, 18 pairs for MP3, so a row
    // may list only combinations that its encoder takes.
    const std::vector<Group> groups = {
        {"mp3", {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}, {1, 2}},
        {"mp2", {32000, 44100, 48000}, {1, 2}},
        {"ac3", {32000, 44100, 48000}, {1, 2, 6}},
        {"aac", {8000, 22050, 44100, 48000}, {1, 2, 6}},
        {"vorbis", {22050, 32000, 44100, 48000}, {1, 2}},
        {"opus", {8000, 48000}, {1, 2}},
        {"wmav2", {22050, 44100, 48000}, {1, 2}},
    };
    for (const Group& g : groups) {
        for (unsigned rate : g.rates) {
            for (int channels : g.channels) {
                const char* allowed =
                    device->GetAudioBitrates(g.codec, rate, channels, offered.c_str());
                ASSERT_NE(allowed, nullptr) << g.codec << ": " << lastErrorMessage();
                const std::string list = allowed;
                // Checked before the loop because with an empty list the loop would not run at all
                // and nothing would be opened.
                EXPECT_FALSE(list.empty()) << g.codec << " " << rate << " Hz " << channels;
                std::istringstream items(list);
                std::string item;
                while (std::getline(items, item, ',')) {
                    const int bps = std::stoi(item);
                    const presvikprobe::ProbeResult r =
                        presvikprobe::openAudioEncoder(g.codec, rate, channels, bps);
                    EXPECT_TRUE(r.opened) << g.codec << " " << rate << " Hz " << channels << " ch "
                                          << bps << ": " << r.error;
                    // An encoder may open and still settle on another rate, so opening alone does
                    // not prove that the entry is valid.
                    EXPECT_EQ(r.bitRate, bps)
                        << g.codec << " " << rate << " Hz " << channels << " ch changed the rate";
                }
            }
        }
    }
}

// Whether a profile's output carries a subtitle stream, by its container:
// held as it is, converted into a text format it holds, or not at all.
TEST(DeviceProfile, TellsWhichSubtitlesAnOutputCarries) {
    TestSupport::TempDir dir;
    DevicePtr device = newDevice();
    const auto profileFor = [&](const std::string& extension, int streamKind) {
        const std::string path = dir.write(
            "p.xml", "<Profile Version=\"1\"><Info ID=\"1\" Name=\"s\"/><Format Extension=\"" +
                         extension + "\" StreamKind=\"" + std::to_string(streamKind) +
                         "\" ProfileType=\"0\"/><Audio Codec=\"aac\"/><Video Codec=\"h264\"/>"
                         "</Profile>");
        return loadProfile(path);
    };
    struct Case {
        const char* extension;
        int streamKind;
        const char* codec;
        bool carried;
    };
    // The verdict depends on container, stream kind and subtitle codec together. MP4 takes ass
    // because text can be converted, but pgssub is made of pictures and has no text to convert.
    // The .mkv row with stream kind 1 is refused although the same codec passes with kind 0. An
    // unknown codec name gives false even for .mkv, which takes both of the real ones tried.
    for (const Case& c : {Case{".mkv", 0, "subrip", true}, Case{".mkv", 0, "pgssub", true},
                          Case{".mp4", 0, "subrip", true},  // as MP4's timed text
                          Case{".mp4", 0, "ass", true}, Case{".mp4", 0, "pgssub", false},
                          Case{".webm", 0, "subrip", true}, Case{".avi", 0, "subrip", false},
                          Case{".flv", 0, "subrip", false}, Case{".mkv", 1, "subrip", false},
                          Case{".*", 0, "pgssub", true}, Case{".mkv", 0, "nosuchcodec", false}}) {
        ProfilePtr p = profileFor(c.extension, c.streamKind);
        ASSERT_TRUE(p) << c.extension;
        EXPECT_EQ(device->TakesSubtitle(p.get(), c.codec), c.carried)
            << c.extension << " kind " << c.streamKind << " " << c.codec;
    }
    // False is also a normal answer, so the error code is what tells a null profile from an output
    // that carries no subtitles.
    EXPECT_FALSE(device->TakesSubtitle(nullptr, "subrip"));
    EXPECT_EQ(lastErrorCode(), ERR_BAD_POINTER);
}
