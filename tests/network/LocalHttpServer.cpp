/*
 * Listens on a loopback port picked by the system, gathers a connection's bytes in m_pending until
 * one whole request is there, appends it to requests, then writes the prepared answer and closes.
 * accept() ties each socket to read(), which runs again on every readyRead and returns early while
 * the header or body is incomplete. Answers are looked up only once a request is complete, so
 * answer() has to be called before that.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

QString LocalHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void LocalHttpServer::read(QTcpSocket* socket) {
    QByteArray& data = m_pending[socket];
    data += socket->readAll();
    const int headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    request.head = data.left(headerEnd);
    // The CR left before each LF goes with the trimmed() calls below.
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
        }
    }
    const int length = request.headers.value("content-length").toInt();
    // The 4 skips the CRLF CRLF after the headers; without a Content-Length, length is 0 and the
    // request is already complete.
    if (data.size() - headerEnd - 4 < length) {
        return;
    }
    request.body = data.mid(headerEnd + 4, length);
    m_pending.remove(socket);
    requests.append(request);

    // The lookup ignores the query string; the recorded request keeps it.
    const QByteArray path = request.path.split('?').value(0);
    Answer answer;
    answer.status = 404;
    answer = m_answers.value(path, answer);
    if (answer.silent) {
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Test\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    reply += "Connection: close\r\n" + answer.headers + "\r\n" + answer.body;
    socket->write(reply);
    socket->disconnectFromHost();
}
