// Decisions of start-up that do not need a running program.
#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// The skin to select: none for an empty list; the only one; else stored when
// the list holds it, else "skin_default" when listed, else the first. Both
// tests ignore letter case; the result is stored, "skin_default" or the
// listed name as it is spelled there.
QString chooseStartupSkin(const QStringList& skins, const QString& stored);

// The locales to try for a catalog, in order: the interface language, the
// system locale and "en_US".
QStringList catalogLocales(const QString& interfaceLanguage, const QString& systemLocale);

// Loads catalog for the first of locales that has it (Translator::loadCatalog)
// and installs translator into the application; false when none loaded.
bool installFirstCatalog(QTranslator& translator, const QString& catalog,
                         const QStringList& locales, const QString& folder);
