#include "DispatchFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QVector>

#include <cmath>
#include <cstring>

#include "ImportFixtures.h"

namespace DispatchFixtures {
namespace {

using ImportFixtures::copyTo;
using ImportFixtures::generatedOnce;
using ImportFixtures::runFfmpeg;

// The generated file of a kind, made on first use; "" when ffmpeg failed.
QString generated(const QString& name, const QString& video, double seconds) {
    const QString length = QString::number(seconds);
    return generatedOnce(name, [&](const QString& path) {
        return runFfmpeg({"-f", "lavfi", "-i", video + ":duration=" + length, "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=44100:duration=" + length, "-c:v",
                          "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                          "-shortest", path});
    });
}

}  // namespace

bool copyClip(double seconds, const QString& path) {
    return copyTo(generated(QStringLiteral("clip_%1.mp4").arg(seconds),
                            QStringLiteral("testsrc2=size=160x120:rate=10"), seconds),
                  path);
}

bool copySlowClip(const QString& path) {
    return copyTo(
        generated(QStringLiteral("slow.mp4"), QStringLiteral("testsrc2=size=1280x720:rate=25"), 8),
        path);
}

double mediaSeconds(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration",
                                            "-of", "default=noprint_wrappers=1:nokey=1", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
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
    files.sort();
    return files;
}

bool copyTwoToneClip(const QString& path) {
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
    QVector<qint16> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), static_cast<size_t>(samples.size()) * 2);
    return samples;
}

}  // namespace

double toneFrequency(const QString& path, double from, double seconds) {
    const QVector<qint16> samples = decodedSound(path, from, seconds);
    if (samples.size() < 4800) {
        return -1;
    }
    int crossings = 0;
    for (int i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return crossings / 2.0 / (samples.size() / 48000.0);
}

double soundLevel(const QString& path, double from, double seconds) {
    const QVector<qint16> samples = decodedSound(path, from, seconds);
    if (samples.isEmpty()) {
        return -1;
    }
    double sum = 0;
    for (qint16 sample : samples) {
        sum += (sample / 32768.0) * (sample / 32768.0);
    }
    return std::sqrt(sum / samples.size());
}

}  // namespace DispatchFixtures
