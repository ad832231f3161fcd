// The free-disk-space watcher: which limit a free-space reading reaches
// decides the report, each registration is reported once, and the readings
// are the file system's own (a temporary folder, and a small file system
// filled up in a private mount namespace).
#include "FreeSpaceWatcherTest.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include "CustomFileInfo.h"
#include "MCustomFileInfoWatcher.h"
#include "MCustomFileInfoWatcherEngine.h"

namespace {

// The quiet time spans about ten polls (400 ms / 40 ms), so a report that is wrongly due has
// several chances to show up before a case concludes that there is none.
constexpr int kPollMs = 40;
constexpr int kQuietMs = 400;
constexpr int kReportTimeoutMs = 3000;
constexpr quint64 kMiB = 1024 * 1024;
// The exit code of the child when the small file system cannot be mounted.
constexpr int kMountUnavailable = 77;

// A watcher whose engine reads the free space from a settable value and
// remembers which folders it was asked about.
struct FakeDiskWatcher {
    // The interval and the reader are set before a case can start the watcher. The reader captures
    // this, so the object has to stay where it was built.
    FakeDiskWatcher() : watcher(nullptr) {
        watcher.engine()->setPollInterval(kPollMs);
        watcher.engine()->setFreeSpaceReader([this](const QString& folder) {
            // The engine has a thread of its own, so the list is written and copied under the same
            // lock; the free value needs none because it is atomic.
            QMutexLocker lock(&askedLock);
            asked.append(folder);
            return free.load();
        });
    }
    QStringList askedFolders() {
        QMutexLocker lock(&askedLock);
        return asked;
    }

    std::atomic<quint64> free{0};
    QMutex askedLock;
    QStringList asked;
    // Declared last and so destroyed first, while the value, lock and list that its reader
    // captures still exist.
    MCustomFileInfoWatcher watcher;
};

// Free bytes available to unprivileged users. The cast comes before the multiplication so that the
// product is computed in 64 bits. A failed call gives 0, which both callers treat as too little to
// go on with.
quint64 statFreeBytes(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return 0;
    }
    return static_cast<quint64>(info.f_bavail) * info.f_frsize;
}

}  // namespace

// With defaultLimits set, the two limit columns are ignored and the entry is built from the path
// alone. An empty expected text means that no signal may come.
void FreeSpaceWatcherTest::limitsDecideTheReport_data() {
    QTest::addColumn<quint64>("free");
    QTest::addColumn<bool>("defaultLimits");
    QTest::addColumn<quint64>("suspendLimit");
    QTest::addColumn<quint64>("cancelLimit");
    QTest::addColumn<QString>("expected");
    // Taken from the class, so the boundary rows follow the constant: a reading equal to the limit
    // is reported, one byte more is not.
    const quint64 limit = CustomFileInfo::kDefaultSuspendLimit;
    QTest::newRow("exactly the default limit")
        << limit << true << quint64() << quint64() << QStringLiteral("suspend");
    QTest::newRow("one byte more") << limit + 1 << true << quint64() << quint64() << QString();
    QTest::newRow("no free space, default limits")
        << quint64(0) << true << quint64() << quint64() << QStringLiteral("suspend");
    // 500 MiB is above the suspend limit of 100 MiB but below the cancel limit of 1000 MiB, so
    // only cancel applies.
    QTest::newRow("between the limits, cancel above")
        << 500 * kMiB << false << 100 * kMiB << 1000 * kMiB << QStringLiteral("cancel");
    // 50 MiB is below both limits; suspend takes precedence and cancel must stay silent.
    QTest::newRow("below both limits")
        << 50 * kMiB << false << 100 * kMiB << 1000 * kMiB << QStringLiteral("suspend");
    QTest::newRow("above both limits")
        << 2000 * kMiB << false << 100 * kMiB << 1000 * kMiB << QString();
    // Compared unsigned: the largest counts are no negative numbers.
    QTest::newRow("largest free space")
        << ~quint64(0) << false << ~quint64(0) - 1 << ~quint64(0) - 1 << QString();
}

