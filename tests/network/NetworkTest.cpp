// The multipart poster's wire format and the recommended-products probe's
// rules, against a server on 127.0.0.1 started by the test.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "CNetWorkProbeEngine.h"
#include "HttpPost.h"
#include "LocalHttpServer.h"

namespace {

const QByteArray kCrLf("\r\n");
// The probe answers from its own thread, possibly before a spy's wait() would
// start: its tests poll the spy instead of waiting for a next signal.
constexpr int kWaitMs = 10000;

// The boundary a request announced in its content type.
QByteArray boundaryOf(const LocalHttpServer::Request& request) {
    // Anything but this exact prefix gives an empty array, so a wrong content type shows up as a
    // missing boundary.
    const QByteArray type = request.headers.value("content-type");
    const QByteArray prefix("multipart/form-data; boundary=");
    return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
}

// Posts through poster to server's "/post" and waits for the answer.
LocalHttpServer::Request postAndWait(HttpPost& poster, LocalHttpServer& server) {
    // The spy has to exist before post(), or an early signal would be lost. Its wait() runs this
    // thread's event loop, which also lets the server answer.
    QSignalSpy finished(&poster, &HttpPost::finished);
    poster.post(server.url(QStringLiteral("/post")));
    // On a time-out the caller gets an empty Request, whose method and body then fail its
    // comparisons.
    if (!finished.wait(kWaitMs) || server.requests.isEmpty()) {
        return {};
    }
    // The last request, because one server may take several posts in a test.
    return server.requests.last();
}

}  // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name. The server lives in the test's own thread, so a test must keep events running while a
// client waits for its answer.
class NetworkTest : public QObject {
    Q_OBJECT

private slots:
    // ---- The poster ----

    void emptyPostSendsOnlyTheClosingDelimiter() {
        LocalHttpServer server;
        server.answer("/post", {200, "thanks", {}, false});
        HttpPost poster;
        const LocalHttpServer::Request request = postAndWait(poster, server);
        QCOMPARE(request.method, QByteArray("POST"));
        const QByteArray boundary = boundaryOf(request);
        // exactMatch() covers the whole string: 27 dashes, then at least one digit and nothing
        // else.
        QVERIFY(QRegExp(QStringLiteral("-{27}\\d+")).exactMatch(QString::fromLatin1(boundary)));
        // With no parts, the CRLF that precedes a closing delimiter is still sent, so the body
        // starts with it.
        QCOMPARE(request.body, kCrLf + "--" + boundary + "--" + kCrLf);
        QCOMPARE(request.headers.value("host"),
                 QByteArray("127.0.0.1:") + QByteArray::number(server.port()));
        // Counted in the raw head because the headers map would fold a repeated Host line into one
        // entry. The leading CRLF ties the match to the start of a line.
        QCOMPARE(request.head.toLower().count("\r\nhost:"), 1);
        QCOMPARE(request.headers.value("content-length"), QByteArray::number(request.body.size()));
        QCOMPARE(poster.reply(), QByteArray("thanks"));
    }

    void fieldAndFileArriveByteForByte() {
        LocalHttpServer server;
        server.answer("/post", {200, "ok", {}, false});
        HttpPost poster;
        poster.addField(QStringLiteral("a"), QStringLiteral("1"));
        poster.addFile(QStringLiteral("f"), "hi", QStringLiteral("x.txt"),
                       QStringLiteral("text/plain"));
        const LocalHttpServer::Request request = postAndWait(poster, server);
        const QByteArray b = boundaryOf(request);
        QVERIFY(!b.isEmpty());
        // The first delimiter has no CRLF before it, unlike the body of an empty post. A field
        // carries a transfer encoding and no content type; a file carries the reverse.
        const QByteArray expected =
            "--" + b + kCrLf + "Content-Disposition: form-data; name=\"a\"" + kCrLf +
            "Content-Transfer-Encoding: 8bit" + kCrLf + kCrLf + "1" + kCrLf + "--" + b + kCrLf +
            "Content-Disposition: form-data; name=\"f\"; filename=\"x.txt\"" + kCrLf +
            "Content-Type: text/plain" + kCrLf + kCrLf + "hi" + kCrLf + "--" + b + "--" + kCrLf;
        QCOMPARE(request.body, expected);

        // The lists were consumed: the next post is empty again.
        const LocalHttpServer::Request next = postAndWait(poster, server);
        QCOMPARE(next.body, kCrLf + "--" + boundaryOf(next) + "--" + kCrLf);
    }

