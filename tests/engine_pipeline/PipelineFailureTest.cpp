// Never lose, never lie: damaged and cut-short sources, a full disk, bad jobs.
// A failed task ends in state 4 with a reason and leaves no output file; the
// source stays as it was.
#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ConvertFailure.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "OutputVerifier.h"
#include "Pipeline.h"
#include "TarvoRuntime.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

ConvertJob quickJob(const std::string& input, const std::string& output) {
    ConvertJob job;
    job.inputPath = input;
    job.outputPath = output;
    job.video.encoder = "libx264";
    job.video.options = {{"preset", "ultrafast"}};
    job.audio.encoder = "aac";
    job.threadBudget = 2;
    return job;
}

// Sends the media libraries' log to a file for the length of a test.
class LogCapture {
public:
    LogCapture() : path_(dir_.file("App.log")) { GetTarvoLogger()->OpenLog(path_.c_str(), 0); }
    ~LogCapture() { GetTarvoLogger()->CloseLog(); }
    std::string text() const {
        GetTarvoLogger()->Flush();
        return TestSupport::readFile(path_);
    }

private:
    TestSupport::TempDir dir_;
    std::string path_;
};

}  // namespace

TEST(PipelineDamagedSource, FewDamagedPacketsStillFinishAndAreCounted) {
    ASSERT_FALSE(TestClips::damagedClip().empty());
    LogCapture log;
    TestSupport::TempDir out;
    Pipeline pipeline(quickJob(TestClips::damagedClip(), out.file("repaired.mp4")));
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    EXPECT_EQ(pipeline.progress().state.load(), kTaskFinished);
    EXPECT_GT(pipeline.damageCount(), 0);
    EXPECT_NE(log.text().find("Damaged source"), std::string::npos) << log.text();
    const auto facts = MediaProbe::probe(out.file("repaired.mp4"));
    EXPECT_EQ(facts.streams.size(), 2u);
    EXPECT_NEAR(facts.duration, 3.0, 0.2);
}

// Damage that leaves the sound decoder configured for 13 channels no
// layout names: the sound goes on in its own format after the damage, as
// long as the source, in a plain task and in one of stretches; also when
// the damage is the first sound packet, whose channels the demuxer then
// reports as the stream's.
TEST(PipelineDamagedSource, SoundGoesOnInItsOwnFormatAfterTheDamage) {
    struct Case {
        const char* name;
        const std::string& source;
        double intactFrom;  // the tone is whole from here to 3.8 s
    };
    const Case cases[] = {
        {"damaged in the middle", TestClips::soundFormatDamagedMp4(), 2.6},
        {"damaged at the start", TestClips::soundFormatDamagedAtTheStartMp4(), 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& source = c.source;
        ASSERT_FALSE(source.empty());
        const double intactTone = MediaSamples::toneLevel(source, 0, 0, 440, c.intactFrom, 3.8);
        ASSERT_GT(intactTone, 0.05) << "the fixture's tone after the damage";
        for (const bool stretches : {false, true}) {
            SCOPED_TRACE(stretches ? "a task of stretches" : "a plain task");
            LogCapture log;
            TestSupport::TempDir out;
            ConvertJob job = quickJob(source, out.file("past-damage.mp4"));
            // As a profile asks: the sound made stereo at 44.1 kHz.
            job.audio.sampleRate = 44100;
            job.audio.channels = 2;
            if (stretches) {
                Segment whole;
                whole.inputPath = source;
                job.segments.push_back(whole);
            }
            Pipeline pipeline(job);
            ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
            EXPECT_GT(pipeline.damageCount(), 0);
            EXPECT_NE(log.text().find("Damaged source"), std::string::npos) << log.text();
            const auto facts = MediaProbe::probe(out.file("past-damage.mp4"));
            ASSERT_NE(facts.first("video"), nullptr);
            ASSERT_NE(facts.first("audio"), nullptr);
            EXPECT_NEAR(facts.duration, 4.0, 0.2);
            EXPECT_NEAR(facts.first("audio")->duration, 4.0, 0.2);
            EXPECT_EQ(facts.first("audio")->channels, 2);
            // The tone after the damage, on both channels, at its own level.
            for (const int channel : {0, 1}) {
                EXPECT_NEAR(MediaSamples::toneLevel(out.file("past-damage.mp4"), 0, channel, 440,
                                                    c.intactFrom, 3.8),
                            intactTone, intactTone * 0.2)
                    << "channel " << channel;
            }
        }
    }
}

// A change of format the packets themselves declare is no damage: both
// halves of the sound come through whole.
TEST(PipelineDamagedSource, SoundFormatTheSourceChangesToIsKept) {
    const std::string& source = TestClips::soundFormatChangeTs();
    ASSERT_FALSE(source.empty());
    TestSupport::TempDir out;
    ConvertJob job = quickJob(source, out.file("changed.mp4"));
    job.audio.sampleRate = 44100;
    job.audio.channels = 2;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    EXPECT_EQ(pipeline.damageCount(), 0);
    const std::string output = out.file("changed.mp4");
    const auto facts = MediaProbe::probe(output);
    ASSERT_NE(facts.first("audio"), nullptr);
    EXPECT_NEAR(facts.first("audio")->duration, 4.0, 0.2);
    EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, 440, 0.3, 1.8), 0.05);
    EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, 880, 2.2, 3.8), 0.05);
}