void FreeSpaceWatcherTest::limitsDecideTheReport() {
    QFETCH(quint64, free);
    QFETCH(bool, defaultLimits);
    QFETCH(quint64, suspendLimit);
    QFETCH(quint64, cancelLimit);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    FakeDiskWatcher disk;
    // Set before the watcher starts, so that even the first poll sees the row's value.
    disk.free = free;
    QSignalSpy suspended(&disk.watcher, &MCustomFileInfoWatcher::suspendtask);
    QSignalSpy cancelled(&disk.watcher, &MCustomFileInfoWatcher::canceltask);
    const CustomFileInfo info = defaultLimits
                                    ? CustomFileInfo(dir.path())
                                    : CustomFileInfo(dir.path(), suspendLimit, cancelLimit);
    disk.watcher.addCustomFileInfo(info);
    disk.watcher.startWatcher();

    // Silence can only be shown by waiting. The entry must also still be registered afterwards,
    // since an entry leaves the engine when it is reported.
    if (expected.isEmpty()) {
        QTest::qWait(kQuietMs);
        QCOMPARE(suspended.count() + cancelled.count(), 0);
        QCOMPARE(disk.watcher.engine()->entries().size(), 1);
        return;
    }
    // Binding both spies by role lets the same checks serve either outcome: one signal arrives
    // once, the other not at all.
    QSignalSpy& reported = expected == QStringLiteral("suspend") ? suspended : cancelled;
    QSignalSpy& silent = expected == QStringLiteral("suspend") ? cancelled : suspended;
    QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 1, kReportTimeoutMs);
    QCOMPARE(reported.at(0).at(0).value<CustomFileInfo>(), info);
    QCOMPARE(silent.count(), 0);
}

void FreeSpaceWatcherTest::anEntryIsReportedOnceUntilRegisteredAgain() {
    QTemporaryDir dir;
    FakeDiskWatcher disk;
    disk.free = 10 * kMiB;
    QSignalSpy suspended(&disk.watcher, &MCustomFileInfoWatcher::suspendtask);
    disk.watcher.addCustomFileInfo(CustomFileInfo(dir.path()));
    disk.watcher.startWatcher();
    // The reading stays at 10 MiB from here on, so an entry left in the engine would be reported
    // again during the quiet wait.
    QTRY_COMPARE_WITH_TIMEOUT(suspended.count(), 1, kReportTimeoutMs);
    QTest::qWait(kQuietMs);
    QCOMPARE(suspended.count(), 1);
    QVERIFY(disk.watcher.engine()->entries().isEmpty());

    // Registering the same path again is enough for a second report; startWatcher is not called
    // again.
    disk.watcher.addCustomFileInfo(CustomFileInfo(dir.path()));
    QTRY_COMPARE_WITH_TIMEOUT(suspended.count(), 2, kReportTimeoutMs);
}

void FreeSpaceWatcherTest::onlyExistingPathsAreRegistered() {
    QTemporaryDir dir;
    MCustomFileInfoWatcher watcher(nullptr);
    // A path that does not exist and an empty one are both refused, leaving no entry behind.
    watcher.addCustomFileInfo(CustomFileInfo(dir.filePath(QStringLiteral("missing"))));
    watcher.addCustomFileInfo(CustomFileInfo(QString()));
    QVERIFY(watcher.engine()->entries().isEmpty());

    // Two folders of one parent share one entry: the later one stays.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b")));
    watcher.addCustomFileInfo(CustomFileInfo(dir.filePath(QStringLiteral("a"))));
    watcher.addCustomFileInfo(CustomFileInfo(dir.filePath(QStringLiteral("b"))));
    // Both folders exist, so the single entry comes from their common parent and not from a
    // refused path.
    const QList<CustomFileInfo> entries = watcher.engine()->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).path(), dir.filePath(QStringLiteral("b")));
}

void FreeSpaceWatcherTest::theEntrysOwnFolderIsMeasured() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    // The folder's parent is the temporary folder and the file's parent is "other". With different
    // parents the two entries do not replace each other.
    const QString folder = dir.filePath(QStringLiteral("out"));
    const QString file = dir.filePath(QStringLiteral("other/clip.mp4"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("other")));
    QFile(file).open(QIODevice::WriteOnly);

    FakeDiskWatcher disk;
    // The largest possible reading reaches no limit, so neither entry is reported and dropped
    // before it has been measured.
    disk.free = ~quint64(0);
    disk.watcher.addCustomFileInfo(CustomFileInfo(folder));
    disk.watcher.addCustomFileInfo(CustomFileInfo(file));
    disk.watcher.startWatcher();
    QTRY_VERIFY_WITH_TIMEOUT(disk.askedFolders().size() >= 2, kReportTimeoutMs);
    // A folder is measured on itself (it may be a mount point), a file on
    // its folder.
    const QStringList asked = disk.askedFolders();
    QVERIFY2(asked.contains(folder), qPrintable(asked.join(',')));
    QVERIFY2(asked.contains(dir.filePath(QStringLiteral("other"))), qPrintable(asked.join(',')));
    // Asking about the parent of "out" would give the wrong file system's figure if "out" were a
    // mount point.
    QVERIFY2(!asked.contains(dir.path()), qPrintable(asked.join(',')));
}

