// Temporary output files: the unfinished files of conversions that were
// killed are removed the next time their folder is written to, never those
// of running conversions, files merely named alike or a file put in one's
// place; a finished output that cannot take its name is reported with the
// path it stays under, which is then the user's. The final rename replaces
// no file but the one the Overwrite rule gave up: another file at the name
// stays, and the output takes the next free name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AvHandles.h"
#include "ChildProcess.h"
#include "ConvertFailure.h"
#include "HiddenNames.h"
#include "MediaProbe.h"
#include "OutputFiles.h"
#include "OutputTarget.h"
#include "Pipeline.h"
#include "Reader.h"
#include "ScopedEnv.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "Utf8Cuts.h"

using namespace kovrane;

namespace {

// Makes a temporary output for finalPath in a child process that is then
// killed; its path.
std::string temporaryOfAKilledWriter(const std::string& finalPath) {
    return TestSupport::saidByAKilledChild([&] { return (new TemporaryOutput(finalPath))->path(); });
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Puts a link to path's file in its place (the file moved to movedTo).
void linkInPlaceOf(const std::string& path, const std::string& movedTo) {
    ASSERT_EQ(::rename(path.c_str(), movedTo.c_str()), 0);
    ASSERT_EQ(::symlink(movedTo.c_str(), path.c_str()), 0);
}

// Muxes the video stream of source into target, as the writer thread does.
void muxVideo(const std::string& source, OutputTarget& target) {
    std::unique_ptr<Reader> reader = Reader::open(source, {}, nullptr);
    int video = -1;
    for (unsigned i = 0; i < reader->context()->nb_streams; ++i) {
        if (reader->stream(static_cast<int>(i))->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = static_cast<int>(i);
        }
    }
    ASSERT_GE(video, 0);
    OutputStreamParams params;
    params.codecpar = reader->stream(video)->codecpar;
    params.timeBase = reader->stream(video)->time_base;
    target.open({params});
    for (enginecommon::PacketPtr packet = enginecommon::makePacket(); reader->read(packet.get());
         packet = enginecommon::makePacket()) {
        if (packet->stream_index == video) {
            packet->time_base = params.timeBase;
            target.write(0, std::move(packet));
        }
    }
    target.finish();
}

}  // namespace

TEST(OutputFiles, TemporaryNamesAreRecognisedExactly) {
    for (const char* name : {".clip.mp4.Ab3xYz.part", ".a.000000.part", ".x.y.z.QQQQQQ.part"}) {
        EXPECT_TRUE(isTemporaryName(name)) << name;
    }
    for (const char* name :
         {"clip.mp4.Ab3xYz.part", "..Ab3xYz.part", ".clip.mp4.Ab3xY.part", ".clip.mp4.Ab3xYzz.part",
          ".clip.mp4.Ab-xYz.part", ".clip.mp4.Ab3xYz.parts", ".clip.mp4.Ab3xYz", ".part"}) {
        EXPECT_FALSE(isTemporaryName(name)) << name;
    }
}

// A conversion killed on its way leaves its unfinished output; the next
// conversion into the folder removes it, and only it: files of the user's
// with the very form of the name, a file the user put in place of a killed
// writer's unfinished output and the unfinished output of a conversion still
// writing stay, however long ago they changed.
TEST(OutputFiles, OnlyWhatKilledWritersMadeGoesWhenTheFolderIsWrittenTo) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    // The user removed this one and wrote a file of the same name (which
    // may well get the same inode number).
    const std::string replaced = temporaryOfAKilledWriter(out.file("third.mp4"));
    ASSERT_FALSE(replaced.empty());
    ASSERT_EQ(::unlink(replaced.c_str()), 0);
    out.write(nameOf(replaced), "the user's");
    TemporaryOutput running(out.file("second.mp4"));
    // Made last: every temporary output made in the folder sweeps it.
    const std::string stale = temporaryOfAKilledWriter(out.file("first.mp4"));
    ASSERT_FALSE(stale.empty());
    ASSERT_TRUE(exists(stale));
    const std::string notOurs[] = {out.write(".notes.abc123.part", "x"),
                                   out.write(".report.pdf.XyZ123.part", "x"),
                                   out.write("clip.mp4.Ab3xYz.part", "x")};
    EXPECT_TRUE(isTemporaryName(nameOf(notOurs[0])) && isTemporaryName(nameOf(notOurs[1])))
        << "the user's files have the form of the name";
    for (const std::string& path :
         {stale, replaced, running.path(), notOurs[0], notOurs[1], notOurs[2]}) {
        ASSERT_TRUE(TestSupport::makeOld(path)) << path;
    }

