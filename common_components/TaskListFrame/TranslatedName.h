// Texts kept untranslated in tables and translated where they are shown:
// a translatable text (the literals of a QT_TRANSLATE_NOOP3, which the
// catalogs collect, the comment being the Chinese text the Chinese catalog
// takes) and a task name the program makes from one and its arguments
// ("Title%1" with "002"). The literals must outlive the objects. Plain
// values; GUI thread (the translators).
#pragma once

#include <QString>
#include <QStringList>

struct TranslatableText {
    const char* source;
    const char* comment;
};

// text in the language installed now, looked up in context.
QString translated(const char* context, const TranslatableText& text);

class TranslatedName {
public:
    TranslatedName() = default;
    TranslatedName(const char* context, TranslatableText text, QStringList arguments)
        : m_context(context), m_text(text), m_arguments(std::move(arguments)) {}

    // False for a name made from no text.
    bool isValid() const { return m_context != nullptr && m_text.source != nullptr; }
    // The name in the language installed now; "" when not valid.
    QString text() const;

private:
    const char* m_context = nullptr;
    TranslatableText m_text{nullptr, nullptr};
    QStringList m_arguments;
};
