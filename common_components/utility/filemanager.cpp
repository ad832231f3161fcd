/*
 * Shows files and folders through the desktop, behind a replaceable IFileManager.
 * DesktopFileManager first asks the file manager service on the session bus to select the file,
 * and falls back to opening the folder through QDesktopServices.
 */
#include "filemanager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace {

const char kService[] = "org.freedesktop.FileManager1";
const char kPath[] = "/org/freedesktop/FileManager1";
const char kInterface[] = "org.freedesktop.FileManager1";
// How long the file manager may take to answer before the folder is opened
// the plain way.
constexpr int kReplyTimeoutMs = 3000;

IFileManager* g_manager = nullptr;

bool showItemsOverDBus(const QString& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("ShowItems"));
    // The argument types must fit the signature of ShowItems: an array of URI strings, then one
    // string.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // Blocks the calling thread for at most the timeout; running out of time comes back as an
    // error message too, and so leads to the fallback.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(reply.errorMessage()));
        return false;
    }
    return true;
}

}  // namespace

IFileManager& fileManager() {
    static DesktopFileManager desktop;
    return g_manager != nullptr ? *g_manager : desktop;
}

void setFileManager(IFileManager* manager) {
    g_manager = manager;
}

// When the service cannot select the file, only the folder is opened and file is not used further.
bool DesktopFileManager::show(const QString& folder, const QString& file) {
    if (!file.isEmpty() && showItemsOverDBus(file)) {
        return true;
    }
    return open(QUrl::fromLocalFile(folder));
}

bool DesktopFileManager::open(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}
