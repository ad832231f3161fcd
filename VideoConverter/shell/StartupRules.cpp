/*
 * Holds start-up choices as free functions that keep no state. Two of them compute a result from
 * their arguments alone, while installFirstCatalog changes the translator and the application.
 */
#include "StartupRules.h"

#include <QCoreApplication>

#include "Translator.h"

QString chooseStartupSkin(const QStringList& skins, const QString& stored) {
    if (skins.isEmpty()) {
        return QString();
    }
    // Wins over a different stored name: with only "blue" listed, a stored "red" gives "blue".
    if (skins.size() == 1) {
        return skins.first();
    }
    if (!stored.isEmpty() && skins.contains(stored, Qt::CaseInsensitive)) {
        return stored;
    }
    const QString fallback = QStringLiteral("skin_default");
    if (skins.contains(fallback, Qt::CaseInsensitive)) {
        return fallback;
    }
    return skins.first();
}

QStringList catalogLocales(const QString& interfaceLanguage, const QString& systemLocale) {
    return QStringList() << interfaceLanguage << systemLocale << QStringLiteral("en_US");
}

bool installFirstCatalog(QTranslator& translator, const QString& catalog,
                         const QStringList& locales, const QString& folder) {
    for (const QString& locale : locales) {
        if (Translator::loadCatalog(translator, catalog, locale, folder)) {
            // The application keeps just the pointer, so translator must live as long as its texts
            // are wanted.
            QCoreApplication::installTranslator(&translator);
            return true;
        }
    }
    return false;
}
