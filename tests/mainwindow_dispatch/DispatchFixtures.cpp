/*
 * Builds small test clips by running ffmpeg on synthetic sources, and measures what a file holds
 * by running ffmpeg or ffprobe and reading their standard output. The clip makers hand a file name
 * and a recipe to generatedOnce, then copy the result to the caller's path, so the name has to
 * carry whatever varies in the recipe. The readers wait up to 60 seconds and turn a failed run
 * into an empty or negative result. Two functions stand apart: one drives the profile panel of a
 * live window, the other forks a child that dies in the middle of its work.
 */
#include "DispatchFixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVector>

#include <cmath>
#include <csignal>
#include <cstring>

#include "AVBased/profile.h"
#include "AbandonedEntries.h"
#include "ChildProcess.h"
#include "ImportFixtures.h"
#include "NotedMaking.h"
#include "mymainwindow.h"
#include "profileListFrame.h"
#include "profile_node_manager.h"

namespace DispatchFixtures {
namespace {

using ImportFixtures::copyTo;
using ImportFixtures::generatedOnce;
using ImportFixtures::runFfmpeg;

// The generated file of a kind, made on first use; "" when ffmpeg failed.
QString generated(const QString& name, const QString& video, double seconds) {
    // The length goes to both sources as text. It is appended to video as a further ":" option, so
    // video must already hold at least one option: "testsrc2=size=160x120:rate=10" becomes
    // "testsrc2=size=160x120:rate=10:duration=2".
    const QString length = QString::number(seconds);
    return generatedOnce(name, [&](const QString& path) {
        return runFfmpeg({"-f", "lavfi", "-i", video + ":duration=" + length, "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=44100:duration=" + length, "-c:v",
                          "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                          "-shortest", path});
    });
}

// A sound track of a generated clip: its tone and language.
struct Sound {
    // In Hz; it goes straight into the sine source's frequency option.
    int tone;
    const char* language;
};
// A SubRip track of a generated clip: its one cue (times and text) and
// language.
struct Subtitle {
    const char* cue;
    const char* language;
};

// The generated 3 s Matroska clip name (160x120 at 10 fps, H.264), with an
// AAC track of each sound and a SubRip track of each subtitle, in their
// order; "" when ffmpeg failed.
QString tracksClip(const QString& name, const QList<Sound>& sounds,
                   const QList<Subtitle>& subtitles) {
    // Only name is handed over as the key, so clips with different sounds or subtitles need
    // different names.
    return generatedOnce(name, [&](const QString& out) {
        QStringList inputs = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=3"};
        QStringList tags;
        // The index i counts among the output's sound streams, not among all streams. It fits
        // because the inputs are mapped in the order they are added here.
        for (int i = 0; i < sounds.size(); ++i) {
            inputs << "-f"
                   << "lavfi"
                   << "-i"
                   << QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=3")
                          .arg(sounds.at(i).tone);
            tags << QStringLiteral("-metadata:s:a:%1").arg(i)
                 << QStringLiteral("language=") + QLatin1String(sounds.at(i).language);
        }
        for (int i = 0; i < subtitles.size(); ++i) {
            // Each subtitle needs a file of its own as ffmpeg input. It is written beside the
            // output, for example as out plus ".0.srt".
            const QString srt = out + QStringLiteral(".%1.srt").arg(i);
            // The cue number, the cue's time line with its text, and a closing newline make up a
            // one-cue SubRip file.
            if (!ImportFixtures::writeText(srt, QByteArray("1\n") + subtitles.at(i).cue + "\n")) {
                return false;
            }
            inputs << "-i" << srt;
            tags << QStringLiteral("-metadata:s:s:%1").arg(i)
                 << QStringLiteral("language=") + QLatin1String(subtitles.at(i).language);
        }
        QStringList maps;
        // Input 0 is the picture, hence "<=": two sounds and one subtitle give maps 0 to 3.
        // Without explicit maps ffmpeg would pick just one stream of each type and drop the second
        // sound or subtitle.
        for (int input = 0; input <= sounds.size() + subtitles.size(); ++input) {
            maps << "-map" << QString::number(input);
        }
        // The order matters to ffmpeg: options apply to the file named after them, so the inputs
        // come first, then the output's maps, codecs and tags, and the output path last.
        return runFfmpeg(inputs + maps +
                         QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                     "yuv420p", "-c:a", "aac", "-c:s", "srt"} +
                         tags + QStringList{out});
    });
}

}  // namespace

bool copyClip(double seconds, const QString& path) {
    // The length is part of the name, so 2 and 2.5 seconds become clip_2.mp4 and clip_2.5.mp4 and
    // do not share a file.
    return copyTo(generated(QStringLiteral("clip_%1.mp4").arg(seconds),
                            QStringLiteral("testsrc2=size=160x120:rate=10"), seconds),
                  path);
}

bool copyGreyClip(double seconds, const QString& path) {
    return copyTo(generated(QStringLiteral("grey_%1.mp4").arg(seconds),
                            QStringLiteral("color=c=0x808080:size=320x240:rate=10"), seconds),
                  path);
}

QImage pictureAt(const QString& path, double seconds) {
    QProcess ffmpeg;
    // With -ss before -i ffmpeg seeks in the input first, then writes a single frame as PNG to its
    // standard output.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1",
                  "-f", "image2pipe", "-c:v", "png", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        return QImage();
    }
    // When ffmpeg succeeds without writing a frame, as it can for a time past the end, the empty
    // data gives a null image too.
    return QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG");
}

bool copySlowClip(const QString& path) {
    return copyTo(
        generated(QStringLiteral("slow.mp4"), QStringLiteral("testsrc2=size=1280x720:rate=25"), 8),
        path);
}

bool copyTracksClip(const QString& path) {
    return copyTo(tracksClip(QStringLiteral("tracks.mkv"), {{440, "eng"}, {880, "ger"}},
                             {{"00:00:00,500 --> 00:00:02,000\nBonjour", "fre"}}),
                  path);
}

bool copySubtitlesClip(const QString& path) {
    // The cues overlap from 1 to 2 seconds, each in its own track.
    return copyTo(tracksClip(QStringLiteral("subtitles.mkv"), {{440, "eng"}},
                             {{"00:00:00,500 --> 00:00:02,000\nBonjour", "fre"},
                              {"00:00:01,000 --> 00:00:02,500\nHola", "spa"}}),
                  path);
}

bool copyNoisyClip(double seconds, const QString& path) {
    const QString length = QString::number(seconds);
    const QString made =
        generatedOnce(QStringLiteral("noise_%1.mp4").arg(seconds), [&](const QString& out) {
            // Each pixel's brightness is drawn at random for every frame, which leaves the encoder
            // nothing to predict; both colour planes stay at the neutral 128.
            return runFfmpeg({"-f", "lavfi", "-i",
                              "nullsrc=size=320x240:rate=25:duration=" + length +
                                  ",geq=lum=random(1)*255:cb=128:cr=128",
                              "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=" + length, "-c:v",
                              "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
                              "aac", "-shortest", out});
        });
    return copyTo(made, path);
}

QList<StreamFacts> probeStreams(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-of", "json", path});
    QList<StreamFacts> streams;
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        return streams;
    }
    // Output that lacks the "streams" array, or is no JSON at all, falls through these conversions
    // to an empty list.
    const QJsonArray list =
        QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject stream = value.toObject();
        StreamFacts facts;
        facts.type = stream.value("codec_type").toString();
        facts.codec = stream.value("codec_name").toString();
        facts.language = stream.value("tags").toObject().value("language").toString();
        facts.width = stream.value("width").toInt();
        facts.height = stream.value("height").toInt();
        facts.frameRate = stream.value("r_frame_rate").toString();
        // ffprobe writes bit_rate and sample_rate as JSON strings but width, height and channels
        // as numbers. Calling toInt directly on a string value would give 0, hence the step
        // through toString.
        facts.bitRate = stream.value("bit_rate").toString().toLongLong();
        facts.sampleRate = stream.value("sample_rate").toString().toInt();
        facts.channels = stream.value("channels").toInt();
        streams.append(facts);
    }
    return streams;
}

