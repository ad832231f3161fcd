#include "DispatchFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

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

}  // namespace DispatchFixtures
