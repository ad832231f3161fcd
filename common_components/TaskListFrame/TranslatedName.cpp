#include "TranslatedName.h"

#include <QCoreApplication>

QString translated(const char* context, const TranslatableText& text) {
    return QCoreApplication::translate(context, text.source, text.comment);
}

QString TranslatedName::text() const {
    if (!isValid()) {
        return QString();
    }
    QString name = translated(m_context, m_text);
    for (const QString& argument : m_arguments) {
        name = name.arg(argument);
    }
    return name;
}
