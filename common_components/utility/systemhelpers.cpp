#include "systemhelpers.h"

#include <mutex>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QThread>

namespace {

std::mutex g_inhibitMutex;
// The open inhibitor lock; logind keeps it until this descriptor closes.
QDBusUnixFileDescriptor g_inhibitLock;
// A refused or impossible lock is not asked for again on every progress poll,
// only after the next release.
bool g_lockAttempted = false;

bool takeInhibitLock() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qDebug("%s: no system bus, sleep is not inhibited", Q_FUNC_INFO);
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Tarvo Video Converter")
         << QStringLiteral("Converting videos") << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call);
    if (!reply.isValid()) {
        qDebug("%s: logind refused the inhibitor lock: %s", Q_FUNC_INFO,
               qUtf8Printable(reply.error().message()));
        return false;
    }
    g_inhibitLock = reply.value();
    return g_inhibitLock.isValid();
}

}  // namespace

void keepSystemAwake(bool release) {
    std::lock_guard<std::mutex> lock(g_inhibitMutex);
    if (release) {
        g_lockAttempted = false;
        if (g_inhibitLock.isValid()) {
            g_inhibitLock = QDBusUnixFileDescriptor();
            qDebug("%s: sleep inhibitor released", Q_FUNC_INFO);
        }
        return;
    }
    if (g_inhibitLock.isValid() || g_lockAttempted) {
        return;
    }
    g_lockAttempted = true;
    if (takeInhibitLock()) {
        qDebug("%s: sleep inhibited", Q_FUNC_INFO);
    }
}

void sleepMs(int milliseconds) {
    if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}

void debugPrintUtf8(const QString& text) {
    qDebug("%s", text.toUtf8().constData());
}

void traceLog(const QString&, const QString&, const void*, const void*) {}