// Damage in the middle leaves a stretch without pictures, which the output
// would fill with the picture before it, frozen: pictures the decoder
// cannot decode until its next key picture (an MP4's damaged samples), or
// pictures and sound the demuxer cannot find (a transport stream's damaged
// packets). More than a few per cent of the pictures missing fails the
// task, saying where the source is damaged and how many pictures it lacks,
// whether the output keeps the source's timing, is made at a fixed rate, or
// is made of stretches. The stretch, under a second long, is told in
// tenths of a second, from where its first picture is missing (cut) to
// where the next one is (raised), not as one second.
TEST(PipelineDamagedSource, PicturesTheDamageLeftOutAreCountedAndTold) {
    const std::string& samples = TestClips::damagedMiddleMp4();
    const std::string& packets = TestClips::damagedMiddleTs();
    ASSERT_FALSE(samples.empty() || packets.empty());
    struct Case {
        const char* name;
        const std::string& source;
        bool fixedRate;
        bool stretches;
        const char* stretch;  // as the reason tells it
    };
    const Case cases[] = {
        {"timing kept", samples, false, false, "from 00:00:01.4 to 00:00:02.4"},
        {"a fixed rate", samples, true, false, "from 00:00:01.4 to 00:00:02.4"},
        {"a task of stretches", samples, false, true, "from 00:00:01.4 to 00:00:02.4"},
        {"packets lost", packets, false, false, "from 00:00:01.4 to 00:00:02.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir out;
        ConvertJob job = quickJob(c.source, out.file("frozen.mp4"));
        if (c.fixedRate) {
            job.video.frameRateNum = 25;
            job.video.frameRateDen = 1;
        }
        if (c.stretches) {
            Segment whole;
            whole.inputPath = c.source;
            job.segments.push_back(whole);
        }
        Pipeline pipeline(job);
        ASSERT_FALSE(pipeline.run());
        EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceDamaged);
        const std::string reason = pipeline.failureReason();
        const std::string told = "The source \"" + c.source +
                                 "\" is damaged at 00:00:01: its pictures " + c.stretch +
                                 " are lost: ";
        EXPECT_EQ(reason.rfind(told, 0), 0u) << reason;
        EXPECT_NE(reason.find(" of the 100 pictures of the converted range are missing"),
                  std::string::npos)
            << reason;
        EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
    }
}

