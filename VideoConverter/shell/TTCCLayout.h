// TTCCLayout: the run log's line layout for log4cxx, which has no TTCC
// layout of its own. log4cxx finds a class named in a configuration by the
// last segment of its name, so "org.apache.log4j.TTCCLayout" resolves to this
// class once the shell library is loaded.
//
// A line: date, "[thread]", level (padded to 5), logger name, the nested
// diagnostic context when there is one, "-", message. Options (case
// ignored): "DateFormat" ("{<Qt date-time format>}", "ISO8601", "ABSOLUTE",
// "DATE", "RELATIVE" (default: milliseconds since start), "NONE", or a bare
// Qt date-time format), "ThreadPrinting", "CategoryPrefixing",
// "ContextPrinting" (true/false).
//
// Thread: format may run on any thread; options are set during configuration.
#pragma once

#include <log4cxx/layout.h>

#include <QString>

namespace TarvoLog {

// The log4cxx object macros name the helpers namespace unqualified.
namespace helpers = log4cxx::helpers;

class TTCCLayout : public log4cxx::Layout {
public:
    DECLARE_LOG4CXX_OBJECT(TTCCLayout)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(TTCCLayout)
    LOG4CXX_CAST_ENTRY_CHAIN(Layout)
    END_LOG4CXX_CAST_MAP()

    TTCCLayout();

    void format(log4cxx::LogString& output, const log4cxx::spi::LoggingEventPtr& event,
                log4cxx::helpers::Pool& pool) const override;
    bool ignoresThrowable() const override { return true; }
    void activateOptions(log4cxx::helpers::Pool& pool) override;
    void setOption(const log4cxx::LogString& option, const log4cxx::LogString& value) override;

    // The date text of a time stamp in microseconds since the epoch, as the
    // current DateFormat gives it.
    QString formatDate(qint64 timeStampMicros) const;

private:
    enum class DateStyle { None, Relative, Pattern };
    DateStyle m_eDateStyle = DateStyle::Relative;
    QString m_strDatePattern;
    bool m_bThreadPrinting = true;
    bool m_bCategoryPrefixing = true;
    bool m_bContextPrinting = true;
};

}  // namespace TarvoLog
