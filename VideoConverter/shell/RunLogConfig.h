// RunLogConfig: the logging properties of the run log and their
// application. The five "log4j.*" properties send every message of the root
// logger to the run log file through TTCCLayout; Qt's own messages (qDebug,
// qInfo, qWarning, qCritical, qFatal) are routed into the logger "Qt".
//
// GUI thread (configuration); the routed handler runs on any thread.
#pragma once

#include <memory>

#include <QString>

class RunLogConfig {
public:
    // Fills the properties with runLogPath as the log file.
    explicit RunLogConfig(const QString& runLogPath);
    ~RunLogConfig();
    RunLogConfig(const RunLogConfig&) = delete;
    RunLogConfig& operator=(const RunLogConfig&) = delete;

    void setRunLogPath(const QString& runLogPath);
    // Applies the properties: the file appender (re)opens at the path and
    // writes UTF-8.
    void apply();

    // Routes Qt's messages into the log (on) or back to Qt's own handler.
    static void routeQtMessages(bool on);

private:
    struct Properties;
    std::unique_ptr<Properties> m_pProperties;
};
