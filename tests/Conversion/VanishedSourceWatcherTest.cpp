// The vanished-source watcher: each registered file or folder that
// disappears is reported once, in the watcher's thread, with the path as it
// was registered; everything else is not reported.
#include "VanishedSourceWatcherTest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "MFileSystemLosedWatcherEngine.h"
#include "MFileSystemWatcher.h"

namespace {

// Enough passes of the poll for a report to have arrived if one were due.
constexpr int kQuietMs = 800;
// An upper bound only: the waiting checks return as soon as the expected count is reached.
constexpr int kReportTimeoutMs = 3000;

// The file object is closed on leaving the function, so the content is on disk before the caller
// registers the path.
QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content = "x") {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

}  // namespace

void VanishedSourceWatcherTest::deletedFileIsReportedOnce() {
    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("film.mkv"));
    // A second file stays registered, so the engine keeps polling after the first has been dropped
    // and a repeated report would still be possible.
    const QString other = makeFile(dir, QStringLiteral("other.mkv"));
    MFileSystemWatcher watcher(nullptr);
    QSignalSpy files(&watcher, &MFileSystemWatcher::customFileChanged);
    QSignalSpy folders(&watcher, &MFileSystemWatcher::customDirectoryChanged);
    watcher.addPath(path);
    watcher.addPath(other);

    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(files.count(), 1, kReportTimeoutMs);
    QCOMPARE(files.at(0).at(0).toString(), path);
    // Further polls pass with the file still gone; the count must stay at 1, and no folder signal
    // may appear for a file.
    QTest::qWait(kQuietMs);
    QCOMPARE(files.count(), 1);
    QCOMPARE(folders.count(), 0);
    // The watcher still lists the path until its owner removes it; the
    // engine has dropped it, the other file is still watched.
    QCOMPARE(watcher.engine()->watchedFiles(), QStringList(other));
}

// Appending changes the size and the modification time while the path goes on existing, and only
// its disappearance counts.
void VanishedSourceWatcherTest::changedFileIsNotReported() {
    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("film.mkv"));
    MFileSystemWatcher watcher(nullptr);
    QSignalSpy files(&watcher, &MFileSystemWatcher::customFileChanged);
    watcher.addPath(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray(4096, 'y'));
    file.close();
    QTest::qWait(kQuietMs);
    QCOMPARE(files.count(), 0);
}

// The two rows differ only in a trailing slash, which has to survive from registration to report.
void VanishedSourceWatcherTest::renamedFolderIsReportedAsRegistered_data() {
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("without separator") << false;
    QTest::newRow("with separator") << true;
}

void VanishedSourceWatcherTest::renamedFolderIsReportedAsRegistered() {
    QFETCH(bool, trailingSeparator);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("VIDEO_TS")));
    const QString folder = dir.filePath(QStringLiteral("VIDEO_TS"));
    // With the separator the registered text is "<dir>/VIDEO_TS/", and the signal must carry
    // exactly that, slash included, so that the owner can match it with its own entry.
    const QString registered = trailingSeparator ? folder + '/' : folder;
    MFileSystemWatcher watcher(nullptr);
    QSignalSpy files(&watcher, &MFileSystemWatcher::customFileChanged);
    QSignalSpy folders(&watcher, &MFileSystemWatcher::customDirectoryChanged);
    watcher.addPath(registered);
    QCOMPARE(watcher.engine()->watchedDirectories(), QStringList(registered));

    // The folder still exists under its new name; for the watcher the registered path has vanished
    // all the same.
    QVERIFY(QDir(dir.path()).rename(QStringLiteral("VIDEO_TS"), QStringLiteral("moved")));
    QTRY_COMPARE_WITH_TIMEOUT(folders.count(), 1, kReportTimeoutMs);
    QCOMPARE(folders.at(0).at(0).toString(), registered);
    QTest::qWait(kQuietMs);
    QCOMPARE(folders.count(), 1);
    QCOMPARE(files.count(), 0);
}

