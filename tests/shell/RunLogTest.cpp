// The run log: the five logging properties through our TTCC layout, Qt's
// messages routed into it, and the file moving with a second application.
#include <clocale>

#include <gtest/gtest.h>

#include <log4cxx/helpers/pool.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <QDateTime>
#include <QRegularExpression>

#include "RunLogConfig.h"
#include "TTCCLayout.h"
#include "TestSupport.h"

namespace {

// Decodes the bytes as UTF-8, so text logged in another encoding would not match.
QString readText(const std::string& path) {
    return QString::fromStdString(TestSupport::readFile(path));
}

}  // namespace

TEST(RunLog, QtMessagesBecomeTTCCLinesWithTheConfiguredDate) {
    // The plain C locale, whose code set is ASCII: the log stays UTF-8.
    std::setlocale(LC_ALL, "C");
    TestSupport::TempDir folder;
    const std::string first = folder.file("first.log");
    RunLogConfig config(QString::fromStdString(first));
    config.apply();
    RunLogConfig::routeQtMessages(true);
    qDebug("hello %d", 42);
    qWarning("careful: %s", "中文");
    const QString text = readText(first);
    // Anchored at both ends, so the log may hold these two lines and nothing else. The level is
    // padded to five characters, hence two spaces after WARN and one after DEBUG. Only the first
    // date is captured.
    const QRegularExpression line(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) \\[[^\\]]+\\] DEBUG Qt - "
                       "hello 42\\n"
                       "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[[^\\]]+\\] WARN  Qt - "
                       "careful: 中文\\n$"));
    const QRegularExpressionMatch match = line.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Both times are local. The minute allows for the time between logging and this check.
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 60);

    // Applying again with another file moves the log there.
    const std::string second = folder.file("second.log");
    config.setRunLogPath(QString::fromStdString(second));
    config.apply();
    qDebug("after the move");
    // Ends the routing before the temporary folder goes away, so messages of later tests do not
    // head for a log file in it.
    RunLogConfig::routeQtMessages(false);
    EXPECT_FALSE(readText(first).contains(QStringLiteral("after the move")));
    EXPECT_TRUE(readText(second).contains(QStringLiteral("DEBUG Qt - after the move\n")));
}

TEST(RunLog, LayoutUnderstandsTheDateFormats) {
    TarvoLog::TTCCLayout layout;
    // 2024-03-05 06:07:08.009 UTC in microseconds.
    const QDateTime when(QDate(2024, 3, 5), QTime(6, 7, 8, 9));
    // Qt counts milliseconds and the layout takes microseconds. The date is built and formatted in
    // local time, so the expected texts do not depend on the time zone.
    const qint64 micros = when.toMSecsSinceEpoch() * 1000;
    // The braces around the pattern are not part of the output.
    layout.setOption("DateFormat", "{yyyy-MM-dd HH:mm:ss}");
    EXPECT_EQ(QStringLiteral("2024-03-05 06:07:08"), layout.formatDate(micros));
    // The option name is accepted in lower case too. ISO8601 adds the milliseconds, so 9 ms
    // appears as ".009".
    layout.setOption("dateformat", "ISO8601");
    EXPECT_EQ(QStringLiteral("2024-03-05 06:07:08.009"), layout.formatDate(micros));
    layout.setOption("DateFormat", "ABSOLUTE");
    EXPECT_EQ(QStringLiteral("06:07:08.009"), layout.formatDate(micros));
    layout.setOption("DateFormat", "NONE");
    EXPECT_TRUE(layout.formatDate(micros).isEmpty());
    layout.setOption("DateFormat", "RELATIVE");
    const qint64 start = log4cxx::spi::LoggingEvent::getStartTime();
    // RELATIVE counts milliseconds since log4cxx started: 1500 * 1000 microseconds after the start
    // gives "1500".
    EXPECT_EQ(QStringLiteral("1500"), layout.formatDate(start + 1500 * 1000));
}

TEST(RunLog, LayoutOptionsDropThreadAndLogger) {
    TarvoLog::TTCCLayout layout;
    layout.setOption("DateFormat", "NONE");
    layout.setOption("ThreadPrinting", "false");
    layout.setOption("CategoryPrefixing", "false");
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Unit");
    // The event is built by hand and given straight to the layout, so no appender or configuration
    // plays a part.
    log4cxx::spi::LoggingEventPtr event = std::make_shared<log4cxx::spi::LoggingEvent>(
        "Unit", log4cxx::Level::getInfo(), "message text", log4cxx::spi::LocationInfo());
    log4cxx::helpers::Pool pool;
    log4cxx::LogString output;
    layout.format(output, event, pool);
    // With date, thread and logger name switched off, the level padded to five characters, the
    // dash and the message remain.
    EXPECT_EQ("INFO  - message text\n", output);
}
