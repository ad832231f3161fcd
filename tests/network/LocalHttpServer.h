// A tiny HTTP/1.1 server on 127.0.0.1 for tests: it records every request
// and answers each path with the status and body it was told (404 for paths
// it was not told about). Runs in the thread that made it; the test spins
// that thread's event loop while a client talks to it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        // The request line and header lines as they came.
        QByteArray head;
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        // Extra header lines, each ending with CRLF.
        QByteArray headers;
        // Never answer (the client waits).
        bool silent = false;
    };

    LocalHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path) const;
    void answer(const QByteArray& path, const Answer& answer) { m_answers[path] = answer; }
    QList<Request> requests;

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QMap<QByteArray, Answer> m_answers;
    QMap<QTcpSocket*, QByteArray> m_pending;
};
