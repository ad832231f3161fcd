#include "FakeLogind.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QStandardPaths>

namespace {

QProcess* g_bus = nullptr;
QThread* g_serviceThread = nullptr;
FakeLogindManager* g_manager = nullptr;
const QString kConnection = QStringLiteral("fake-logind");
const QString kService = QStringLiteral("org.freedesktop.login1");

}  // namespace

bool FakeLogindManager::lastLockReleased() const {
    const int fd = lockReadEnd.load();
    if (fd < 0) {
        return true;
    }
    char byte;
    return ::read(fd, &byte, 1) == 0;
}

QDBusUnixFileDescriptor FakeLogindManager::Inhibit(const QString&, const QString&, const QString&,
                                                   const QString&) {
    ++inhibitCalls;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return QDBusUnixFileDescriptor();
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    lockReadEnd.store(ends[0]);
    QDBusUnixFileDescriptor lock(ends[1]);
    ::close(ends[1]);
    return lock;
}

QString FakeLogindManager::CanPowerOff() {
    return canPowerOff.load() ? QStringLiteral("yes") : QStringLiteral("no");
}

void FakeLogindManager::PowerOff(bool) {
    ++powerOffCalls;
}

void FakeSystemBus::start() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarvo-test-system-bus");
    if (daemon.isEmpty()) {
        return;
    }
    g_bus = new QProcess;
    g_bus->start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    if (!g_bus->waitForStarted() || !g_bus->waitForReadyRead(10000)) {
        return;
    }
    const QByteArray address = g_bus->readLine().trimmed();
    if (address.isEmpty()) {
        return;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    QDBusConnection service =
        QDBusConnection::connectToBus(QString::fromLatin1(address), kConnection);
    if (!service.isConnected()) {
        return;
    }
    g_serviceThread = new QThread;
    g_serviceThread->start();
    g_manager = new FakeLogindManager;
    g_manager->moveToThread(g_serviceThread);
    service.registerObject(QStringLiteral("/org/freedesktop/login1"), g_manager,
                           QDBusConnection::ExportAllSlots);
    service.registerService(kService);
}

void FakeSystemBus::stop() {
    if (g_manager != nullptr) {
        QDBusConnection::disconnectFromBus(kConnection);
        g_serviceThread->quit();
        g_serviceThread->wait();
        delete g_manager;
        delete g_serviceThread;
        g_manager = nullptr;
        g_serviceThread = nullptr;
    }
    if (g_bus != nullptr) {
        g_bus->kill();
        g_bus->waitForFinished();
        delete g_bus;
        g_bus = nullptr;
    }
}

FakeLogindManager* FakeSystemBus::logind() {
    return g_manager;
}

void FakeSystemBus::setLogindAbsent(bool absent) {
    QDBusConnection service(kConnection);
    if (absent) {
        service.unregisterService(kService);
    } else {
        service.registerService(kService);
    }
}
