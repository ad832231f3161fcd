/*
 * Collects form fields and files and sends them as one multipart/form-data request. The add
 * methods append to parallel lists, in which equal positions belong together. post turns them into
 * a body, empties them and starts the transfer without waiting. When the transfer ends, readData
 * stores the answer and emits finished.
 */
#include "HttpPost.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QUrl>

namespace {

const QByteArray kCrLf("\r\n");

// Used for names, content types and the host. Field values do not pass through here; buildBody
// writes them as UTF-8.
QByteArray eightBit(const QString& text) {
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

// The text of url after the first "://" up to the next "/".
QString hostOf(const QString& url) {
    // Text without "://" is searched from its start. A port stays part of the result, as in
    // "host:8080".
    const int scheme = url.indexOf(QStringLiteral("://"));
    const QString rest = scheme >= 0 ? url.mid(scheme + 3) : url;
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash >= 0 ? rest.left(slash) : rest;
}

}  // namespace

HttpPost::HttpPost() : QObject(nullptr) {}

HttpPost::~HttpPost() = default;

void HttpPost::addField(const QString& name, const QString& value) {
    m_lstFieldNames.append(name);
    m_lstFieldValues.append(value);
}

void HttpPost::addFile(const QString& fieldName, const QByteArray& data, const QString& fileName,
                       const QString& contentType) {
    // The four lists must grow together, because buildBody counts the data list and reads the
    // others at the same index.
    m_lstFileFieldNames.append(fieldName);
    m_lstFileData.append(data);
    m_lstFileNames.append(fileName);
    m_lstContentTypes.append(contentType);
}

void HttpPost::addFileFromPath(const QString& fieldName, const QString& path,
                               const QString& contentType) {
    QFile file(path);
    // A file that is missing or cannot be opened adds no part, and the caller is not told.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray data = file.readAll();
    QString name = path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        name = path.mid(slash + 1);
    } else {
        // Backslashes count only when the path has no "/": "a\b.txt" gives "b.txt", while
        // "dir/a\b.txt" gives "a\b.txt".
        const int backslash = path.lastIndexOf(QLatin1Char('\\'));
        if (backslash >= 0) {
            name = path.mid(backslash + 1);
        }
    }
    addFile(fieldName, data, name, contentType);
}

QByteArray HttpPost::makeBoundary() {
    QRandomGenerator generator(static_cast<quint32>(QDateTime::currentSecsSinceEpoch()));
    // The mask keeps each number within 0 to 2147483647. They are not padded, so the boundary is
    // 30 to 57 characters long, within the 70 that the multipart format allows.
    const quint32 first = generator.generate() & 0x7FFFFFFF;
    const quint32 second = generator.generate() & 0x7FFFFFFF;
    const quint32 third = generator.generate() & 0x7FFFFFFF;
    return QByteArray(27, '-') + QByteArray::number(third) + QByteArray::number(second) +
           QByteArray::number(first);
}

QByteArray HttpPost::buildBody(const QByteArray& boundary) const {
    QByteArray body;
    const auto delimiter = [&body, &boundary] {
        // The line break before a boundary belongs to the boundary and not to the data ahead of
        // it, so values and files arrive without an added line end. The first part needs none.
        if (!body.isEmpty()) {
            body += kCrLf;
        }
        body += "--" + boundary + kCrLf;
    };
    for (int i = 0; i < m_lstFieldNames.size(); ++i) {
        delimiter();
        body += "Content-Disposition: form-data; name=\"" + eightBit(m_lstFieldNames.at(i)) + "\"" +
                kCrLf;
        body += "Content-Transfer-Encoding: 8bit" + kCrLf + kCrLf;
        body += m_lstFieldValues.at(i).toUtf8();
    }
    for (int i = 0; i < m_lstFileData.size(); ++i) {
        delimiter();
        body += "Content-Disposition: form-data; name=\"" + eightBit(m_lstFileFieldNames.at(i)) +
                "\"; filename=\"" + eightBit(m_lstFileNames.at(i)) + "\"" + kCrLf;
        // The double line break leaves the empty line that separates a part's headers from its
        // content.
        body += "Content-Type: " + eightBit(m_lstContentTypes.at(i)) + kCrLf + kCrLf;
        body += m_lstFileData.at(i);
    }
    // The two extra dashes after the boundary mark the end of the whole body.
    body += kCrLf + "--" + boundary + "--" + kCrLf;
    return body;
}

QNetworkReply* HttpPost::post(const QString& url) {
    const QByteArray boundary = makeBoundary();
    const QByteArray body = buildBody(boundary);
    // Cleared once the body is built, so the object can take new fields for another post.
    m_lstFieldNames.clear();
    m_lstFieldValues.clear();
    m_lstFileFieldNames.clear();
    m_lstFileNames.clear();
    m_lstContentTypes.clear();
    m_lstFileData.clear();

    // The manager is a child of this object, so the HttpPost must outlive the transfer.
    auto* manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &HttpPost::readData);
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Host", eightBit(hostOf(url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("multipart/form-data; boundary=") + boundary);
    request.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
    return manager->post(request, body);
}

void HttpPost::readData(QNetworkReply* reply) {
    // Runs for failed requests too, and m_baReply then holds whatever was received, possibly
    // nothing. It is set before the signal so that receivers find the new answer; a later reply
    // overwrites it.
    m_baReply = reply->readAll();
    emit finished();
}
