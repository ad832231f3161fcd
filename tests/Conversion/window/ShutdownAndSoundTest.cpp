// After a batch: powering off through logind (a stand-in on the private
// bus) once the notice has run out, calling it off from the notice, the
// fallback command where logind cannot power off (a harmless script here),
// the stand-in seam of the program's shut-down service; and the completion
// sound synthesised into the program's "sound" folder.
#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "FakeLogind.h"
#include "WindowFixtures.h"
#include "WindowTestRegistry.h"
#include "computershutdown.h"
#include "soundplayer.h"

namespace {

// A fallback command that only notes its arguments in a file.
QString noteScript(const QTemporaryDir& dir) {
    const QString script = dir.filePath("fake-shutdown.sh");
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/called\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

QMessageBox* visibleNotice() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "shutdownNotice" && widget->isVisible()) {
            return qobject_cast<QMessageBox*>(widget);
        }
    }
    return nullptr;
}

class CountingShutdown : public IComputerShutdown {
public:
    QList<int> notices;
    bool shutDown(int noticeSeconds) override {
        notices << noticeSeconds;
        return true;
    }
};

}  // namespace

class ShutdownAndSoundTest : public QObject {
    Q_OBJECT
private slots:
    void powersOffThroughLogindWhenTheNoticeRunsOut() {
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind == nullptr) {
            QSKIP("no private D-Bus bus (dbus-daemon missing)");
        }
        QTemporaryDir dir;
        LogindShutdown shutdown;
        shutdown.setFallbackCommand(noteScript(dir), {"-h", "+1"});
        QSignalSpy requested(&shutdown, &LogindShutdown::powerOffRequested);
        const int before = logind->powerOffCalls.load();
        QVERIFY(shutdown.shutDown(2));
        QVERIFY(shutdown.isPending());
        QMessageBox* notice = visibleNotice();
        QVERIFY(notice != nullptr);
        QVERIFY(notice->text().contains("2 seconds"));
        QCOMPARE(logind->powerOffCalls.load(), before);
        QTRY_COMPARE_WITH_TIMEOUT(logind->powerOffCalls.load(), before + 1, 5000);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toBool(), true);
        QVERIFY(!shutdown.isPending());
        QVERIFY(visibleNotice() == nullptr);
        QVERIFY(!QFileInfo::exists(dir.filePath("called")));
    }

    void theNoticeCallsItOff() {
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind == nullptr) {
            QSKIP("no private D-Bus bus (dbus-daemon missing)");
        }
        QTemporaryDir dir;
        LogindShutdown shutdown;
        shutdown.setFallbackCommand(noteScript(dir), {"-h", "+1"});
        const int before = logind->powerOffCalls.load();
        QVERIFY(shutdown.shutDown(2));
        QMessageBox* notice = visibleNotice();
        QVERIFY(notice != nullptr);
        notice->button(QMessageBox::Cancel)->click();
        QVERIFY(!shutdown.isPending());
        QTest::qWait(3000);
        QCOMPARE(logind->powerOffCalls.load(), before);
        QVERIFY(!QFileInfo::exists(dir.filePath("called")));
    }

    void withoutLogindTheFallbackCommandRuns() {
        QTemporaryDir dir;
        LogindShutdown shutdown;
        shutdown.setFallbackCommand(noteScript(dir), {"-h", "+1"});
        QSignalSpy requested(&shutdown, &LogindShutdown::powerOffRequested);
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind != nullptr) {
            FakeSystemBus::setLogindAbsent(true);
        }
        const bool started = shutdown.shutDown(60);
        if (logind != nullptr) {
            FakeSystemBus::setLogindAbsent(false);
        }
        QVERIFY(started);
        QVERIFY(!shutdown.isPending());
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toBool(), false);
        QTRY_VERIFY(QFileInfo::exists(dir.filePath("called")));
        QFile called(dir.filePath("called"));
        QVERIFY(called.open(QIODevice::ReadOnly));
        QCOMPARE(called.readAll().trimmed(), QByteArray("-h +1"));

        // logind present but unwilling: the fallback as well.
        if (logind != nullptr) {
            QFile::remove(dir.filePath("called"));
            logind->canPowerOff = false;
            const bool again = shutdown.shutDown(60);
            logind->canPowerOff = true;
            QVERIFY(again);
            QTRY_VERIFY(QFileInfo::exists(dir.filePath("called")));
        }
    }

    void theProgramsServiceCanBeReplaced() {
        CountingShutdown counting;
        IComputerShutdown* previous = &computerShutdown();
        setComputerShutdown(&counting);
        QVERIFY(computerShutdown().shutDown(60));
        QCOMPARE(counting.notices, QList<int>{60});
        setComputerShutdown(previous);
        QVERIFY(&computerShutdown() == previous);
    }

    void completeSoundIsASmallPcmWave() {
        const QString path = WindowFixtures::binFolder() + "/sound/Complete.wav";
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.size() <= 100 * 1024);
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        QCOMPARE(u16(20), quint16(1));   // PCM
        QCOMPARE(u16(34), quint16(16));  // bits
        const quint32 rate = u32(24);
        const quint32 dataBytes = u32(40);
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(int(dataBytes), wav.size() - 44);
        const double seconds = double(dataBytes) / (rate * u16(22) * 2);
        QVERIFY2(seconds > 0.3 && seconds < 2.0, qPrintable(QString::number(seconds)));
        // Audible: its loudest sample is well above silence, and it fades out.
        int peak = 0;
        for (int at = 44; at + 1 < wav.size(); at += 2) {
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(wav.constData() + at))));
        }
        QVERIFY(peak > 8000);
        QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + wav.size() - 2), qint16(0));
    }

    // A sound is deleted once it has played (or once the device failed
    // it); one still playing when the application quits is stopped and
    // deleted then, so that none outlives the event loop it plays on.
    void soundsEndWithTheirPlayOrTheApplication() {
        if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty()) {
            QSKIP("no audio output on this machine");
        }
        const QString complete = WindowFixtures::binFolder() + "/sound/Complete.wav";
        const auto inPlay = [] { return qApp->findChildren<QAudioOutput*>().size(); };
        if (!playSoundFile(complete)) {
            QSKIP("the default audio output takes no 16-bit PCM");
        }
        QCOMPARE(inPlay(), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(inPlay() == 0, "the sound played to its end is deleted", 15000);
        QVERIFY(playSoundFile(complete));
        QVERIFY(playSoundFile(complete));
        QCOMPARE(inPlay(), 2);
        finishSounds();
        QCOMPARE(inPlay(), 0);
    }

    void aMissingSoundPlaysNothing() {
        QVERIFY(soundFilePath("Complete").endsWith("/sound/Complete.wav"));
        QVERIFY(!playSound("NoSuchSound"));
    }
};

CONVERSION_WINDOW_TEST(ShutdownAndSoundTest)
#include "ShutdownAndSoundTest.moc"
