#include "soundplayer.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSound>

namespace {

SoundSink& soundSink() {
    static SoundSink sink;
    return sink;
}

}  // namespace

void setSoundSink(SoundSink sink) {
    soundSink() = std::move(sink);
}

QString soundFilePath(const QString& name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sound/") + name +
           QStringLiteral(".wav");
}

bool playSound(const QString& name) {
    const QString path = soundFilePath(name);
    if (!QFileInfo(path).isFile()) {
        qDebug("%s: no sound file \"%s\"", Q_FUNC_INFO, qUtf8Printable(path));
        return false;
    }
    if (soundSink()) {
        soundSink()(path);
        return true;
    }
    // Without a device the player would only complain in the log.
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty()) {
        qDebug("%s: no audio output for \"%s\"", Q_FUNC_INFO, qUtf8Printable(name));
        return false;
    }
    QSound::play(path);
    return true;
}
