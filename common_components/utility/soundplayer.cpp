#include "soundplayer.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

SoundSink& soundSink() {
    static SoundSink sink;
    return sink;
}

// The samples of a PCM wave file and their format; false when the file is
// no such file.
bool readWave(const QString& path, QAudioFormat* format, QByteArray* samples) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray wave = file.readAll();
    if (wave.size() < 12 || wave.left(4) != "RIFF" || wave.mid(8, 4) != "WAVE") {
        return false;
    }
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wave.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wave.constData() + at); };
    bool haveFormat = false;
    for (int at = 12; at + 8 <= wave.size();) {
        const QByteArray id = wave.mid(at, 4);
        const qint64 size = u32(at + 4);
        const int body = at + 8;
        if (body + size > wave.size()) {
            return false;
        }
        if (id == "fmt " && size >= 16) {
            const int bits = u16(body + 14);
            if (u16(body) != 1 || (bits != 8 && bits != 16)) {
                return false;  // PCM of 8 or 16 bits only
            }
            format->setCodec(QStringLiteral("audio/pcm"));
            format->setChannelCount(u16(body + 2));
            format->setSampleRate(int(u32(body + 4)));
            format->setSampleSize(bits);
            format->setSampleType(bits == 8 ? QAudioFormat::UnSignedInt
                                            : QAudioFormat::SignedInt);
            format->setByteOrder(QAudioFormat::LittleEndian);
            haveFormat = true;
        } else if (id == "data") {
            *samples = wave.mid(body, int(size));
            return haveFormat && format->isValid();
        }
        at = body + int(size) + int(size & 1);
    }
    return false;
}

// The sounds in play, each deleted once it has played. Those left when the
// application quits are stopped and deleted while everything still runs.
class SoundsInPlay : public QObject {
public:
    explicit SoundsInPlay(QCoreApplication* application) : QObject(application) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { finish(); });
    }

    bool play(const QString& path) {
        QAudioFormat format;
        QByteArray samples;
        if (!readWave(path, &format, &samples)) {
            qDebug("%s: \"%s\" is no PCM wave file", Q_FUNC_INFO, qUtf8Printable(path));
            return false;
        }
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
        if (device.isNull() || !device.isFormatSupported(format)) {
            qDebug("%s: no audio output takes \"%s\"", Q_FUNC_INFO, qUtf8Printable(path));
            return false;
        }
        auto* output = new QAudioOutput(device, format, this);
        auto* buffer = new QBuffer(output);
        buffer->setData(samples);
        buffer->open(QIODevice::ReadOnly);
        connect(output, &QAudioOutput::stateChanged, output, [output](QAudio::State state) {
            // Idle: every sample has been played; stopped: the device failed.
            if (state == QAudio::IdleState || state == QAudio::StoppedState) {
                output->deleteLater();
            }
        });
        output->start(buffer);
        return true;
    }

    void finish() {
        for (QAudioOutput* output : findChildren<QAudioOutput*>()) {
            output->blockSignals(true);
            output->stop();
            delete output;
        }
    }
};

SoundsInPlay* soundsInPlay() {
    static SoundsInPlay* sounds = nullptr;
    if (sounds == nullptr && QCoreApplication::instance() != nullptr) {
        sounds = new SoundsInPlay(QCoreApplication::instance());
        QObject::connect(sounds, &QObject::destroyed, [] { sounds = nullptr; });
    }
    return sounds;
}

}  // namespace

void setSoundSink(SoundSink sink) {
    soundSink() = std::move(sink);
}

QString soundFilePath(const QString& name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sound/") + name +
           QStringLiteral(".wav");
}

void finishSounds() {
    if (SoundsInPlay* sounds = soundsInPlay()) {
        sounds->finish();
    }
}

bool playSound(const QString& name) {
    return playSoundFile(soundFilePath(name));
}

bool playSoundFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        qDebug("%s: no sound file \"%s\"", Q_FUNC_INFO, qUtf8Printable(path));
        return false;
    }
    if (soundSink()) {
        soundSink()(path);
        return true;
    }
    SoundsInPlay* sounds = soundsInPlay();
    return sounds != nullptr && sounds->play(path);
}
