/*
 * Builds the log4cxx configuration of the run log in memory and feeds Qt's messages into it. The
 * constructor and setRunLogPath only change properties; apply hands them to log4cxx and then
 * switches the file appender to UTF-8. A path changed later therefore needs another apply. Routing
 * Qt's messages is independent of any RunLogConfig object.
 */
#include "RunLogConfig.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include <QByteArray>

struct RunLogConfig::Properties {
    log4cxx::helpers::Properties values;
};

namespace {

void toLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Looked up once, at the first message, and shared by all threads.
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Qt");
    log4cxx::LevelPtr level;
    switch (type) {
        case QtDebugMsg:
            level = log4cxx::Level::getDebug();
            break;
        case QtInfoMsg:
            level = log4cxx::Level::getInfo();
            break;
        case QtWarningMsg:
            level = log4cxx::Level::getWarn();
            break;
        case QtCriticalMsg:
            level = log4cxx::Level::getError();
            break;
        // Qt still aborts the process once the handler returns from a fatal message.
        case QtFatalMsg:
            level = log4cxx::Level::getFatal();
            break;
    }
    // forcedLogLS makes no level test of its own, so it is made here, before the text is
    // converted. The level stays null for a message type the switch does not know.
    if (!level || !logger->isEnabledFor(level)) {
        return;
    }
    // Handed over as log4cxx's own UTF-8 text: a char message would be
    // taken as locale-encoded and lose every non-ASCII character under the
    // C locale.
    const QByteArray text = message.toUtf8();
    logger->forcedLogLS(level,
                        log4cxx::LogString(text.constData(), static_cast<size_t>(text.size())),
                        log4cxx::spi::LocationInfo::getLocationUnavailable());
}

}  // namespace

RunLogConfig::RunLogConfig(const QString& runLogPath) : m_pProperties(new Properties) {
    log4cxx::helpers::Properties& values = m_pProperties->values;
    values.setProperty("log4j.rootLogger", "DEBUG, A1");
    values.setProperty("log4j.appender.A1", "org.apache.log4j.FileAppender");
    values.setProperty("log4j.appender.A1.layout", "org.apache.log4j.TTCCLayout");
    // The braces mark a custom date pattern; TTCCLayout strips them.
    values.setProperty("log4j.appender.A1.layout.DateFormat", "{yyyy-MM-dd HH:mm:ss}");
    setRunLogPath(runLogPath);
}

// Defaulted here because unique_ptr needs the complete Properties type to delete it.
RunLogConfig::~RunLogConfig() = default;

void RunLogConfig::setRunLogPath(const QString& runLogPath) {
    m_pProperties->values.setProperty("log4j.appender.A1.file", runLogPath.toStdString());
}

void RunLogConfig::apply() {
    log4cxx::PropertyConfigurator::configure(m_pProperties->values);
    // The run log is UTF-8 whatever the locale's code set: under the plain
    // C locale the appender would write every non-ASCII text as "?".
    const log4cxx::AppenderPtr appender = log4cxx::Logger::getRootLogger()->getAppender("A1");
    const auto file = log4cxx::cast<log4cxx::FileAppender>(appender);
    // Null when A1 is missing or is not a file appender; the encoding is then left alone.
    if (file) {
        file->setEncoding("UTF-8");
        log4cxx::helpers::Pool pool;
        // The appender picks up the encoding when it creates its writer, so it is activated a
        // second time.
        file->activateOptions(pool);
    }
}

void RunLogConfig::routeQtMessages(bool on) {
    qInstallMessageHandler(on ? toLog : nullptr);
}
