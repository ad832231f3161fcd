#include "RunLogConfig.h"

#include <log4cxx/helpers/properties.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include <QByteArray>

struct RunLogConfig::Properties {
    log4cxx::helpers::Properties values;
};

namespace {

void toLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Qt");
    const QByteArray text = message.toUtf8();
    const std::string line(text.constData(), static_cast<size_t>(text.size()));
    switch (type) {
        case QtDebugMsg:
            LOG4CXX_DEBUG(logger, line);
            break;
        case QtInfoMsg:
            LOG4CXX_INFO(logger, line);
            break;
        case QtWarningMsg:
            LOG4CXX_WARN(logger, line);
            break;
        case QtCriticalMsg:
            LOG4CXX_ERROR(logger, line);
            break;
        case QtFatalMsg:
            LOG4CXX_FATAL(logger, line);
            break;
    }
}

}  // namespace

RunLogConfig::RunLogConfig(const QString& runLogPath) : m_pProperties(new Properties) {
    log4cxx::helpers::Properties& values = m_pProperties->values;
    values.setProperty("log4j.rootLogger", "DEBUG, A1");
    values.setProperty("log4j.appender.A1", "org.apache.log4j.FileAppender");
    values.setProperty("log4j.appender.A1.layout", "org.apache.log4j.TTCCLayout");
    values.setProperty("log4j.appender.A1.layout.DateFormat", "{yyyy-MM-dd HH:mm:ss}");
    setRunLogPath(runLogPath);
}

RunLogConfig::~RunLogConfig() = default;

void RunLogConfig::setRunLogPath(const QString& runLogPath) {
    m_pProperties->values.setProperty("log4j.appender.A1.file", runLogPath.toStdString());
}

void RunLogConfig::apply() {
    log4cxx::PropertyConfigurator::configure(m_pProperties->values);
}

void RunLogConfig::routeQtMessages(bool on) {
    qInstallMessageHandler(on ? toLog : nullptr);
}
