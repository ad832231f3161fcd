#include "ImportFormatRule.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "CAppSettings.h"

namespace {

QStringList patternsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    QStringList patterns = text.toLower().split(separators, Qt::SkipEmptyParts);
    patterns.removeDuplicates();
    return patterns;
}

bool suffixIs(const QString& suffix, const char* wanted) {
    return suffix.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

}  // namespace

ImportFormatRule::ImportFormatRule(const QString& permitted, const QString& forbidden)
    : m_permitted(patternsOf(permitted)), m_forbidden(patternsOf(forbidden)) {
    m_permitsAll =
        m_permitted.contains(QStringLiteral("*.*")) || m_permitted.contains(QStringLiteral("*"));
}

ImportFormatRule ImportFormatRule::fromAppSettings() {
    return ImportFormatRule(QString::fromStdString(g_appSettings.GetPermitFormats()),
                            QString::fromStdString(g_appSettings.GetForbitFormats()));
}

QString ImportFormatRule::patternOf(const QString& suffix) {
    return QStringLiteral("*.") + suffix.toLower();
}

bool ImportFormatRule::permits(const QString& suffix) const {
    const QString pattern = patternOf(suffix);
    if (m_forbidden.contains(pattern)) {
        return false;
    }
    return m_permitsAll || m_permitted.contains(pattern);
}

bool ImportFormatRule::permitsFile(const QString& fileName) const {
    return permits(QFileInfo(fileName).suffix());
}

bool ImportFormatRule::isProgramSuffix(const QString& suffix) {
    return suffixIs(suffix, "exe");
}

bool ImportFormatRule::isDiscImageSuffix(const QString& suffix) {
    return suffixIs(suffix, "iso");
}

bool ImportFormatRule::isMxfSuffix(const QString& suffix) {
    return suffixIs(suffix, "mxf");
}
