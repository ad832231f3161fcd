/*
 * Formats log events as text lines and makes the layout class known to log4cxx by name. Loading
 * the code registers the class; configuration then passes options to setOption, which stores them
 * in members that format and formatDate read for each event. Nothing is locked, so options must be
 * set before other threads start logging.
 */
#include "TTCCLayout.h"

#include <log4cxx/helpers/stringhelper.h>
#include <log4cxx/level.h>
#include <log4cxx/spi/loggingevent.h>

#include <QDateTime>

namespace TarvoLog {

// What IMPLEMENT_LOG4CXX_OBJECT would define, spelled out because the macro
// only works in the global namespace. Registering the class at load time is
// what lets a configuration name it.
const log4cxx::helpers::Class& TTCCLayout::getClass() const {
    return getStaticClass();
}

const log4cxx::helpers::Class& TTCCLayout::getStaticClass() {
    static ClazzTTCCLayout theClass;
    return theClass;
}

const log4cxx::helpers::ClassRegistration& TTCCLayout::registerClass() {
    // A local static, so the class is registered once however often this is called.
    static log4cxx::helpers::ClassRegistration registration(TTCCLayout::getStaticClass);
    return registration;
}

namespace {

// Nothing reads this reference; it exists so that its initialiser calls registerClass at load
// time.
const log4cxx::helpers::ClassRegistration& g_registration = TTCCLayout::registerClass();

// Relies on a log4cxx whose LogString holds UTF-8 in plain chars.
QString toQString(const log4cxx::LogString& text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Everything except "true" counts as false, so "yes" or "1" turns a flag off.
bool isTrue(const QString& value) {
    return value.trimmed().compare("true", Qt::CaseInsensitive) == 0;
}

}  // namespace

TTCCLayout::TTCCLayout() = default;

// setOption puts each value into effect at once, which leaves nothing to activate.
void TTCCLayout::activateOptions(log4cxx::helpers::Pool&) {}

void TTCCLayout::setOption(const log4cxx::LogString& option, const log4cxx::LogString& value) {
    const QString name = toQString(option).trimmed();
    const QString text = toQString(value).trimmed();
    // Option names that match none of the branches are ignored without a message.
    if (name.compare(QLatin1String("DateFormat"), Qt::CaseInsensitive) == 0) {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("NONE")) {
            m_eDateStyle = DateStyle::None;
        } else if (upper == QLatin1String("RELATIVE") || text.isEmpty()) {
            m_eDateStyle = DateStyle::Relative;
        } else {
            // Keywords are tested before the pattern forms, so "date" selects the DATE style and
            // is not read as a Qt format.
            m_eDateStyle = DateStyle::Pattern;
            if (upper == QLatin1String("ISO8601")) {
                m_strDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
            } else if (upper == QLatin1String("ABSOLUTE")) {
                m_strDatePattern = QStringLiteral("HH:mm:ss.zzz");
            } else if (upper == QLatin1String("DATE")) {
                m_strDatePattern = QStringLiteral("dd MMM yyyy HH:mm:ss.zzz");
            } else if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
                // Drops the first and last character: "{HH:mm}" has 7, and mid(1, 5) leaves
                // "HH:mm".
                m_strDatePattern = text.mid(1, text.size() - 2);
            } else {
                m_strDatePattern = text;
            }
        }
    } else if (name.compare(QLatin1String("ThreadPrinting"), Qt::CaseInsensitive) == 0) {
        m_bThreadPrinting = isTrue(text);
    } else if (name.compare(QLatin1String("CategoryPrefixing"), Qt::CaseInsensitive) == 0) {
        m_bCategoryPrefixing = isTrue(text);
    } else if (name.compare(QLatin1String("ContextPrinting"), Qt::CaseInsensitive) == 0) {
        m_bContextPrinting = isTrue(text);
    }
}

QString TTCCLayout::formatDate(qint64 timeStampMicros) const {
    switch (m_eDateStyle) {
        case DateStyle::None:
            return QString();
        case DateStyle::Relative:
            // Both times are in microseconds: a start at 5000000 and an event at 5250999 give
            // 250999 / 1000, printed as "250".
            return QString::number((timeStampMicros - log4cxx::spi::LoggingEvent::getStartTime()) /
                                   1000);
        case DateStyle::Pattern:
            break;
    }
    // Qt counts in milliseconds, so the last three digits of the stamp are dropped; the text is in
    // local time.
    return QDateTime::fromMSecsSinceEpoch(timeStampMicros / 1000).toString(m_strDatePattern);
}

void TTCCLayout::format(log4cxx::LogString& output, const log4cxx::spi::LoggingEventPtr& event,
                        log4cxx::helpers::Pool&) const {
    QString line = formatDate(event->getTimeStamp());
    // Style NONE gives an empty date, and the line must not then begin with a blank.
    if (!line.isEmpty()) {
        line += QLatin1Char(' ');
    }
    if (m_bThreadPrinting) {
        line += QLatin1Char('[') + toQString(event->getThreadName()) + QStringLiteral("] ");
    }
    // "INFO" is padded to "INFO " before the separating blank, so it lines up with "DEBUG" and
    // "ERROR".
    line += toQString(event->getLevel()->toString()).leftJustified(5) + QLatin1Char(' ');
    if (m_bCategoryPrefixing) {
        line += toQString(event->getLoggerName()) + QLatin1Char(' ');
    }
    log4cxx::LogString context;
    if (m_bContextPrinting && event->getNDC(context)) {
        line += toQString(context) + QLatin1Char(' ');
    }
    line += QStringLiteral("- ");
    const QByteArray head = line.toUtf8();
    output.append(head.constData(), static_cast<size_t>(head.size()));
    // Appended without a detour through QString. Line breaks in the message stay, so one event can
    // cover several lines.
    output.append(event->getRenderedMessage());
    output.append("\n");
}

}  // namespace TarvoLog