// A stream copy carries what it copies as it is: where the demuxer finds
// the source's data damaged (transport packets of random bytes in the
// middle, which re-encoding fails for the pictures they took), a copy
// fails as well, naming where the damage begins, and leaves no output.
TEST(PipelineDamagedSource, ACopyOfDataTheDemuxerFoundDamagedFailsNamingWhere) {
    const std::string& source = TestClips::damagedMiddleTs();
    ASSERT_FALSE(source.empty());
    for (const char* extension : {"mkv", "ts"}) {
        SCOPED_TRACE(extension);
        TestSupport::TempDir out;
        ConvertJob job = quickJob(source, out.file(std::string("copy.") + extension));
        job.videoMode = StreamMode::Copy;
        job.audioMode = StreamMode::Copy;
        Pipeline pipeline(job);
        ASSERT_FALSE(pipeline.run());
        EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceDamaged);
        const std::string told = "The source \"" + source +
                                 "\" is damaged at 00:00:01: a stream copy would carry its "
                                 "damaged data into the output as it is (";
        EXPECT_EQ(pipeline.failureReason().rfind(told, 0), 0u) << pipeline.failureReason();
        EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
    }
}

// Damage from the middle to the end: the task fails, and says that the
// source is damaged and where, with what went wrong for it.
TEST(PipelineDamagedSource, FailureAfterDamageSaysWhereTheSourceIsDamaged) {
    double damageStart = 0;
    const std::string& source = TestClips::damagedToTheEndMp4(&damageStart);
    ASSERT_FALSE(source.empty());
    TestSupport::TempDir out;
    Pipeline pipeline(quickJob(source, out.file("damaged.mp4")));
    ASSERT_FALSE(pipeline.run());
    EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceDamaged);
    const std::string reason = pipeline.failureReason();
    const std::string told = "The source \"" + source + "\" is damaged at 00:00:0";
    ASSERT_EQ(reason.compare(0, told.size(), told), 0) << reason;
    // The second the damage begins in, or the next when its first packet
    // still decodes.
    const int second = reason[told.size()] - '0';
    EXPECT_GE(second, static_cast<int>(damageStart)) << reason;
    EXPECT_LE(second, static_cast<int>(damageStart) + 1) << reason;
    EXPECT_NE(reason.find(": the "), std::string::npos) << reason;
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

