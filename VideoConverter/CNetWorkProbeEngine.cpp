#include "CNetWorkProbeEngine.h"

#include <QDate>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

const QDate kFirstDate(2012, 6, 1);
constexpr int kDaysBeforePage = 29;

QNetworkRequest requestFor(const QString& url, int timeoutMs) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    return request;
}

}  // namespace

CNetWorkProbeEngine::CNetWorkProbeEngine(QObject* parent) : QThread(parent) {}

CNetWorkProbeEngine::~CNetWorkProbeEngine() {
    quit();
    wait();
}

bool CNetWorkProbeEngine::dateAllowsPage(const QByteArray& answer) {
    const QStringList parts = QString::fromLatin1(answer.left(10)).split(QLatin1Char('-'));
    if (parts.size() < 3) {
        return false;
    }
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    const QDate date(parts[0].toInt(&yearOk, 10), parts[1].toInt(&monthOk, 10),
                     parts[2].toInt(&dayOk, 10));
    return yearOk && monthOk && dayOk && date.isValid() &&
           kFirstDate.daysTo(date) > kDaysBeforePage;
}

QString CNetWorkProbeEngine::timePageUrl(const QString& page) {
    QUrl url(page);
    if (!url.isValid() || url.host().isEmpty()) {
        return QString();
    }
    url.setPath(QStringLiteral("/get_gmtime.php"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

void CNetWorkProbeEngine::run() {
    const QString timePage = timePageUrl(m_strUrl);
    if (timePage.isEmpty()) {
        emit PostURLValidity(false);
        return;
    }
    QNetworkAccessManager manager;
    m_pManager = &manager;
    m_pTimeReply = manager.get(requestFor(timePage, m_timeoutMs));
    connect(m_pTimeReply, &QNetworkReply::finished, this, &CNetWorkProbeEngine::CheckInternetTime,
            Qt::DirectConnection);
    exec();
    delete m_pPageReply;
    delete m_pTimeReply;
    m_pPageReply = nullptr;
    m_pTimeReply = nullptr;
    m_pManager = nullptr;
}

void CNetWorkProbeEngine::finish(bool valid) {
    emit PostURLValidity(valid);
    exit(0);
}

void CNetWorkProbeEngine::CheckInternetTime() {
    const QByteArray answer = m_pTimeReply->readAll();
    if (answer.isEmpty() || !dateAllowsPage(answer)) {
        finish(false);
        return;
    }
    m_pPageReply = m_pManager->get(requestFor(m_strUrl, m_timeoutMs));
    connect(m_pPageReply, &QNetworkReply::finished, this, &CNetWorkProbeEngine::ReplyFinished,
            Qt::DirectConnection);
}

void CNetWorkProbeEngine::ReplyFinished() {
    qDebug("%s", Q_FUNC_INFO);
    const int status = m_pPageReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    finish(status == 200);
}