    void everyLaterPartStartsWithCrLf() {
        LocalHttpServer server;
        server.answer("/post", {200, {}, {}, false});
        HttpPost poster;
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        poster.addFile(QStringLiteral("one"), QByteArray("\x00\x01", 2), QStringLiteral("1.bin"),
                       QStringLiteral("application/octet-stream"));
        poster.addFile(QStringLiteral("two"), "second", QStringLiteral("2.txt"),
                       QStringLiteral("text/plain"));
        poster.addField(QStringLiteral("name"), QStringLiteral("caf\u00e9 \u4e2d"));
        const LocalHttpServer::Request request = postAndWait(poster, server);
        const QByteArray b = boundaryOf(request);
        // The field was added after both files but must come first in the body.
        QVERIFY(request.body.startsWith("--" + b + kCrLf +
                                        "Content-Disposition: form-data; name=\"name\""));
        // Three parts give two matches: the first delimiter has no CRLF before it, and the closing
        // one continues with "--" instead of CRLF.
        QCOMPARE(request.body.count(kCrLf + "--" + b + kCrLf), 2);
        // The field's text travels as UTF-8: the accented letter takes two bytes, the Chinese
        // character three.
        QVERIFY(
            request.body.contains(kCrLf + kCrLf + QByteArray("caf\xc3\xa9 \xe4\xb8\xad") + kCrLf));
        QVERIFY(
            request.body.contains(kCrLf + kCrLf + QByteArray("\x00\x01", 2) + kCrLf + "--" + b));
    }

