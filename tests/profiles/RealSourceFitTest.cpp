// Fitting installed profiles to real files described by the AV manager:
// clips made with the ffmpeg command line, imported through libstelvor.so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "AVBased.h"
#include "EncoderProbe.h"
#include "EngineHandles.h"
#include "ProfileTestKit.h"
#include "TestSupport.h"

using namespace ProfileTestKit;

namespace {

// The command goes through the shell, so the quotes keep a path with spaces in one piece. Error
// output is thrown away, which leaves the exit status as the only sign of failure, for instance
// when ffmpeg is not installed.
bool makeClip(const std::string& path, const std::string& args) {
    const std::string command = "ffmpeg -y -v error " + args + " '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The source description the main window hands to the device profile, made
// from the first video and audio stream of the file's first movie.
struct ImportedSource {
    AVBased::TaskMediaInfo info;
    // The codec pointers in info lead into these two strings once importSource has run. The object
    // must therefore outlive each use of info and must not be copied after filling, since the
    // copy's pointers would still lead to the first object's strings.
    std::string vcodec, acodec;
};

// Takes the first movie only and returns false, with out untouched, when there is no importer, no
// movie or no movie record. Codec names are copied into strings because out is used after the
// local importer handle is gone.
bool importSource(AVBased::IAVManager* manager, const std::string& path, ImportedSource* out) {
    EngineHandles::ImporterPtr importer(manager->CreateImporterByFile(path.c_str()));
    if (!importer || importer->GetMovieCount() < 1) {
        return false;
    }
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    if (movie == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < movie->streamCount; ++i) {
        const AVBased::StreamInfo& s = movie->streams[i];
        // The empty string doubles as the mark that no video stream was taken yet. The "NONE"
        // stored for a missing codec name keeps it nonempty, so a later video stream cannot
        // replace the first.
        if (s.type == AVBased::STREAM_TYPE_VIDEO && out->vcodec.empty()) {
            out->vcodec = s.codec ? s.codec : "NONE";
            out->info.width = s.width;
            out->info.height = s.height;
            // A zero denominator gives 0 fps instead of a division by zero. The cast to double
            // keeps the fraction: 30000/1001 gives about 29.97, where whole-number division would
            // give 29.
            const uint32_t den = AVBased::FrameRateDenominator(s.frameRate);
            out->info.fps = den ? double(AVBased::FrameRateNumerator(s.frameRate)) / den : 0;
            out->info.vbitrate = s.bitRate;
        } else if (s.type == AVBased::STREAM_TYPE_AUDIO && out->acodec.empty()) {
            out->acodec = s.codec ? s.codec : "";
            out->info.abitrate = s.bitRate;
            out->info.sampleRate = s.sampleRate;
            out->info.channels = s.channels;
        }
    }
    // The pointers are taken after the loop, when the strings no longer change, since assigning to
    // a string can move its text. Null tells the device profile that there is no such codec.
    out->info.vcodec = out->vcodec.empty() ? nullptr : out->vcodec.c_str();
    out->info.acodec = out->acodec.empty() ? nullptr : out->acodec.c_str();
    return true;
}

}  // namespace

TEST(RealSourceFit, InstalledProfilesFitImportedClips) {
    const std::string bin = binDir();
    ASSERT_FALSE(bin.empty()) << "TARVO_BIN_DIR is not set";
    TestSupport::TempDir dir;
    const std::string pal = dir.file("pal.mkv");
    const std::string hd = dir.file("hd.mp4");
    ASSERT_TRUE(makeClip(pal,
                         "-f lavfi -i testsrc2=size=720x576:rate=25:duration=1 -f lavfi -i "
                         "sine=frequency=440:sample_rate=22050:duration=1 -ac 1 -c:v mpeg4 "
                         "-b:v 1500k -c:a libmp3lame -b:a 64k"));
    ASSERT_TRUE(makeClip(hd,
                         "-f lavfi -i testsrc2=size=1280x720:rate=30000/1001:duration=1 -f lavfi "
                         "-i sine=frequency=440:sample_rate=48000:duration=1 -ac 6 -c:v libx264 "
                         "-preset ultrafast -b:v 3000k -c:a ac3 -b:a 384k"));

    EngineHandles::ManagerPtr manager(CreateAVManager(bin.c_str(), 0));
    ASSERT_TRUE(manager) << lastErrorMessage();
    EngineHandles::DevicePtr device(CreateDeviceProfile());
    ASSERT_TRUE(device);

    ImportedSource palSource, hdSource;
    ASSERT_TRUE(importSource(manager.get(), pal, &palSource)) << lastErrorMessage();
    ASSERT_TRUE(importSource(manager.get(), hd, &hdSource)) << lastErrorMessage();
    // These two checks look at the import alone, so a wrong value here is not mistaken for a
    // fitting error below.
    EXPECT_EQ(palSource.info.width, 720);
    EXPECT_EQ(hdSource.info.channels, 6);

    struct Case {
        const char* what;
        int profile;
        const ImportedSource* source;
        int width, height;  // 0: no video expected
        double fps;
        int sampleRate, channels;
    };
    // For the PSP row, 1280x720 is scaled by 480/1280 = 0.375, and 720 * 0.375 = 270. For the
    // small Android phone, 720x576 is scaled by 480/576, which gives 600x480 and keeps the 5:4
    // shape. The PAL clip has mono sound at 22050 Hz, so 44100 and 2 come from the profile and not
    // from the file.
    const Case cases[] = {
        // Originals take the file's own values.
        {"MP4 keeps the PAL picture", 10001001, &palSource, 720, 576, 25, 44100, 2},
        {"MKV keeps the HD picture", 10001003, &hdSource, 1280, 720, 30000.0 / 1001, 44100, 2},
        // Automatic sizes scale into the device, keeping the shape.
        {"PSP", 10001515, &hdSource, 480, 270, 30000.0 / 1001, 44100, 2},
        {"Android phone (small)", 10001304, &palSource, 600, 480, 25, 44100, 2},
        // Concrete audio values stay whatever the file has.
        {"AC3 audio", 10001106, &hdSource, 0, 0, 0, 48000, 2},
        {"MP3 audio from 5.1", 10001101, &hdSource, 0, 0, 0, 44100, 2},
        {"Apple TV with AC-3 5.1", 10001204, &hdSource, 1280, 720, 30000.0 / 1001, 48000, 2},
    };
    for (const Case& c : cases) {
        // Each case loads its profile anew, because FitProfile writes the fitted values into the
        // profile it is given, and an earlier fit would change the next one.
        ProfilePtr p = loadProfile(bin + "/profile/" + std::to_string(c.profile) + ".xml");
        ASSERT_TRUE(p) << c.what;
        ASSERT_TRUE(device->FitProfile(&c.source->info, p.get()))
            << c.what << ": " << lastErrorMessage();
        AVBased::IProfileAudio* a = p->GetAudio();
        EXPECT_EQ(a->GetSampleRate(), c.sampleRate) << c.what;
        EXPECT_EQ(a->GetChannels(), c.channels) << c.what;
        // Opening a real encoder with the fitted values shows that the combination is usable,
        // which comparing single numbers with the table cannot show.
        const presvikprobe::ProbeResult audio = presvikprobe::openAudioEncoder(
            a->GetCodec(), a->GetSampleRate(), a->GetChannels(), a->GetBitrate());
        EXPECT_TRUE(audio.opened) << c.what << ": " << audio.error;
        AVBased::IProfileVideo* v = p->GetVideo();
        // An audio-only profile has no video part at all, so GetVideo must give null and the
        // checks below must be skipped.
        if (c.width == 0) {
            EXPECT_EQ(v, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(v->GetWidth(), c.width) << c.what;
        EXPECT_EQ(v->GetHeight(), c.height) << c.what;
        // The tolerance accepts a rounded 29.97 for 30000/1001, a difference of about 0.00003, but
        // not 30.
        EXPECT_NEAR(v->GetFrameRate(), c.fps, 0.001) << c.what;
        // Bit rates up to 3 are codes for original, automatic and the quality levels, so a fitted
        // profile must hold a larger, concrete number.
        EXPECT_GT(v->GetBitrate(), 3) << c.what;
        const presvikprobe::ProbeResult video = presvikprobe::openVideoEncoder(
            v->GetCodec(), v->GetWidth(), v->GetHeight(), v->GetFrameRate(), v->GetBitrate());
        EXPECT_TRUE(video.opened) << c.what << ": " << video.error;
    }
}
