#include "EjectDialogTest.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "CEjectCDRom.h"
#include "FakeOpticalDrives.h"

namespace {

// A child process whose working folder is folder; ended and reaped with the
// object.
class ChildInFolder {
public:
    explicit ChildInFolder(const QString& folder) {
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::chdir(QFile::encodeName(folder).constData()) == 0) {
                ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        // Give it time to take the folder and its name.
        QTest::qWaitFor(
            [&] {
                QFile comm(QStringLiteral("/proc/%1/comm").arg(m_pid));
                return QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(m_pid)) == folder &&
                       comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep";
            },
            30000);
    }
    ~ChildInFolder() {
        ::kill(m_pid, SIGKILL);
        reap();
    }
    pid_t pid() const { return m_pid; }
    // The signal that ended the child, waiting up to waitMs for its end; 0
    // while it runs.
    int endedBy(int waitMs) {
        QTest::qWaitFor(
            [&] {
                m_reaped = m_reaped || ::waitpid(m_pid, &m_status, WNOHANG) == m_pid;
                return m_reaped;
            },
            waitMs);
        return m_reaped && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
    }

private:
    void reap() {
        if (!m_reaped) {
            ::waitpid(m_pid, &m_status, 0);
            m_reaped = true;
        }
    }
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
};

// Presses the named button of the eject dialog once it shows; with
// TARVO_DRIVE_SHOTS set, saves a picture of it first.
void pressWhenShown(CEjectCDRom* dialog, const char* button) {
    auto* timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, button, timer] {
        if (dialog->isVisible()) {
            timer->stop();
            const QString shots = qEnvironmentVariable("TARVO_DRIVE_SHOTS");
            if (!shots.isEmpty()) {
                dialog->grab().save(shots + QStringLiteral("/eject_dialog.png"));
            }
            dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        }
    });
    timer->start(20);
}

}  // namespace

void EjectDialogTest::ejectsTheDriveThatHoldsThePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("ejected");
    QTest::addColumn<int>("status");
    const int ejected = static_cast<int>(EjectStatus::Ejected);
    const int none = static_cast<int>(EjectStatus::NoDrive);
    QTest::newRow("entry") << "/media/u/MOVIE/MOVIE" << QStringList{"/dev/sr0"} << ejected;
    QTest::newRow("file on the disc")
        << "/media/u/MOVIE/VIDEO_TS/VTS_01_1.VOB" << QStringList{"/dev/sr0"} << ejected;
    QTest::newRow("second drive") << "/media/u/SHOW/SHOW" << QStringList{"/dev/sr1"} << ejected;
    QTest::newRow("unmounted disc") << "/dev/sr3/BACKUP" << QStringList{"/dev/sr3"} << ejected;
    QTest::newRow("empty drive") << "/dev/sr2/NO-DISC" << QStringList() << none;
    QTest::newRow("hard disk") << "/home/u/MOVIE" << QStringList() << none;
    QTest::newRow("nothing") << "" << QStringList() << none;
}

void EjectDialogTest::ejectsTheDriveThatHoldsThePath() {
    QFETCH(QString, path);
    QFETCH(QStringList, ejected);
    QFETCH(int, status);
    FakeOpticalDrives drives;
    drives.add("/dev/sr0", "/media/u/MOVIE", "MOVIE");
    drives.add("/dev/sr1", "/media/u/SHOW", "SHOW");
    drives.add("/dev/sr2", "", "", false);
    drives.add("/dev/sr3", "", "BACKUP");
    CEjectCDRom ejector(nullptr);
    QCOMPARE(ejector.objectName(), QStringLiteral("EjectCDRomDialog"));
    QCOMPARE(static_cast<int>(ejector.ejectDrive(path).status), status);
    QCOMPARE(drives.ejected, ejected);
    QVERIFY(!ejector.isVisible());
}

void EjectDialogTest::failureTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("busy") << static_cast<int>(EjectStatus::Busy) << "Device or resource busy"
                          << "The disc in /dev/sr0 is in use. Close the programs that use it and "
                             "try again.\n(Device or resource busy)";
    QTest::newRow("not permitted") << static_cast<int>(EjectStatus::NotPermitted) << ""
                                   << "You are not allowed to eject the disc in /dev/sr0.";
    QTest::newRow("no tray") << static_cast<int>(EjectStatus::NotSupported) << ""
                             << "The drive /dev/sr0 cannot eject its disc.";
    QTest::newRow("other") << static_cast<int>(EjectStatus::Failed) << "Input/output error"
                           << "The disc in /dev/sr0 could not be ejected.\n(Input/output error)";
    QTest::newRow("ejected") << static_cast<int>(EjectStatus::Ejected) << ""
                             << "";
}

void EjectDialogTest::failureTexts() {
    QFETCH(int, status);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    EjectResult result;
    result.status = static_cast<EjectStatus>(status);
    result.detail = detail;
    QCOMPARE(CEjectCDRom::failureText(result, QStringLiteral("/dev/sr0")), text);
}

void EjectDialogTest::programsUsingTheDriveAreListedAndEnded() {
    QTemporaryDir disc;
    const QString root = QDir(disc.path()).canonicalPath();
    QDir(root).mkpath(QStringLiteral("VIDEO_TS"));
    // This program's own open file never lists it.
    QFile own(root + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    ChildInFolder user(root + QStringLiteral("/VIDEO_TS"));
    ChildInFolder elsewhere(QDir::tempPath());
    const QString id = QString::number(user.pid());

    CEjectCDRom first(nullptr);
    first.listProcesses(root + QLatin1Char('/'));
    QCOMPARE(first.getProcessIds(), QStringList{id});
    QCOMPARE(first.getProcessNames(), QStringList{QStringLiteral("sleep")});

    // Cancel: nothing is ended.
    pressWhenShown(&first, "cancelButton");
    QVERIFY(!first.prepareEject(root));
    const QString shown = first.findChild<QTextBrowser*>("tbProInfo")->toPlainText();
    QVERIFY2(shown.contains("To eject the disc, you need to kill all of the process"),
             qPrintable(shown));
    QVERIFY2(shown.contains(id) && shown.contains("sleep"), qPrintable(shown));
    // The window sets no title of its own.
    QCOMPARE(first.windowTitle(), QString());
    QCOMPARE(user.endedBy(2000), 0);

    CEjectCDRom second(nullptr);
    pressWhenShown(&second, "okButton");
    QVERIFY(second.prepareEject(root));
    QCOMPARE(user.endedBy(30000), SIGTERM);
    QCOMPARE(elsewhere.endedBy(2000), 0);
}

void EjectDialogTest::nothingToEndNeedsNoQuestion() {
    QTemporaryDir disc;
    CEjectCDRom ejector(nullptr);
    QVERIFY(ejector.prepareEject(disc.path()));
    QVERIFY(ejector.getProcessIds().isEmpty());
    QVERIFY(!ejector.isVisible());
    QVERIFY(CEjectCDRom::isNumber(QString()));
    QVERIFY(CEjectCDRom::isNumber("1234"));
    QVERIFY(!CEjectCDRom::isNumber("12a"));
}
