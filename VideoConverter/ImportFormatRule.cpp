#include "ImportFormatRule.h"

#include <QFileInfo>

#include "CAppSettings.h"

namespace {

bool holds(const QString& text, const QString& piece) {
    return text.contains(piece, Qt::CaseInsensitive);
}

const QString& everyFile() {
    static const QString pattern = QStringLiteral("*.*");
    return pattern;
}

}  // namespace

ImportFormatRule::ImportFormatRule(const QString& permitted, const QString& forbidden)
    : m_permitted(permitted), m_forbidden(forbidden) {}

ImportFormatRule ImportFormatRule::fromAppSettings() {
    return ImportFormatRule(QString::fromStdString(g_appSettings.GetPermitFormats()),
                            QString::fromStdString(g_appSettings.GetForbitFormats()));
}

bool ImportFormatRule::permits(const QString& suffix) const {
    const QString pattern = QStringLiteral("*.") + suffix;
    return !holds(m_forbidden, pattern) &&
           (holds(m_permitted, everyFile()) || holds(m_permitted, pattern));
}

bool ImportFormatRule::permitsFile(const QString& fileName) const {
    return permits(QFileInfo(fileName).suffix());
}

bool ImportFormatRule::scanCollects(const QString& suffix) const {
    return holds(m_permitted, suffix) || (holds(m_permitted, everyFile()) && permits(suffix));
}

bool ImportFormatRule::isProgramSuffix(const QString& suffix) {
    return holds(suffix, QStringLiteral("exe"));
}

bool ImportFormatRule::isDiscImageSuffix(const QString& suffix) {
    return holds(suffix, QStringLiteral("iso"));
}

bool ImportFormatRule::isMxfSuffix(const QString& suffix) {
    return holds(suffix, QStringLiteral("mxf"));
}