void FreeSpaceWatcherTest::removingTheLastEntryEndsTheThread() {
    QTemporaryDir dir;
    FakeDiskWatcher disk;
    // Nothing can be reported at this reading, so the thread can end only because of the removal
    // and not because a report emptied the list.
    disk.free = ~quint64(0);
    disk.watcher.addCustomFileInfo(CustomFileInfo(dir.path()));
    MCustomFileInfoWatcherEngine* engine = disk.watcher.engine();
    // Registration alone does not start the measuring.
    QTest::qWait(kQuietMs);
    QVERIFY(!engine->isRunning());
    QVERIFY(disk.askedFolders().isEmpty());

    disk.watcher.startWatcher();
    QTRY_VERIFY(!disk.askedFolders().isEmpty());
    disk.watcher.removeCustomFileInfo(CustomFileInfo(dir.path()));
    // Checked without waiting: the removal has to return only once the thread has ended.
    QVERIFY(engine->isFinished());
}

void FreeSpaceWatcherTest::watchingGoesOnWhenTheFolderIsReplaced() {
    QTemporaryDir first;
    QTemporaryDir second;
    FakeDiskWatcher disk;
    // Plenty of space at first, so the first folder is never reported and the count below belongs
    // to the second one alone.
    disk.free = ~quint64(0);
    QSignalSpy suspended(&disk.watcher, &MCustomFileInfoWatcher::suspendtask);
    disk.watcher.addCustomFileInfo(CustomFileInfo(first.path()));
    disk.watcher.startWatcher();
    QTRY_VERIFY(disk.watcher.engine()->isRunning());

    // A new output folder: the old one leaves (the thread with it), the
    // new one comes.
    disk.watcher.removeCustomFileInfo(CustomFileInfo(first.path()));
    // The watcher was started once and not stopped, so this registration alone has to bring the
    // measuring back.
    disk.watcher.addCustomFileInfo(CustomFileInfo(second.path()));
    // Lowered only after the exchange of folders; done earlier, the first folder could have been
    // reported.
    disk.free = 0;
    QTRY_COMPARE_WITH_TIMEOUT(suspended.count(), 1, kReportTimeoutMs);
    QCOMPARE(suspended.at(0).at(0).value<CustomFileInfo>().path(), second.path());

    // Stopped, it stays stopped across registrations.
    disk.watcher.stopWatcher();
    // Stopping is waited for here, unlike removal, which is expected to be complete on return.
    QTRY_VERIFY(disk.watcher.engine()->isFinished());
    disk.watcher.addCustomFileInfo(CustomFileInfo(first.path()));
    QTest::qWait(kQuietMs);
    // The reading is still 0, so a thread restarted by the registration would have raised the
    // count to 2.
    QCOMPARE(suspended.count(), 1);
}

// Registration demands an existing path, but removal must not: an entry whose folder was deleted
// in the meantime would otherwise stay in the engine for good.
void FreeSpaceWatcherTest::aVanishedFolderCanBeRemoved() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    MCustomFileInfoWatcher watcher(nullptr);
    watcher.addCustomFileInfo(CustomFileInfo(folder));
    QCOMPARE(watcher.engine()->entries().size(), 1);
    QVERIFY(QDir(folder).removeRecursively());
    watcher.removeCustomFileInfo(CustomFileInfo(folder));
    QVERIFY(watcher.engine()->entries().isEmpty());
}

void FreeSpaceWatcherTest::realFreeSpaceOfATemporaryFolder() {
    // Two temporary folders give the two "out" folders different parents, so each keeps an entry
    // of its own.
    QTemporaryDir full;
    QTemporaryDir roomy;
    QVERIFY(QDir(full.path()).mkdir(QStringLiteral("out")));
    QVERIFY(QDir(roomy.path()).mkdir(QStringLiteral("out")));
    const QString fullFolder = full.filePath(QStringLiteral("out"));
    const QString roomyFolder = roomy.filePath(QStringLiteral("out"));
    const quint64 free = statFreeBytes(fullFolder);
    // Below 4 MiB, ordinary activity on the disk could carry the reading across a limit, and the
    // outcome would say nothing about the watcher. A failed statvfs ends here too.
    if (free < 4 * kMiB) {
        QSKIP("the temporary folder's file system is nearly full");
    }
    MCustomFileInfoWatcher watcher(nullptr);
    watcher.engine()->setPollInterval(kPollMs);
    QSignalSpy suspended(&watcher, &MCustomFileInfoWatcher::suspendtask);
    // One limit above what the file system has free, one far below it.
    watcher.addCustomFileInfo(CustomFileInfo(fullFolder, free * 2, 0));
    // The limits leave a wide margin for other programs using the disk. With 10 GiB free they are
    // 20 GiB, which is reached at once, and 5 GiB, which is not.
    watcher.addCustomFileInfo(CustomFileInfo(roomyFolder, free / 2, 0));
    watcher.startWatcher();
    QTRY_COMPARE_WITH_TIMEOUT(suspended.count(), 1, kReportTimeoutMs);
    QCOMPARE(suspended.at(0).at(0).value<CustomFileInfo>().path(), fullFolder);
    QTest::qWait(kQuietMs);
    QCOMPARE(suspended.count(), 1);
    // The reported entry is gone and the roomy one is still being watched.
    QCOMPARE(watcher.engine()->entries().size(), 1);
}