    ConvertJob job;
    job.inputPath = TestClips::clip();
    job.outputPath = out.file("next.mkv");
    job.videoMode = job.audioMode = StreamMode::Copy;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();

    EXPECT_FALSE(exists(stale));
    EXPECT_EQ(TestSupport::readFile(replaced), "the user's");
    EXPECT_TRUE(exists(running.path()));
    for (const std::string& path : notOurs) {
        EXPECT_TRUE(exists(path)) << path;
    }
    EXPECT_TRUE(exists(out.file("next.mkv")));
    EXPECT_EQ(removeStaleTemporaries(out.path()), 0);
    EXPECT_TRUE(exists(running.path()));
}

// A link put in place of the temporary output before the muxer opens it:
// the output goes into the file made (the MP4 muxer's second pass, which
// moves its index to the front, included), never through the link, whose
// file stays as it was; the commit then finds the name no longer leading to
// the output, and fails without giving the link the final name.
TEST(OutputFiles, ALinkInPlaceOfTheTemporaryOutputIsNeverWrittenThrough) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    const std::string victim = out.write("victim.txt", "the user's");
    const std::string finalPath = out.file("movie.mp4");
    SingleOutput target(finalPath, Writer::findFormat("", finalPath));
    const TemporaryOutput& file = *target.files().front();
    const std::string temporary = file.path();
    ASSERT_EQ(::unlink(temporary.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), temporary.c_str()), 0);
    muxVideo(TestClips::clip(), target);
    EXPECT_TRUE(TestSupport::readFile(victim) == "the user's") << "the output went through the link";
    const std::string made =
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(file.descriptor());
    EXPECT_NEAR(MediaProbe::probe(made).duration, 3.0, 0.2);
    EXPECT_THROW(target.commit({}), StageError);
    EXPECT_FALSE(exists(finalPath));
    EXPECT_TRUE(isLink(temporary));
    EXPECT_TRUE(TestSupport::readFile(victim) == "the user's") << "the output went through the link";
}

// A link is not the file it leads to: the sweep leaves a link a user put
// where a killed run's partial was (to that partial, moved), and a commit
// does not give the final name to a link put in place of the finished
// output.
TEST(OutputFiles, ALinkToANotedFileIsNotTakenForTheFile) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    const std::string partial = temporaryOfAKilledWriter(out.file("movie.mp4"));
    ASSERT_FALSE(partial.empty());
    linkInPlaceOf(partial, out.file("kept"));
    EXPECT_EQ(removeStaleTemporaries(out.path()), 0);
    EXPECT_TRUE(isLink(partial));
    EXPECT_TRUE(exists(out.file("kept")));

    TemporaryOutput output(out.file("film.mp4"));
    ASSERT_EQ(::write(output.descriptor(), "finished", 8), 8);
    const std::string temporary = output.path();
    linkInPlaceOf(temporary, out.file("moved"));
    EXPECT_THROW(output.commit(), StageError);
    EXPECT_FALSE(exists(out.file("film.mp4")));
    EXPECT_TRUE(isLink(temporary));
    EXPECT_EQ(TestSupport::readFile(out.file("moved")), "finished");
}

// The record of a killed conversion outlasts its temporary folder: once
// that folder was emptied (a reboot that clears it, a cleaner), the next
// conversion into the output's folder still removes the unfinished output.
TEST(OutputFiles, TheNextConversionIntoTheFolderSweepsAfterTheTemporaryFolderWasEmptied) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::PrivateRunHome home;
    const std::string out = home.folder("out");
    const std::string stale = temporaryOfAKilledWriter(out + "/first.mp4");
    ASSERT_FALSE(stale.empty());
    ASSERT_TRUE(exists(stale));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home.tmp())) {
        std::filesystem::remove_all(entry.path(), error);
    }

    ConvertJob job;
    job.inputPath = TestClips::clip();
    job.outputPath = out + "/next.mkv";
    job.videoMode = job.audioMode = StreamMode::Copy;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    EXPECT_FALSE(exists(stale));
    EXPECT_EQ(MediaProbe::listFolder(out), std::vector<std::string>{"next.mkv"});
}

