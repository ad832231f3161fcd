// After a batch: the notice with its countdown and Cancel, then powering off
// through logind (a stand-in on the private bus) or, where logind is not
// there or will not, the fallback command (a harmless script here); calling
// it off from the notice; telling the user where nothing can power off; the
// stand-in seam of the program's shut-down service; and the completion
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

// How logind answers on the test's system bus.
enum class Way { Logind, NoLogind, LogindUnwilling };

// Sets logind up as way asks for the life of the object (nothing to do for
// NoLogind without a private bus: then there is no logind at all).
class LogindAs {
public:
    explicit LogindAs(Way way) : way_(way) {
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind == nullptr) {
            return;
        }
        if (way_ == Way::NoLogind) {
            FakeSystemBus::setLogindAbsent(true);
        } else if (way_ == Way::LogindUnwilling) {
            logind->canPowerOff = false;
        }
    }
    ~LogindAs() {
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind == nullptr) {
            return;
        }
        if (way_ == Way::NoLogind) {
            FakeSystemBus::setLogindAbsent(false);
        }
        logind->canPowerOff = true;
    }
    LogindAs(const LogindAs&) = delete;
    LogindAs& operator=(const LogindAs&) = delete;

private:
    Way way_;
};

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
    // The user sees the same notice with its countdown and Cancel whichever
    // way the computer is then powered off: through logind, or through the
    // command where logind is not there or will not power off. Cancel calls
    // it off; a notice that runs out powers off that way.
    void theSameNoticeComesWhicheverWayItPowersOff_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("cancelled");
        const struct {
            Way way;
            const char* name;
        } ways[] = {{Way::Logind, "logind"},
                    {Way::NoLogind, "no logind"},
                    {Way::LogindUnwilling, "logind cannot power off"}};
        for (const auto& way : ways) {
            QTest::addRow("%s, runs out", way.name) << int(way.way) << false;
            QTest::addRow("%s, cancelled", way.name) << int(way.way) << true;
        }
    }
    void theSameNoticeComesWhicheverWayItPowersOff() {
        QFETCH(int, way);
        QFETCH(bool, cancelled);
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind == nullptr && Way(way) != Way::NoLogind) {
            QSKIP("no private D-Bus bus (dbus-daemon missing)");
        }
        const LogindAs as{static_cast<Way>(way)};
        QTemporaryDir dir;
        const QString called = dir.filePath("called");
        LogindShutdown shutdown;
        shutdown.setFallbackCommand(noteScript(dir), {"-h", "now"});
        QSignalSpy requested(&shutdown, &LogindShutdown::powerOffRequested);
        const int before = logind != nullptr ? logind->powerOffCalls.load() : 0;
        const auto powerOffs = [&] {
            return logind != nullptr ? logind->powerOffCalls.load() - before : 0;
        };

        QVERIFY(shutdown.shutDown(2));
        QMessageBox* notice = visibleNotice();
        QVERIFY2(notice != nullptr,
                 requested.isEmpty()
                     ? "nothing is on the screen"
                     : (requested.at(0).at(0).toBool()
                            ? "nothing is on the screen; logind was asked to power off at once"
                            : "nothing is on the screen; the command was started at once"));
        QVERIFY2(notice->text().contains("2 seconds"), qPrintable(notice->text()));
        QAbstractButton* cancel = notice->button(QMessageBox::Cancel);
        QVERIFY(cancel != nullptr && cancel->isVisible());
        QVERIFY(shutdown.isPending());
        QCOMPARE(powerOffs(), 0);
        QVERIFY2(!QFileInfo::exists(called), "the command ran before the notice ran out");

        if (cancelled) {
            cancel->click();
            QVERIFY(!shutdown.isPending());
            QVERIFY(visibleNotice() == nullptr);
            // Past the end of the countdown, nothing happens.
            QTest::qWait(3000);
            QCOMPARE(powerOffs(), 0);
            QVERIFY(!QFileInfo::exists(called));
            QCOMPARE(requested.count(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 15000);
        QCOMPARE(requested.at(0).at(0).toBool(), Way(way) == Way::Logind);
        QVERIFY(!shutdown.isPending());
        QVERIFY(visibleNotice() == nullptr);
        if (Way(way) == Way::Logind) {
            QCOMPARE(powerOffs(), 1);
            QVERIFY(!QFileInfo::exists(called));
            return;
        }
        QCOMPARE(powerOffs(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(called), 10000);
        QFile command(called);
        QVERIFY(command.open(QIODevice::ReadOnly));
        QCOMPARE(command.readAll().trimmed(), QByteArray("-h now"));
    }

    // Neither logind nor the command: the user is told at once that the
    // computer cannot be shut down.
    void withNoWayToPowerOffTheUserIsTold() {
        const LogindAs as{Way::NoLogind};
        LogindShutdown shutdown;
        shutdown.setFallbackCommand("/nonexistent/shutdown", {"-h", "now"});
        QSignalSpy requested(&shutdown, &LogindShutdown::powerOffRequested);
        QVERIFY(!shutdown.shutDown(60));
        QVERIFY(!shutdown.isPending());
        QMessageBox* notice = visibleNotice();
        QVERIFY2(notice != nullptr, "nothing is on the screen");
        QCOMPARE(notice->text(), QString("The computer cannot be shut down."));
        QVERIFY2(notice->informativeText().contains("/nonexistent/shutdown"),
                 qPrintable(notice->informativeText()));
        QAbstractButton* ok = notice->button(QMessageBox::Ok);
        QVERIFY(ok != nullptr && notice->button(QMessageBox::Cancel) == nullptr);
        ok->click();
        QVERIFY(visibleNotice() == nullptr);
        QCOMPARE(requested.count(), 0);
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
