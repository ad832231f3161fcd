// SingleApplication: the application object that keeps the program to one
// running instance per user. The first instance listens on a local socket
// (in $XDG_RUNTIME_DIR, else the temporary folder, named with the user id);
// a later one finds it, can send it a text message and usually ends.
//
// The first instance answers every message with an acknowledgement, emits
// messageReceived and, when asked, brings its activation window to the
// front. GUI thread.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

class SingleApplication : public QApplication {
    Q_OBJECT
public:
    // Becomes the listening instance unless another one already listens.
    SingleApplication(int& argc, char** argv, bool gui = true);
    ~SingleApplication() override;

    // True when another instance was listening when this one started.
    bool isRunning() const;
    // Sends message to the listening instance and waits up to timeoutMs for
    // its acknowledgement. False when this process is the listening one (and
    // its socket is still the one at serverPath: an instance that replaced
    // it since is sent the message), when nothing listens, or on a time-out.
    bool sendMessage(const QString& message, int timeoutMs = 5000);
    // The window brought to the front when a message arrives (with
    // activateOnMessage) or when activateWindow is called.
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const { return m_pActivationWindow; }

    // The socket path for the current user.
    static QString serverPath();

signals:
    void messageReceived(const QString& message);

public slots:
    // Restores, raises and activates the activation window.
    void activateWindow();

private slots:
    void onNewConnection();

private:
    bool listenExclusively();
    // Whether the socket at serverPath is still the one this process listens
    // on.
    bool ownsServerPath() const;

    QLocalServer* m_pServer = nullptr;
    // Device and inode of the socket file this process made; 0 when none.
    quint64 m_serverDevice = 0;
    quint64 m_serverInode = 0;
    QPointer<QWidget> m_pActivationWindow;
    bool m_bActivateOnMessage = false;
};
