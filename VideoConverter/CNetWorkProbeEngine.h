// CNetWorkProbeEngine: a worker thread that finds out whether the
// recommended-products page should be offered. It asks the time page
// "/get_gmtime.php" on the page's own host for today's date; when the answer
// starts with a date (year-month-day) of 1 July 2012 or later, it requests
// the page and reports whether it answers with HTTP status 200. Every other
// outcome (no network, no date, an earlier date, another status, no answer
// within the time-out) reports false. Exactly one PostURLValidity per run,
// emitted from the probe's thread.
//
// setUrl belongs before start(). Ending the object stops a running probe
// and waits for its thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

class QNetworkAccessManager;
class QNetworkReply;

class CNetWorkProbeEngine : public QThread {
    Q_OBJECT
public:
    // How long each request may take.
    static constexpr int kRequestTimeoutMs = 30000;

    explicit CNetWorkProbeEngine(QObject* parent = nullptr);
    ~CNetWorkProbeEngine() override;

    void setUrl(const QString& url) { m_strUrl = url; }
    QString url() const { return m_strUrl; }
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    // Whether a time page's answer allows the page request: its first 10
    // characters, split at "-", read as year, month and day, give a date more
    // than 29 days after 1 June 2012.
    static bool dateAllowsPage(const QByteArray& answer);
    // The time page on the host of page ("" when page has no host).
    static QString timePageUrl(const QString& page);

signals:
    void PostURLValidity(bool valid);

protected:
    void run() override;

private slots:
    void CheckInternetTime();
    void ReplyFinished();

private:
    void finish(bool valid);

    QString m_strUrl;
    QNetworkReply* m_pPageReply = nullptr;
    QNetworkReply* m_pTimeReply = nullptr;
    QNetworkAccessManager* m_pManager = nullptr;
    int m_timeoutMs = kRequestTimeoutMs;
};