// Only what damage can bring about is told as damage: an encoder that
// cannot be opened fails as itself, also on a source damaged at its start;
// a sound stream damage left nothing of is a damaged source.
TEST(PipelineDamagedSource, OnlyFailuresOfTheDamagedDataAreToldAsDamage) {
    const std::string& damagedStart = TestClips::soundFormatDamagedAtTheStartMp4();
    const std::string& damagedThroughout = TestClips::soundFormatDamagedThroughoutMp4();
    ASSERT_FALSE(damagedStart.empty());
    ASSERT_FALSE(damagedThroughout.empty());
    TestSupport::TempDir out;
    // As a profile asks: stereo sound, which 13 unnamed channels cannot be
    // made into.
    const auto stereoJob = [&](const std::string& source, const char* name) {
        ConvertJob job = quickJob(source, out.file(name));
        job.audio.channels = 2;
        return job;
    };
    ConvertJob badEncoder = stereoJob(damagedStart, "a.mp4");
    // An option value the encoder refuses when it opens, on its first
    // sound: after the damaged first packet was met.
    badEncoder.audio.options = {{"aac_coder", "no-such-coder"}};
    const ConvertJob noSound = stereoJob(damagedThroughout, "b.mp4");
    struct Case {
        const char* name;
        const ConvertJob& job;
        FailureKind kind;
        std::string told;  // begins the reason
    };
    const Case cases[] = {
        {"an encoder that does not open", badEncoder, FailureKind::CodecError,
         "Cannot open the encoder \"aac\""},
        {"no sound left by the damage", noSound, FailureKind::SourceDamaged,
         "The source \"" + damagedThroughout +
             "\" is damaged at 00:00:00: the source gave no audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipeline pipeline(c.job);
        EXPECT_FALSE(pipeline.run());
        EXPECT_GT(pipeline.damageCount(), 0);
        EXPECT_EQ(pipeline.failureKind(), c.kind) << pipeline.failureReason();
        EXPECT_EQ(pipeline.failureReason().rfind(c.told, 0), 0u) << pipeline.failureReason();
    }
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

struct TruncatedCase {
    const char* name;
    const std::string& (*source)();
    StreamMode mode;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const TruncatedCase& c, std::ostream* os) {
    *os << c.name;
}

// A source cut short fails as cut short, whatever states its whole length:
// an MP4's index, a Matroska file's length, the stream headers of an AVI
// whose index is lost, a WAV's data chunk, an ASF file's properties (the
// last three measured by their demuxers from the data left).
class PipelineTruncatedSource : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(PipelineTruncatedSource, EndsInErrorWithTheReason) {
    const TruncatedCase& c = GetParam();
    const std::string& source = c.source();
    ASSERT_FALSE(source.empty());
    const std::string before = TestSupport::readFile(source);
    LogCapture log;
    TestSupport::TempDir out;
    ConvertJob job = quickJob(source, out.file("cut.mkv"));
    job.videoMode = c.mode;
    job.audioMode = c.mode;
    Pipeline pipeline(job);
    EXPECT_FALSE(pipeline.run());
    EXPECT_EQ(pipeline.progress().state.load(), kTaskError);
    EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceTruncated) << pipeline.failureReason();
    EXPECT_NE(pipeline.failureReason().find("before its declared duration"), std::string::npos);
    EXPECT_NE(log.text().find("SourceTruncated"), std::string::npos);
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
    EXPECT_EQ(TestSupport::readFile(source), before);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, PipelineTruncatedSource,
    ::testing::Values(TruncatedCase{"Mp4Transcode", &TestClips::truncatedMp4, StreamMode::Encode},
                      TruncatedCase{"MkvTranscode", &TestClips::truncatedMkv, StreamMode::Encode},
                      TruncatedCase{"MkvRemux", &TestClips::truncatedMkv, StreamMode::Copy},
                      TruncatedCase{"AviTranscode", &TestClips::truncatedAvi, StreamMode::Encode},
                      TruncatedCase{"AviRemux", &TestClips::truncatedAvi, StreamMode::Copy},
                      TruncatedCase{"WavTranscode", &TestClips::truncatedWav, StreamMode::Encode},
                      TruncatedCase{"WavRemux", &TestClips::truncatedWav, StreamMode::Copy},
                      TruncatedCase{"WmvTranscode", &TestClips::truncatedWmv, StreamMode::Encode}),
    [](const ::testing::TestParamInfo<TruncatedCase>& info) { return info.param.name; });

// A source of one picture has no length of its own to fall short of: the
// length it declares is how long the picture is meant to show, and the
// data stop where the picture does.
TEST(PipelineStillPicture, OnePictureWebmIsNoTruncatedSource) {
    ASSERT_FALSE(TestClips::stillWebm().empty());
    for (StreamMode mode : {StreamMode::Encode, StreamMode::Copy}) {
        TestSupport::TempDir out;
        ConvertJob job = quickJob(TestClips::stillWebm(), out.file("still.mkv"));
        job.videoMode = mode;
        Pipeline pipeline(job);
        EXPECT_TRUE(pipeline.run()) << pipeline.failureReason();
        const auto facts = MediaProbe::probe(out.file("still.mkv"), true);
        ASSERT_EQ(facts.streams.size(), 1u);
        EXPECT_EQ(facts.streams[0].width, 8);
        EXPECT_EQ(facts.streams[0].frames, 1);
    }
}

TEST(PipelineOutputErrors, FullDiskAndFileSizeCapsAreTheirOwnKinds) {
    struct Case {
        int error;
        FailureKind kind;
        const char* words;
    };
    // FFmpeg reports system errors as negated errno values.
    const Case cases[] = {
        {ENOSPC, FailureKind::DiskFull, "disk is full"},
        {EDQUOT, FailureKind::DiskFull, "disk is full"},
        {EFBIG, FailureKind::FileTooLarge, "file this large"},
        {EACCES, FailureKind::OutputError, "Cannot write"},
        {EIO, FailureKind::OutputError, "Cannot write"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyOutputError(-c.error), c.kind) << c.error;
        const StageError e = outputError(-c.error, "writing", "/x/out.mp4");
        EXPECT_EQ(e.kind(), c.kind);
        const std::string reason = e.what();
        EXPECT_NE(reason.find(c.words), std::string::npos) << reason;
        EXPECT_NE(reason.find("/x/out.mp4"), std::string::npos) << reason;
        EXPECT_NE(reason.find("errno " + std::to_string(c.error)), std::string::npos) << reason;
    }
}

// A real full disk: a small tmpfs mounted in a private mount namespace of a
// child process (as root, or through a user namespace otherwise). Skipped
// where the system allows neither.
TEST(PipelineOutputErrors, FullDiskEndsAsDiskFullWithNoFileLeft) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir dir;
    const std::string mountPoint = dir.mkdir("small");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const auto answer = [&](const std::string& text) {
            (void)!write(report[1], text.data(), text.size());
            _exit(0);
        };
        if (unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = getuid();
            const gid_t gid = getgid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                answer("skip: no mount namespace: " + std::string(strerror(errno)));
            }
            const auto put = [](const char* file, const std::string& text) {
                const int fd = open(file, O_WRONLY);
                if (fd >= 0) {
                    (void)!write(fd, text.data(), text.size());
                    close(fd);
                }
            };
            put("/proc/self/setgroups", "deny");
            put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
            answer("skip: cannot mount a tmpfs: " + std::string(strerror(errno)));
        }
        ConvertJob job = quickJob(TestClips::clip(), mountPoint + "/full.mp4");
        job.video.quality = 10;  // far more than 64 KiB
        Pipeline pipeline(job);
        pipeline.run();
        const bool empty = MediaProbe::listFolder(mountPoint).empty();
        answer(std::to_string(pipeline.progress().state.load()) + "|" +
               failureKindName(pipeline.failureKind()) + "|" + (empty ? "empty" : "left") + "|" +
               pipeline.failureReason());
    }
    close(report[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(report[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (text.rfind("skip:", 0) == 0) {
        GTEST_SKIP() << text;
    }
    EXPECT_EQ(text.substr(0, text.find('|')), "4") << text;
    EXPECT_NE(text.find("|DiskFull|"), std::string::npos) << text;
    EXPECT_NE(text.find("|empty|"), std::string::npos) << text;
    EXPECT_NE(text.find("errno 28"), std::string::npos) << text;
}

TEST(PipelineBadJobs, FailWithAReasonAndLeaveNothing) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    struct Case {
        const char* name;
        ConvertJob job;
        FailureKind kind;
    };
    ConvertJob missing = quickJob(out.file("no-such-file.mp4"), out.file("a.mp4"));
    ConvertJob noEncoder = quickJob(TestClips::clip(), out.file("b.mp4"));
    noEncoder.video.encoder = "no_such_encoder";
    ConvertJob copyIntoWrongContainer = quickJob(TestClips::clip(), out.file("c.ogg"));
    copyIntoWrongContainer.videoMode = StreamMode::Off;
    copyIntoWrongContainer.audioMode = StreamMode::Copy;
    ConvertJob noStream = quickJob(TestClips::clip(), out.file("d.mp4"));
    noStream.audioStream = StreamChoice::index(0);  // stream 0 is the video
    ConvertJob pastTheEnd = quickJob(TestClips::clip(), out.file("e.mp4"));
    pastTheEnd.startTime = 10;
    const Case cases[] = {
        {"missing source", missing, FailureKind::SourceUnreadable},
        {"unknown encoder", noEncoder, FailureKind::EncoderMissing},
        {"copy the container cannot hold", copyIntoWrongContainer, FailureKind::BadJob},
        {"wrong stream index", noStream, FailureKind::NoStream},
        {"range past the end", pastTheEnd, FailureKind::BadJob},
    };
    for (const Case& c : cases) {
        Pipeline pipeline(c.job);
        EXPECT_FALSE(pipeline.run()) << c.name;
        EXPECT_EQ(pipeline.progress().state.load(), kTaskError) << c.name;
        EXPECT_EQ(pipeline.failureKind(), c.kind) << c.name << ": " << pipeline.failureReason();
        EXPECT_FALSE(pipeline.failureReason().empty()) << c.name;
    }
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

// Converting a file onto itself must not destroy it.
TEST(PipelineBadJobs, OutputOntoTheSourceKeepsTheSource) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir dir;
    const std::string source = dir.file("self.mp4");
    ASSERT_TRUE(MediaProbe::run("cp '" + TestClips::clip() + "' '" + source + "'"));
    const std::string before = TestSupport::readFile(source);
    const std::string link = dir.file("alias.mp4");
    ASSERT_EQ(symlink(source.c_str(), link.c_str()), 0);
    for (const std::string& output : {source, link}) {
        Pipeline pipeline(quickJob(source, output));
        EXPECT_FALSE(pipeline.run());
        EXPECT_EQ(pipeline.failureKind(), FailureKind::BadJob) << pipeline.failureReason();
        EXPECT_EQ(TestSupport::readFile(source), before);
    }
}

// An existing file under the final name stays: the output takes the next
// free name, and says so.
TEST(PipelineBadJobs, ExistingOutputIsKeptAndTheOutputTakesTheNextName) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    const std::string existing = out.write("keep.mp4", "precious");
    Pipeline pipeline(quickJob(TestClips::clip(), existing));
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    EXPECT_EQ(TestSupport::readFile(existing), "precious");
    EXPECT_EQ(pipeline.outputPath(), out.file("keep(0).mp4"));
    EXPECT_EQ(pipeline.outputFiles(), std::vector<std::string>{out.file("keep(0).mp4")});
    EXPECT_TRUE(MediaProbe::probe(out.file("keep(0).mp4")).readable);
}

// The final rename comes only after the output passed its check: an output
// that fails it never replaces the file already under the final name and
// leaves no temporary file behind.
TEST(PipelineOutputCheck, FailedOutputNeverReplacesTheFileAtTheFinalName) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    const std::string existing = out.write("result.crc", "precious");
    ConvertJob job = quickJob(TestClips::clip(), existing);
    job.containerFormat = "framecrc";  // a text of checksums: nothing reads it back
    Pipeline pipeline(job);
    EXPECT_FALSE(pipeline.run());
    EXPECT_EQ(pipeline.failureKind(), FailureKind::VerifyFailed) << pipeline.failureReason();
    EXPECT_NE(pipeline.failureReason().find("cannot be read back"), std::string::npos)
        << pipeline.failureReason();
    EXPECT_TRUE(TestSupport::readFile(existing) == "precious")
        << "the file at the final name was replaced";
    EXPECT_EQ(MediaProbe::listFolder(out.path()), std::vector<std::string>{"result.crc"});
}

