#include "WindowFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "avbase_joblocator.h"
#include "avbase_url.h"

namespace WindowFixtures {

namespace {

QTemporaryDir& clipFolder() {
    static QTemporaryDir dir;
    return dir;
}

// Runs ffmpeg with args into the clip folder's name; "" on failure.
QString makeClip(const QString& name, const QStringList& args) {
    static QMap<QString, QString> made;
    if (made.contains(name)) {
        return made.value(name);
    }
    const QString path = clipFolder().filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-v", "error", "-y"} + args + QStringList{path});
    const bool ok = ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
    made.insert(name, ok ? path : QString());
    return made.value(name);
}

QString probe(const QStringList& args) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + args);
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

}  // namespace

QString binFolder() {
    return QString::fromLocal8Bit(qgetenv("TARVO_BIN_DIR"));
}

ProfilePtr mp4Profile() {
    ProfilePtr profile(CreateProfile());
    const QByteArray path = (binFolder() + "/profile/10001001.xml").toLocal8Bit();
    if (!profile || !profile->Load(path.constData())) {
        return nullptr;
    }
    return profile;
}

ManagerPtr avManager() {
    return ManagerPtr(CreateAVManager(binFolder().toUtf8().constData(), 0));
}

QString smallClip(double seconds) {
    const QString length = QString::number(seconds);
    return makeClip(
        QStringLiteral("clip_%1.mp4").arg(length),
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + length, "-f", "lavfi",
         "-i", "sine=frequency=440:sample_rate=44100:duration=" + length, "-c:v", "libx264",
         "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

QString slowClip() {
    return makeClip(
        QStringLiteral("slow.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=8", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=8", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

QString toneOnly() {
    return makeClip(
        QStringLiteral("tone.m4a"),
        {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=1", "-c:a", "aac"});
}

QString sourceLocator(AVBased::IAVManager* manager, const QString& path) {
    AVBased::IAVImporter* importer = manager->CreateImporterByFile(path.toUtf8().constData());
    if (importer == nullptr) {
        return QString();
    }
    QString text;
    if (const AVBased::MovieInfo* movie = AVBased::FindMovieInfoById(importer, -1)) {
        const auto first = [movie](int type) {
            const int id = AVBased::FindFirstStreamIdByType(movie, nullptr, type);
            return id < 0 ? AVBased::CSourceURL::NONE : id;
        };
        AVBased::ChosenStreams chosen;
        chosen.movieId = static_cast<int>(movie->id);
        chosen.audioId = first(AVBased::STREAM_TYPE_AUDIO);
        chosen.videoId = first(AVBased::STREAM_TYPE_VIDEO);
        chosen.subtitleBox = true;  // greyed for a media file: none
        text = QString::fromStdString(AVBased::ChosenStreamsLocator(path.toStdString(), chosen));
    }
    importer->Free();
    return text;
}

double mediaDuration(const QString& path) {
    const QString text =
        probe({"-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path});
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : -1.0;
}

bool hasVideoStream(const QString& path) {
    return !probe({"-select_streams", "v", "-show_entries", "stream=index", "-of",
                   "default=nw=1:nk=1", path})
                .isEmpty();
}

}  // namespace WindowFixtures