    void fileNamesComeFromTheLastSeparator_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // No folder is made here: where a backslash is an ordinary character in file names, this
        // creates a single file whose name holds both backslashes.
        QTest::newRow("backslashes only")
            << QString() << QStringLiteral("a\\b\\c.txt") << QStringLiteral("c.txt");
        QTest::newRow("slashes") << QStringLiteral("sub") << QStringLiteral("sub/c.txt")
                                 << QStringLiteral("c.txt");
        QTest::newRow("mixed, slash last")
            << QStringLiteral("a\\b") << QStringLiteral("a\\b/c.txt") << QStringLiteral("c.txt");
        // A slash takes precedence over a backslash, even an earlier slash: "sub/x\y.txt" gives
        // "x\y.txt", not "y.txt". Backslashes separate only when the path has no slash.
        QTest::newRow("mixed, backslash last")
            << QStringLiteral("sub") << QStringLiteral("sub/x\\y.txt")
            << QStringLiteral("x\\y.txt");
        QTest::newRow("bare name")
            << QString() << QStringLiteral("plain.txt") << QStringLiteral("plain.txt");
    }

    void fileNamesComeFromTheLastSeparator() {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QTemporaryDir tmp;
        const QString previous = QDir::currentPath();
        // The rows hold relative paths, so the files land in the temporary folder only while it is
        // the current one.
        QVERIFY(QDir::setCurrent(tmp.path()));
        if (!folder.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
        file.close();

        HttpPost poster;
        poster.addFileFromPath(QStringLiteral("f"), path, QStringLiteral("text/plain"));
        poster.addFileFromPath(QStringLiteral("g"), path + QStringLiteral(".missing"),
                               QStringLiteral("text/plain"));
        const QByteArray body = poster.buildBody("B");
        // Restored before the checks on the body, since a failing QVERIFY returns from the test at
        // once and would skip it.
        QDir::setCurrent(previous);
        // The opening quote directly before the name makes a leftover folder fail: "a\b\c.txt"
        // does not match when "c.txt" is expected.
        QVERIFY2(body.contains("; filename=\"" + name.toUtf8() + "\"\r\n"), body.constData());
        QVERIFY(body.contains(kCrLf + kCrLf + "content" + kCrLf));
        // The path ending in ".missing" was never created, so the file for "g" must add no part at
        // all.
        QCOMPARE(body.count("Content-Disposition"), 1);
    }

    void postsWithinOneSecondShareTheBoundary() {
        QByteArray first;
        QByteArray second;
        qint64 before;
        // If the clock moves to the next second between the two calls, the boundaries may differ,
        // so the pair is made again until both fall within one second.
        do {
            before = QDateTime::currentSecsSinceEpoch();
            first = HttpPost::makeBoundary();
            second = HttpPost::makeBoundary();
        } while (QDateTime::currentSecsSinceEpoch() != before);
        QCOMPARE(first, second);
    }

    // ---- The probe ----

    void dateRule_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("allows");
        // This row and the next are one second apart and mark the limit: 1 July 2012 is the first
        // day that allows the page.
        QTest::newRow("30 June 2012") << QByteArray("2012-06-30 23:59:59") << false;
        QTest::newRow("1 July 2012") << QByteArray("2012-07-01 00:00:00") << true;
        QTest::newRow("much later") << QByteArray("2031-11-05") << true;
        QTest::newRow("single digits") << QByteArray("2012-7-1") << true;
        QTest::newRow("no such day") << QByteArray("2012-02-30") << false;
        QTest::newRow("slashes") << QByteArray("2012/07/01") << false;
        QTest::newRow("two parts") << QByteArray("2012-07") << false;
        QTest::newRow("words") << QByteArray("Service unavailable") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("before 2012") << QByteArray("1999-12-31") << false;
    }

    void dateRule() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, allows);
        QCOMPARE(CNetWorkProbeEngine::dateAllowsPage(answer), allows);
    }

    void probeAsksForThePageOnlyAfterTheDate_data() {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("pageAsked");
        QTest::addColumn<bool>("valid");
        // The page would answer 200 here, so a false result comes from the date alone.
        QTest::newRow("too early") << QByteArray("2012-06-30 10:00:00") << 200 << false << false;
        QTest::newRow("no date") << QByteArray() << 200 << false << false;
        QTest::newRow("page answers") << QByteArray("2012-07-01 10:00:00") << 200 << true << true;
        // From here on the date is past the limit, so only the page's status decides the result.
        QTest::newRow("page missing") << QByteArray("2013-03-03") << 404 << true << false;
        QTest::newRow("page moved") << QByteArray("2013-03-03") << 301 << true << false;
        QTest::newRow("page found elsewhere") << QByteArray("2013-03-03") << 302 << true << false;
        QTest::newRow("page fails") << QByteArray("2013-03-03") << 500 << true << false;
    }

    void probeAsksForThePageOnlyAfterTheDate() {
        QFETCH(QByteArray, date);
        QFETCH(int, status);
        QFETCH(bool, pageAsked);
        QFETCH(bool, valid);
        LocalHttpServer server;
        // The probe is given only the page's address; it is expected to ask for the date at this
        // path on the same host and port.
        server.answer("/get_gmtime.php", {200, date, {}, false});
        // Integer division picks out 301 and 302, which get a Location line. Following it would
        // add a request for "/elsewhere" and break the count of two below.
        server.answer("/products/page.html",
                      {status, "page", status / 100 == 3 ? "Location: /elsewhere\r\n" : "", false});
        CNetWorkProbeEngine probe;
        probe.setUrl(server.url(QStringLiteral("/products/page.html")));
        QSignalSpy answered(&probe, &CNetWorkProbeEngine::PostURLValidity);
        probe.start();
        QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), kWaitMs);
        QVERIFY(probe.wait(kWaitMs));
        // The probe's thread has ended by now; these 50 ms of events let a second signal or a
        // stray request arrive before they are counted.
        QTest::qWait(50);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), valid);
        // value() gives an empty Request when the list is too short, so the comparison fails
        // instead of the program stopping.
        QCOMPARE(server.requests.value(0).path, QByteArray("/get_gmtime.php"));
        QCOMPARE(server.requests.size(), pageAsked ? 2 : 1);
        if (pageAsked) {
            QCOMPARE(server.requests.value(1).path, QByteArray("/products/page.html"));
        }
    }

    void probeWithoutAnyServerSaysFalse() {
        quint16 closedPort = 0;
        {
            // Listens just long enough to learn a port number; the end of the block closes it, so
            // the first address below points at a port this server has left.
            LocalHttpServer gone;
            closedPort = gone.port();
        }
        const QStringList urls = {QStringLiteral("http://127.0.0.1:%1/page").arg(closedPort),
                                  QString(), QStringLiteral("not an address")};
        for (const QString& url : urls) {
            CNetWorkProbeEngine probe;
            probe.setUrl(url);
            QSignalSpy answered(&probe, &CNetWorkProbeEngine::PostURLValidity);
            probe.start();
            QTRY_VERIFY2_WITH_TIMEOUT(!answered.isEmpty(), qPrintable(url), kWaitMs);
            QCOMPARE(answered.at(0).at(0).toBool(), false);
        }
    }

    void probeGivesUpOnASilentServer() {
        LocalHttpServer server;
        LocalHttpServer::Answer silent;
        silent.silent = true;
        server.answer("/get_gmtime.php", silent);
        CNetWorkProbeEngine probe;
        // Far below kWaitMs, so the probe's own time-out has to produce the answer well before the
        // test stops polling.
        probe.setRequestTimeout(300);
        probe.setUrl(server.url(QStringLiteral("/page")));
        QSignalSpy answered(&probe, &CNetWorkProbeEngine::PostURLValidity);
        probe.start();
        QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), kWaitMs);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
    }

    void runningProbeEndsWithItsObject() {
        LocalHttpServer server;
        LocalHttpServer::Answer silent;
        silent.silent = true;
        server.answer("/get_gmtime.php", silent);
        auto* probe = new CNetWorkProbeEngine;
        probe->setUrl(server.url(QStringLiteral("/page")));
        probe->start();
        // The server has recorded the request but will not reply, so the delete below meets a
        // probe that is still waiting for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), kWaitMs);
        // Ended at once, not after the request's time-out (which a busy
        // machine could never stretch a delete to).
        QElapsedTimer timer;
        timer.start();
        delete probe;
        // A delete that sat out the whole request time-out would take about twice this limit.
        QVERIFY(timer.elapsed() < CNetWorkProbeEngine::kRequestTimeoutMs / 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(NetworkTest)
#include "NetworkTest.moc"