// The last check before a task calls itself finished: streams and lengths of
// what was written.
TEST(PipelineOutputCheck, RefusesMissingStreamsAndWrongLengths) {
    ASSERT_FALSE(TestClips::clip().empty());
    const std::vector<std::string> files = {TestClips::clip()};
    const auto verifies = [&](const VerifyExpectation& e) {
        try {
            verifyOutputs(files, e);
            return std::string();
        } catch (const StageError& error) {
            EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
            return std::string(error.what());
        }
    };
    VerifyExpectation good;
    good.streams = {"video", "audio"};
    good.duration = 3.0;
    good.tolerance = 0.5;
    good.streamDurations = {3.0, 3.0};
    EXPECT_EQ(verifies(good), "");

    VerifyExpectation moreStreams = good;
    moreStreams.streams.push_back("subtitle");
    EXPECT_NE(verifies(moreStreams).find("holds 2 streams instead of 3"), std::string::npos);

    VerifyExpectation swapped = good;
    std::swap(swapped.streams[0], swapped.streams[1]);
    EXPECT_NE(verifies(swapped).find("instead of audio"), std::string::npos);

    VerifyExpectation longer = good;
    longer.duration = 5.0;
    EXPECT_NE(verifies(longer).find("lasts 3."), std::string::npos);

    // One stream cut short while the other runs full length.
    VerifyExpectation shortSound = good;
    shortSound.streamDurations = {3.0, 4.5};
    EXPECT_NE(verifies(shortSound).find("The audio of the output lasts"), std::string::npos);

    try {
        verifyOutputs({}, good);
        ADD_FAILURE() << "no files verified";
    } catch (const StageError& error) {
        EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
    }
}

