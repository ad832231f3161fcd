// HttpPost: collects form fields and files and sends them as one HTTP POST
// with a multipart/form-data body, then keeps the server's answer and emits
// finished().
//
// Body: each part starts with a delimiter line ("--" B CRLF for the first
// part, CRLF "--" B CRLF for every later one), fields first, then files; the
// body ends with CRLF "--" B "--" CRLF. B is 27 hyphens and three random
// numbers drawn from a generator seeded with the current second, so two
// posts within one second share it. Header lines are in the locale's code
// set, field values in UTF-8, file bytes unchanged.
//
// Errors are not reported: a failed request still ends in finished() with
// whatever arrived (possibly nothing). GUI thread (or the thread that owns
// the object).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;

class HttpPost : public QObject {
    Q_OBJECT
public:
    HttpPost();
    ~HttpPost() override;

    void addField(const QString& name, const QString& value);
    void addFile(const QString& fieldName, const QByteArray& data, const QString& fileName,
                 const QString& contentType);
    // Reads the file at path and adds it under the part of path after its
    // last "/" (else after its last "\", else the whole path); a file that
    // cannot be read adds nothing.
    void addFileFromPath(const QString& fieldName, const QString& path, const QString& contentType);
    // Sends everything collected to url (an absolute address) and forgets it;
    // the reply belongs to a network manager that the poster owns.
    QNetworkReply* post(const QString& url);

    // The body of the last answer.
    QByteArray reply() const { return m_baReply; }
    // The body post would send now with boundary (for inspection).
    QByteArray buildBody(const QByteArray& boundary) const;
    // The boundary a post made now would use.
    static QByteArray makeBoundary();

signals:
    void finished();

private slots:
    void readData(QNetworkReply* reply);

private:
    QByteArray m_baReply;
    QStringList m_lstFieldNames;
    QStringList m_lstFieldValues;
    QStringList m_lstFileFieldNames;
    QStringList m_lstFileNames;
    QStringList m_lstContentTypes;
    QList<QByteArray> m_lstFileData;
};