bool useProfile(MyMainWindow& window, int id) {
    auto* panel = window.findChild<ProfileListFrame*>();
    for (LnkData& link : panel->nodeManager()->links()) {
        if (link.ID == id) {
            // The panel's own signal is emitted, so the window reacts through its normal
            // connection. The next line reads the result at once, so it counts on the slot having
            // run by the time emit returns.
            emit panel->selectLnkData(link);
            return window.currentProfile()->GetInfo()->GetID() == id;
        }
    }
    return false;
}

double mediaSeconds(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration",
                                            "-of", "default=noprint_wrappers=1:nokey=1", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    // The options leave just the bare number and a newline. A duration ffprobe does not know is
    // printed as "N/A", which fails the conversion and gives -1.
    const double seconds = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        files.append(base.relativeFilePath(it.next()));
    }
    // QDirIterator promises no order, so sorting is what lets callers compare the list with an
    // expected one.
    files.sort();
    return files;
}

bool leftByAKilledRun(const QStringList& paths, bool asItMadeThem) {
    // The work runs in a child so that SIGKILL ends it without destructors or exit handlers, while
    // the test process lives on to look at the files.
    TestSupport::ChildProcess child([&] {
        for (const QString& path : paths) {
            // Noted before it is made, as the converter makes it.
            const std::string name = QFile::encodeName(path).toStdString();
            if (asItMadeThem) {
                // O_EXCL makes this fail when the path already exists. The descriptor is left to
                // the kill to close, and the file stays empty.
                if (!TarvoBased::notePending(name, "output") ||
                    ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) < 0) {
                    return 1;
                }
                continue;
            }
            // The naming function ignores its argument and offers the same path each time, so the
            // file gets exactly the name the caller asked for.
            const TarvoBased::NotedWork made = TarvoBased::makeNoted(
                TarvoBased::Making::File, "output", 0644, [&name](int) { return name; });
            if (made.fd < 0 || !made.noted || ::write(made.fd, "partial", 7) != 7) {
                return 1;
            }
            ::close(made.fd);
        }
        ::raise(SIGKILL);
        // Reached only if the signal did not end the process. Like the 1 returned for a failed
        // step, it makes the parent's killedBy check fail.
        return 2;
    });
    return child.wait(60000) && child.killedBy(SIGKILL);
}