// The output must hold the pictures it owes: the source's pictures of the
// range, or its length times the rate it was made at. A file that lasts as
// long as it should but lacks a third of its pictures is refused, whether
// its container counts them (MP4) or they are counted packet by packet
// (Matroska).
TEST(PipelineOutputCheck, CountsThePicturesTheOutputHolds) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir dir;
    const std::string whole = TestClips::clip();  // 75 pictures in 3 s
    const std::string wholeMkv = dir.file("whole.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + whole + " -c copy " + wholeMkv));
    // Every third picture dropped, the length kept.
    const char* thin = " -an -vf \"select='mod(n+1\\,3)'\" -vsync vfr -c:v libx264 ";
    const std::string thinMp4 = dir.file("thin.mp4");
    const std::string thinMkv = dir.file("thin.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + whole + thin + thinMp4));
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + whole + thin + thinMkv));
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> streams;
        long pictures;
        double rate;
        bool passes;
    };
    const std::vector<std::string> both = {"video", "audio"};
    const Case cases[] = {
        {"MP4, all pictures", whole, both, 75, 0, true},
        {"Matroska, all pictures", wholeMkv, both, 75, 0, true},
        {"MP4 at its rate", whole, both, 0, 25, true},
        {"a picture more owed than held", whole, both, 77, 0, true},
        {"MP4, a third missing", thinMp4, {"video"}, 75, 0, false},
        {"Matroska, a third missing", thinMkv, {"video"}, 75, 0, false},
        {"MP4 at a rate it lacks pictures for", thinMp4, {"video"}, 0, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerifyExpectation e;
        e.streams = c.streams;
        e.duration = 3.0;
        e.tolerance = 0.5;
        e.pictureStream = 0;
        e.pictures = c.pictures;
        e.pictureRate = c.rate;
        std::string reason;
        try {
            verifyOutputs({c.file}, e);
        } catch (const StageError& error) {
            EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
            reason = error.what();
        }
        if (c.passes) {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find("holds 50 pictures of the 7"), std::string::npos) << reason;
        }
    }
}

