#include "DispatchFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

namespace DispatchFixtures {
namespace {

QString cacheFolder() {
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/dispatch_media_cache");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

bool runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// The generated file of a kind, made on first use; "" when ffmpeg failed.
QString generated(const QString& name, const QString& video, double seconds) {
    static QMap<QString, QString> made;
    const auto found = made.constFind(name);
    if (found != made.constEnd()) {
        return found.value();
    }
    const QString length = QString::number(seconds);
    QString path = cacheFolder() + QLatin1Char('/') + name;
    const bool ok = runFfmpeg({"-f", "lavfi", "-i", video + ":duration=" + length, "-f", "lavfi",
                               "-i", "sine=frequency=440:sample_rate=44100:duration=" + length,
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                               "-c:a", "aac", "-shortest", path});
    if (!ok) {
        path.clear();
    }
    made.insert(name, path);
    return path;
}

bool copyTo(const QString& source, const QString& path) {
    if (source.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::copy(source, path);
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