// Each expected warning is announced before the call that causes it. Qt Test fails the case if an
// announced message does not come, so the exact texts are part of what is checked.
void VanishedSourceWatcherTest::emptyAndMissingPathsOnlyWarn() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.mkv"));
    MFileSystemWatcher watcher(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "MFileSystemWatcher::addPath: path is empty");
    watcher.addPath(QString());
    QTest::ignoreMessage(QtWarningMsg, "MFileSystemWatcher::addPaths: list is empty");
    watcher.addPaths(QStringList());
    QTest::ignoreMessage(QtWarningMsg, "MFileSystemWatcher::removePath: path is empty");
    watcher.removePath(QString());
    QTest::ignoreMessage(QtWarningMsg, "MFileSystemWatcher::removePaths: list is empty");
    watcher.removePaths(QStringList());
    QCOMPARE(watcher.paths(), QStringList());
    // None of the calls registered anything, so the thread must not have been started.
    QVERIFY(!watcher.engine()->isRunning());

    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("MFileSystemWatcher: failed to add paths: %1").arg(missing)));
    watcher.addPath(missing);
    // A refused path must appear in neither list, the watcher's own nor the engine's.
    QCOMPARE(watcher.paths(), QStringList());
    QCOMPARE(watcher.engine()->watchedFiles(), QStringList());
}

void VanishedSourceWatcherTest::samePathTwiceIsWatchedOnce() {
    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("film.mkv"));
    MFileSystemWatcher watcher(nullptr);
    QSignalSpy files(&watcher, &MFileSystemWatcher::customFileChanged);
    watcher.addPath(path);
    // The repeated registration adds nothing to either list, so the later deletion gives one
    // report and not two.
    watcher.addPath(path);
    QCOMPARE(watcher.paths(), QStringList(path));
    QCOMPARE(watcher.engine()->watchedFiles(), QStringList(path));
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(files.count(), 1, kReportTimeoutMs);
    QTest::qWait(kQuietMs);
    QCOMPARE(files.count(), 1);
}

void VanishedSourceWatcherTest::threadEndsWithTheLastPathAndRestarts() {
    QTemporaryDir dir;
    const QString first = makeFile(dir, QStringLiteral("a.mkv"));
    const QString second = makeFile(dir, QStringLiteral("b.mkv"));
    MFileSystemWatcher watcher(nullptr);
    QSignalSpy files(&watcher, &MFileSystemWatcher::customFileChanged);
    MFileSystemLosedWatcherEngine* engine = watcher.engine();
    // The thread exists only while there is something to watch: it is idle before the first path,
    // runs while at least one is left and ends with the last.
    QVERIFY(!engine->isRunning());
    watcher.addPaths(QStringList{first, second});
    QTRY_VERIFY(engine->isRunning());

    watcher.removePath(first);
    // The second path is still registered, so removing the first must leave the thread running.
    QVERIFY(engine->isRunning());
    watcher.removePath(second);
    // The removal returns only after the thread has ended.
    QVERIFY(engine->isFinished());

    // Started again, it still polls: a stale stop request would end it.
    watcher.addPath(first);
    // Waiting for the thread before deleting the file makes sure that the restarted engine had the
    // file registered while it existed. The report then shows that it really polls and did not
    // merely start.
    QTRY_VERIFY(engine->isRunning());
    QVERIFY(QFile::remove(first));
    QTRY_COMPARE_WITH_TIMEOUT(files.count(), 1, kReportTimeoutMs);
    QCOMPARE(files.at(0).at(0).toString(), first);
}

void VanishedSourceWatcherTest::reportOfAnUnregisteredPathIsDropped() {
    QTemporaryDir dir;
    const QString path = makeFile(dir, QStringLiteral("film.mkv"));
    // Stays registered throughout, so removing the other path does not end the thread. The missing
    // signal is then due to the dropped report and not to a stopped engine.
    const QString keep = makeFile(dir, QStringLiteral("keep.mkv"));
    MFileSystemWatcher watcher(nullptr);
    QSignalSpy files(&watcher, &MFileSystemWatcher::customFileChanged);
    watcher.addPaths(QStringList{path, keep});
    QVERIFY(QFile::remove(path));
    // Give the engine time to notice, without letting the queued report
    // reach the watcher; then the owner forgets the path first.
    QThread::msleep(600);
    // The sleep before this ran no event loop, so a report sent meanwhile is still queued. The
    // wait that follows delivers it, and the watcher has to discard it because the path is no
    // longer registered.
    watcher.removePath(path);
    QTest::qWait(kQuietMs);
    QCOMPARE(files.count(), 0);
}
