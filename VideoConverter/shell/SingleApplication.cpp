#include "SingleApplication.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {

// Time a connection is given to find out whether a listener is alive, and
// the listener to read one message.
constexpr int kProbeTimeoutMs = 1000;
const char kAck = 'A';

// Serialises the check-and-listen of instances starting at the same time, so
// that a stale socket is never removed under a listener that just began.
class StartLock {
public:
    explicit StartLock(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StartLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

private:
    int m_fd = -1;
};

bool listenerAnswers(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool alive = probe.waitForConnected(kProbeTimeoutMs);
    probe.abort();
    return alive;
}

}  // namespace

SingleApplication::SingleApplication(int& argc, char** argv, bool gui)
    : QApplication(argc, argv, gui) {
    m_pServer = new QLocalServer(this);
    connect(m_pServer, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
    listenExclusively();
}

SingleApplication::~SingleApplication() = default;

QString SingleApplication::serverPath() {
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::tempPath();
    }
    return QStringLiteral("%1/tarvo-videoconverter-%2.sock").arg(folder).arg(::getuid());
}

bool SingleApplication::listenExclusively() {
    const QString path = serverPath();
    StartLock lock(path + QStringLiteral(".lock"));
    if (listenerAnswers(path)) {
        return false;
    }
    // Nothing answers: at most a socket left behind by an instance that died.
    // (QLocalServer's access options would let listen replace a live socket,
    // so exclusivity rests on this check under the start lock.) Only a
    // socket of this user's goes: nothing of the user's is a socket at the
    // program's own name in the user's runtime folder; any other file stays
    // (and listen fails, saying why).
    struct stat left {};
    if (::lstat(QFile::encodeName(path).constData(), &left) == 0 && S_ISSOCK(left.st_mode) &&
        left.st_uid == ::getuid()) {
        QLocalServer::removeServer(path);
    }
    if (!m_pServer->listen(path)) {
        qWarning("%s: cannot listen on %s: %s", Q_FUNC_INFO, qUtf8Printable(path),
                 qUtf8Printable(m_pServer->errorString()));
        return false;
    }
    struct stat made {};
    if (::stat(QFile::encodeName(m_pServer->fullServerName()).constData(), &made) == 0) {
        m_serverDevice = made.st_dev;
        m_serverInode = made.st_ino;
    }
    return true;
}

bool SingleApplication::ownsServerPath() const {
    struct stat now {};
    if (::stat(QFile::encodeName(serverPath()).constData(), &now) != 0) {
        // Gone: nobody else listens there either.
        return true;
    }
    return quint64(now.st_dev) == m_serverDevice && quint64(now.st_ino) == m_serverInode;
}

bool SingleApplication::isRunning() const {
    return !m_pServer->isListening();
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs) {
    if (m_pServer->isListening() && ownsServerPath()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream << message.toUtf8();
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAck;
}

void SingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage) {
    m_pActivationWindow = window;
    if (activateOnMessage != m_bActivateOnMessage) {
        if (activateOnMessage) {
            connect(this, &SingleApplication::messageReceived, this,
                    &SingleApplication::activateWindow);
        } else {
            disconnect(this, &SingleApplication::messageReceived, this,
                       &SingleApplication::activateWindow);
        }
        m_bActivateOnMessage = activateOnMessage;
    }
}

void SingleApplication::activateWindow() {
    if (!m_pActivationWindow) {
        return;
    }
    m_pActivationWindow->setWindowState(m_pActivationWindow->windowState() & ~Qt::WindowMinimized);
    m_pActivationWindow->show();
    m_pActivationWindow->raise();
    m_pActivationWindow->activateWindow();
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(m_pActivationWindow->windowTitle()));
}

void SingleApplication::onNewConnection() {
    QLocalSocket* socket = m_pServer->nextPendingConnection();
    if (!socket) {
        return;
    }
    QByteArray payload;
    bool complete = false;
    for (;;) {
        QDataStream stream(socket);
        stream.startTransaction();
        stream >> payload;
        if (stream.commitTransaction()) {
            complete = true;
            break;
        }
        if (!socket->waitForReadyRead(kProbeTimeoutMs)) {
            break;
        }
    }
    if (complete) {
        socket->write(&kAck, 1);
        socket->waitForBytesWritten(kProbeTimeoutMs);
    }
    socket->disconnectFromServer();
    socket->deleteLater();
    if (complete) {
        const QString message = QString::fromUtf8(payload);
        qDebug("%s: message = %s", Q_FUNC_INFO, qUtf8Printable(message));
        emit messageReceived(message);
    }
}