// A complete output whose folder turned read-only before the rename: the
// failure names the final path and the temporary name the file stays under.
// That file is the user's from then on: once its writer is gone (killed
// right after), a sweep of the folder leaves it.
TEST(OutputFiles, FinishedOutputThatCannotTakeItsNameIsReportedAndLeftToTheUser) {
    TestSupport::TempDir out;
    const std::string folder = out.mkdir("videos");
    TestSupport::giveToUnprivileged(folder);
    const std::string finalPath = folder + "/movie.mp4";
    const TestSupport::Unprivileged outcome = TestSupport::runUnprivileged([&] {
        const std::string kept = TestSupport::saidByAKilledChild([&]() -> std::string {
            auto* file = new TemporaryOutput(finalPath);
            const int fd = ::open(file->path().c_str(), O_WRONLY | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, "complete", 8) == 8;
            ::close(fd);
            if (!written || ::chmod(folder.c_str(), 0555) != 0) {
                return "";
            }
            try {
                file->commit();
                return "";
            } catch (const StageError& error) {
                const std::string reason = error.what();
                const bool told = error.kind() == FailureKind::OutputError &&
                                  reason.find(finalPath) != std::string::npos &&
                                  reason.find(nameOf(file->path())) != std::string::npos;
                return told ? file->path() : "";
            }
        });
        return !kept.empty() && ::chmod(folder.c_str(), 0755) == 0 &&
               removeStaleTemporaries(folder) == 0 && TestSupport::readFile(kept) == "complete" &&
               !exists(finalPath);
    });
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user to run as";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
}