struct RawCase {
    const char* name;
    const char* extension;
    const char* args;  // ffmpeg output options making the raw stream
    const char* type;
};

void PrintTo(const RawCase& c, std::ostream* os) {
    *os << c.name;
}

class PipelineRawOutputCheck : public ::testing::TestWithParam<RawCase> {};

// Raw elementary streams carry no duration: their length is measured, so
// a whole file passes and one cut short does not.
TEST_P(PipelineRawOutputCheck, MeasuresTheLengthOfTheData) {
    const RawCase& c = GetParam();
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir dir;
    const std::string whole = dir.file(std::string("whole.") + c.extension);
    const std::string shorter = dir.file(std::string("short.") + c.extension);
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + TestClips::clip() + " " + c.args + " " + whole));
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-i " + TestClips::clip() + " -t 1.5 " + c.args + " " + shorter));
    VerifyExpectation expected;
    expected.streams = {c.type};
    expected.duration = 3.0;
    expected.tolerance = durationTolerance(3.0);
    expected.streamDurations = {3.0};
    double measured = 0;
    try {
        measured = verifyOutputs({whole}, expected);
    } catch (const StageError& error) {
        ADD_FAILURE() << error.what();
    }
    EXPECT_NEAR(measured, 3.0, 0.1);
    try {
        verifyOutputs({shorter}, expected);
        ADD_FAILURE() << "a file of 1.5 s passed for 3 s";
    } catch (const StageError& error) {
        EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
        EXPECT_NE(std::string(error.what()).find("lasts 1."), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PipelineRawOutputCheck,
    ::testing::Values(RawCase{"Ac3", "ac3", "-vn -c:a ac3", "audio"},
                      RawCase{"Aac", "aac", "-vn -c:a aac", "audio"},
                      RawCase{"Mp2", "mp2", "-vn -c:a mp2", "audio"},
                      RawCase{"Dts", "dts", "-vn -c:a dca -strict -2", "audio"},
                      RawCase{"H264", "h264", "-an -c:v libx264 -preset ultrafast", "video"},
                      RawCase{"Mpeg2", "m2v", "-an -c:v mpeg2video", "video"}),
    [](const ::testing::TestParamInfo<RawCase>& info) { return info.param.name; });
