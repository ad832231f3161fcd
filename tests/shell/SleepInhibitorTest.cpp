// keepSystemAwake against a stand-in for logind on a private bus: the lock
// is asked for once with "sleep:idle" and "block", held across calls and
// given back on release.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "systemhelpers.h"

namespace {

// The part of org.freedesktop.login1.Manager that the program uses. Each
// Inhibit hands out the write end of a fresh pipe; the test watches the read
// end to see when every copy of the lock is closed.
class FakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    std::atomic<int> calls{0};
    QString lastWhat;
    QString lastMode;
    int readEnd = -1;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        ++calls;
        lastWhat = what;
        lastMode = mode;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return QDBusUnixFileDescriptor();
        }
        readEnd = ends[0];
        ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
        QDBusUnixFileDescriptor lock(ends[1]);
        ::close(ends[1]);
        return lock;
    }
};

bool writeEndClosed(int readEnd) {
    char byte;
    return ::read(readEnd, &byte, 1) == 0;
}

}  // namespace

TEST(SleepInhibitor, TakesOneLogindLockAndGivesItBack) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QProcess bus;
    bus.start(daemon, QStringList() << QStringLiteral("--session") << QStringLiteral("--nofork")
                                    << QStringLiteral("--print-address=1"));
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromLatin1(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLatin1());

    // The stand-in answers on its own thread while the test thread blocks
    // in the program's call.
    QThread serviceThread;
    serviceThread.start();
    FakeManager manager;
    manager.moveToThread(&serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));

    keepSystemAwake(false);
    keepSystemAwake(false);
    EXPECT_EQ(1, manager.calls.load());
    EXPECT_EQ(QStringLiteral("sleep:idle"), manager.lastWhat);
    EXPECT_EQ(QStringLiteral("block"), manager.lastMode);
    ASSERT_GE(manager.readEnd, 0);
    EXPECT_FALSE(writeEndClosed(manager.readEnd));

    keepSystemAwake(true);
    QElapsedTimer waited;
    waited.start();
    bool released = false;
    while (!(released = writeEndClosed(manager.readEnd)) && waited.elapsed() < 5000) {
        QThread::msleep(20);
    }
    EXPECT_TRUE(released);

    // A later batch takes a new lock.
    keepSystemAwake(false);
    EXPECT_EQ(2, manager.calls.load());
    keepSystemAwake(true);

    service.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    serviceThread.quit();
    serviceThread.wait();
    bus.kill();
    bus.waitForFinished();
}

#include "SleepInhibitorTest.moc"