// Every name the file system takes converts: up to its limit of 255 bytes,
// also when a multi-byte character lies where the hidden temporary name
// must shorten it, and for the parts of a size split. The output takes
// exactly the asked name, nothing else is left beside it, and a temporary
// of a killed writer with a shortened stem is still swept.
TEST(OutputFiles, NamesUpToTheFileSystemsLimitConvert) {
    ASSERT_FALSE(TestClips::longClip().empty());
    std::string accented = "x";
    while (accented.size() < 250) {
        accented += "\xC3\xA9";  // é, two bytes
    }
    struct Case {
        const char* name;
        std::string file;
        int64_t partBytes;  // > 0: a size split
    };
    const Case cases[] = {
        {"250 bytes", std::string(246, 'a') + ".mkv", 0},
        {"255 bytes", std::string(251, 'b') + ".mkv", 0},
        {"255 bytes of two-byte letters", accented.substr(0, 251) + ".mkv", 0},
        {"parts of 255 bytes", std::string(245, 'p') + ".mkv",
         MediaProbe::fileSize(TestClips::longClip()) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir out;
        ConvertJob job;
        job.inputPath = TestClips::longClip();
        job.outputPath = out.file(c.file);
        job.videoMode = job.audioMode = StreamMode::Copy;
        job.maxBytesPerFile = c.partBytes;
        Pipeline pipeline(job);
        ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
        std::vector<std::string> expected;
        for (const std::string& path : pipeline.outputFiles()) {
            expected.push_back(nameOf(path));
        }
        if (c.partBytes > 0) {
            ASSERT_GE(expected.size(), 2u);
            EXPECT_EQ(expected[0], nameOf(partPath(job.outputPath, 1)));
            EXPECT_EQ(expected[0].size(), 255u);
        } else {
            EXPECT_EQ(expected, std::vector<std::string>{c.file});
        }
        std::vector<std::string> left = MediaProbe::listFolder(out.path());
        std::sort(left.begin(), left.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected);

        const std::string stale = temporaryOfAKilledWriter(job.outputPath);
        ASSERT_FALSE(stale.empty());
        EXPECT_LE(nameOf(stale).size(), 255u);
        EXPECT_TRUE(isTemporaryName(nameOf(stale))) << nameOf(stale);
        EXPECT_EQ(removeStaleTemporaries(out.path()), 1);
    }
}

// A final name near the limit is shortened in its hidden names (the
// temporary output, a copy's partial folder) between two characters,
// keeping all that fits: a multibyte character at the cut is left out
// whole, never split into bytes that are no UTF-8.
TEST(OutputFiles, HiddenNamesAreCutBetweenCharacters) {
    TestSupport::TempDir out;
    const std::size_t limit = enginecommon::nameLimit(out.path());
    const auto temporaryName = [&](const std::string& finalName) {
        TemporaryOutput temporary(out.file(finalName));
        return nameOf(temporary.path());
    };
    // What follows the stem of a temporary name: what a name of plain
    // letters keeps after them.
    const std::string plain = temporaryName(std::string(limit - 4, 'a') + ".mkv");
    const std::size_t temporaryTail = plain.size() - plain.find_first_not_of('a', 1);
    const std::string partialTail = ".partial-12345";
    struct Route {
        const char* name;
        std::size_t tail;  // bytes after the stem
        std::function<std::string(const std::string&)> hide;
    };
    const Route routes[] = {
        {"temporary output", temporaryTail, temporaryName},
        {"partial folder", partialTail.size(),
         [&](const std::string& finalName) {
             return enginecommon::hiddenName(out.path(), finalName, partialTail);
         }},
    };
    for (const Route& route : routes) {
        const std::size_t room = limit - 1 - route.tail;
        ASSERT_LT(room, limit - 4) << route.name;
        for (const Utf8Cuts::Placement& p : Utf8Cuts::placementsAround(room)) {
            SCOPED_TRACE(std::string(route.name) + ", " + p.label);
            const std::string finalName = Utf8Cuts::textWith(p, limit - 4, 'n') + ".mkv";
            const std::string hidden = route.hide(finalName);
            ASSERT_GT(hidden.size(), 1 + route.tail) << hidden;
            EXPECT_LE(hidden.size(), limit);
            EXPECT_EQ(hidden[0], '.');
            const std::string stem = hidden.substr(1, hidden.size() - 1 - route.tail);
            EXPECT_EQ(Utf8Cuts::cutProblem(finalName, stem, room), "");
        }
    }
}

// The parts of a size split are named by the converter: an output name at
// the file system's limit leaves no room for "_Part<n>", so the parts'
// stem is shortened before it (never inside a character) and the
// conversion finishes with every part under its own number.
TEST(OutputFiles, PartsOfANameAtTheLimitShortenItsStem) {
    ASSERT_FALSE(TestClips::longClip().empty());
    TestSupport::TempDir out;
    const std::size_t limit =
        static_cast<std::size_t>(::pathconf(out.path().c_str(), _PC_NAME_MAX));
    ASSERT_GT(limit, 16u);
    // Letters of two bytes up to the limit: the cut for "_Part<n>.ts"
    // (an odd length) falls inside one.
    std::string stem = "x";
    while (stem.size() + 2 <= limit - 3) {
        stem += "\xC3\xA9";  // é
    }
    const std::string name = stem + ".ts";
    ASSERT_GT(name.size() + 6, limit) << "room left for a part's number";
    ConvertJob job;
    job.inputPath = TestClips::longClip();
    job.outputPath = out.file(name);
    job.videoMode = job.audioMode = StreamMode::Copy;
    job.maxBytesPerFile = MediaProbe::fileSize(TestClips::longClip()) / 2;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    const std::vector<std::string> parts = pipeline.outputFiles();
    ASSERT_GE(parts.size(), 2u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part = nameOf(parts[i]);
        const std::string suffix = "_Part" + std::to_string(i + 1) + ".ts";
        EXPECT_LE(part.size(), limit) << part;
        ASSERT_GT(part.size(), suffix.size());
        EXPECT_EQ(part.compare(part.size() - suffix.size(), suffix.size(), suffix), 0) << part;
        // What is left of the stem is its beginning, cut between letters.
        const std::string kept = part.substr(0, part.size() - suffix.size());
        EXPECT_EQ(stem.compare(0, kept.size(), kept), 0) << part;
        EXPECT_EQ(kept.size() % 2, 1u) << part;
        EXPECT_GE(kept.size() + suffix.size(), limit - 1) << part;
        EXPECT_TRUE(exists(parts[i])) << part;
    }
    std::vector<std::string> left = MediaProbe::listFolder(out.path());
    EXPECT_EQ(left.size(), parts.size());
}