void FreeSpaceWatcherTest::realFreeSpaceOfASmallFileSystemFillingUp() {
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("small")));
    // A private mount namespace lets the child mount a small file system
    // that nobody else sees: as root, or else (or where root lacks the
    // right, as in some containers) as the root of a new user namespace.
    const QStringList shell{QStringLiteral("sh"),
                            QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o size=4m tmpfs \"$1\" || exit %1; "
                                           "exec \"$2\" --fill-up-child \"$1\"")
                                .arg(kMountUnavailable),
                            QStringLiteral("sh"),
                            mountPoint,
                            QCoreApplication::applicationFilePath()};
    // In the shell command "$1" is the mount point and "$2" this program. Because of exec the
    // program replaces the shell, so its exit code is the one seen below.
    QList<QStringList> attempts;
    // Root first tries without a user namespace; the second form follows for everyone, root
    // included.
    if (::geteuid() == 0) {
        attempts << QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                QStringLiteral("private")};
    }
    attempts << QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private"), QStringLiteral("--map-root-user")};
    QByteArray refusals;
    for (const QStringList& attempt : attempts) {
        QProcess child;
        // Merging the channels puts the error text of unshare into the output, where the refusal
        // check looks for it.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"), attempt + shell);
        if (!child.waitForStarted()) {
            QSKIP("unshare is not available");
        }
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAll();
        // Only a refused mount or namespace moves on to the next attempt. Any other result is the
        // child's verdict and decides the case.
        if (child.exitCode() == kMountUnavailable || output.contains("unshare failed")) {
            refusals += output;
            continue;
        }
        // The exit status is checked as well, because the exit code means nothing after a crash.
        // The child's messages become the failure text.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        return;
    }
    // Reached only when each attempt was refused; the collected messages explain the skip.
    QSKIP(qPrintable(QStringLiteral("no private mount namespace here: %1")
                         .arg(QString::fromLocal8Bit(refusals))));
}

// Runs inside the mounted file system of 4 MiB with a limit of 2 MiB. Nothing may be reported at
// first; after 3 MiB are written about 1 MiB remains, and the folder must be reported. The event
// loop used by the waits needs the application object made in main.
int FreeSpaceWatcherTest::fillUpChild(const QString& folder) {
    // A reading of 0 means that the call failed or nothing is free, and more than 8 MiB means that
    // the mount is not in effect. Going on in the second case would write to the surrounding file
    // system.
    const quint64 before = statFreeBytes(folder);
    // The small file system's own answer, not the big one it is mounted on.
    if (before == 0 || before > 8 * kMiB) {
        qCritical("child: %s has %llu bytes free; not the small file system", qPrintable(folder),
                  static_cast<unsigned long long>(before));
        return 1;
    }
    MCustomFileInfoWatcher watcher(nullptr);
    watcher.engine()->setPollInterval(kPollMs);
    QSignalSpy suspended(&watcher, &MCustomFileInfoWatcher::suspendtask);
    watcher.addCustomFileInfo(CustomFileInfo(folder, 2 * kMiB, 0));
    watcher.startWatcher();
    // Gives the watcher about ten polls with room to spare, so that a premature report is caught
    // before the file is written.
    QTest::qWait(kQuietMs);
    if (suspended.count() != 0) {
        qCritical("child: reported with %llu bytes free", static_cast<unsigned long long>(before));
        return 1;
    }
    QFile file(folder + QStringLiteral("/output.mp4"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(3 * kMiB, 'v')) != 3 * kMiB) {
        qCritical("child: cannot fill %s", qPrintable(folder));
        return 1;
    }
    // Closing writes out whatever QFile still buffers, so the space is really taken before the
    // wait begins.
    file.close();
    // The wait processes events, which lets a signal sent from the engine's thread reach the spy.
    if (!QTest::qWaitFor([&] { return suspended.count() > 0; }, kReportTimeoutMs)) {
        qCritical("child: not reported with %llu bytes free",
                  static_cast<unsigned long long>(statFreeBytes(folder)));
        return 1;
    }
    const CustomFileInfo reported = suspended.at(0).at(0).value<CustomFileInfo>();
    return reported.path() == folder ? 0 : 1;
}
