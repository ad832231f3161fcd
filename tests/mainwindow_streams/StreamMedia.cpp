#include "StreamMedia.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {

bool runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                     arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAll().constData());
        return false;
    }
    return true;
}

bool writeSubtitle(const QString& path, const char* text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QByteArray("1\n00:00:00,000 --> 00:00:01,500\n") + text + "\n\n");
    return true;
}

QStringList lavfi(const QString& graph) {
    return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}

}  // namespace

bool StreamMedia::make(const QString& folder) {
    const QString video = QStringLiteral("testsrc2=size=160x120:rate=10:duration=2");
    const QString german = folder + QStringLiteral("/german.srt");
    const QString other = folder + QStringLiteral("/other.srt");
    if (!writeSubtitle(german, "Hallo") || !writeSubtitle(other, "Hello")) {
        return false;
    }
    twoAudioMkv = folder + QStringLiteral("/two audio.mkv");
    videoOnlyMkv = folder + QStringLiteral("/video only.mkv");
    plainMp4 = folder + QStringLiteral("/plain.mp4");
    audioM4a = folder + QStringLiteral("/sound.m4a");
    const QStringList two = lavfi(video) + lavfi(QStringLiteral("sine=frequency=440:duration=2")) +
                            lavfi(QStringLiteral("sine=frequency=660:duration=2")) +
                            QStringList{QStringLiteral("-i"), german, QStringLiteral("-i"), other} +
                            QStringList{QStringLiteral("-map"),
                                        QStringLiteral("0"),
                                        QStringLiteral("-map"),
                                        QStringLiteral("1"),
                                        QStringLiteral("-map"),
                                        QStringLiteral("2"),
                                        QStringLiteral("-map"),
                                        QStringLiteral("3"),
                                        QStringLiteral("-map"),
                                        QStringLiteral("4"),
                                        QStringLiteral("-c:v"),
                                        QStringLiteral("mpeg4"),
                                        QStringLiteral("-c:a"),
                                        QStringLiteral("aac"),
                                        QStringLiteral("-c:s"),
                                        QStringLiteral("srt"),
                                        QStringLiteral("-metadata:s:a:0"),
                                        QStringLiteral("language=eng"),
                                        QStringLiteral("-metadata:s:s:0"),
                                        QStringLiteral("language=ger"),
                                        twoAudioMkv};
    const QStringList videoOnly =
        lavfi(video) + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), videoOnlyMkv};
    const QStringList plain = lavfi(video) +
                              lavfi(QStringLiteral("sine=frequency=440:duration=2")) +
                              QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                          QStringLiteral("-c:a"), QStringLiteral("aac"), plainMp4};
    const QStringList audio = lavfi(QStringLiteral("sine=frequency=440:duration=2")) +
                              QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), audioM4a};
    return runFfmpeg(two) && runFfmpeg(videoOnly) && runFfmpeg(plain) && runFfmpeg(audio);
}