bool copyTwoToneClip(const QString& path) {
    // The maps fix the stream order: 440 Hz is sound stream 0, the one toneFrequency and
    // soundLevel listen to, and 1000 Hz is stream 1.
    const QString made = generatedOnce(QStringLiteral("two_tones.mp4"), [](const QString& out) {
        return runFfmpeg({"-f",        "lavfi",
                          "-i",        "testsrc2=size=160x120:rate=10:duration=2",
                          "-f",        "lavfi",
                          "-i",        "sine=frequency=440:sample_rate=44100:duration=2",
                          "-f",        "lavfi",
                          "-i",        "sine=frequency=1000:sample_rate=44100:duration=2",
                          "-map",      "0:v",
                          "-map",      "1:a",
                          "-map",      "2:a",
                          "-c:v",      "libx264",
                          "-preset",   "ultrafast",
                          "-pix_fmt",  "yuv420p",
                          "-c:a",      "aac",
                          "-shortest", out});
    });
    return copyTo(made, path);
}

namespace {

// The first sound stream of path from from seconds for seconds, as mono
// 16-bit samples at 48 kHz.
QVector<qint16> decodedSound(const QString& path, double from, double seconds) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-ss", QString::number(from), "-t", QString::number(seconds), "-i",
                  path, "-map", "0:a:0", "-ac", "1", "-ar", "48000", "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    // Two bytes make one sample. The copy keeps the bytes as they are, so s16le matches qint16 on
    // a little-endian machine.
    QVector<qint16> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), static_cast<size_t>(samples.size()) * 2);
    return samples;
}

}  // namespace

double toneFrequency(const QString& path, double from, double seconds) {
    const QVector<qint16> samples = decodedSound(path, from, seconds);
    // 4800 samples are 0.1 s at 48 kHz; anything shorter counts as unreadable.
    if (samples.size() < 4800) {
        return -1;
    }
    int crossings = 0;
    for (int i = 1; i < samples.size(); ++i) {
        // Zero counts as positive, so a wave that touches zero and rises again adds no crossing.
        // Silence has none and gives 0 Hz, not -1.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    // A tone crosses zero twice per cycle: 880 crossings in 48000 samples give 880 / 2 / 1 s = 440
    // Hz. The time comes from the samples decoded, not from seconds, so a sound that ends early is
    // still measured correctly.
    return crossings / 2.0 / (samples.size() / 48000.0);
}

double soundLevel(const QString& path, double from, double seconds) {
    const QVector<qint16> samples = decodedSound(path, from, seconds);
    // This also keeps the mean below from dividing by zero.
    if (samples.isEmpty()) {
        return -1;
    }
    double sum = 0;
    for (qint16 sample : samples) {
        // Dividing by 32768 scales samples to the range -1 to 1, so a steady 16384 gives a level
        // of 0.5.
        sum += (sample / 32768.0) * (sample / 32768.0);
    }
    return std::sqrt(sum / samples.size());
}

}  // namespace DispatchFixtures
