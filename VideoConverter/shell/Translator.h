// Translator: loads Qt translation catalogs named "<catalog>_<locale>.qm"
// from a folder. main and the language switch use the static loadCatalog
// for the program's catalog "Language" and Qt's own catalog "qt", both in
// the "languages" folder beside the executable.
//
// GUI thread (translators are installed into the application).
#pragma once

#include <QString>

class QTranslator;

class Translator {
public:
    // Makes both translators and installs them into the application at once
    // (they translate nothing until a catalog is loaded).
    Translator();
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Loads name + "_" + locale from folder into translator, with Qt's usual
    // fallbacks (".qm" added, then the name cut at its last "_" or "."
    // step by step: "Language_de_DE" may end in "Language_de.qm"). Logs the
    // outcome; true when a file was loaded.
    static bool loadCatalog(QTranslator& translator, QString name, QString locale, QString folder);

    // The program catalog's name; "" means "Language".
    void setCatalogName(const QString& name);
    void setCatalogFolder(const QString& folder);
    void setQtCatalogFolder(const QString& folder);
    // Loads "qt" and the program catalog for locale ("" means the system
    // locale); failures leave the earlier catalogs in place.
    void setLanguage(QString locale);

private:
    QTranslator* m_pTranslator;
    QTranslator* m_pQtTranslator;
    QString m_strCatalogName;
    QString m_strCatalogFolder;
    QString m_strQtCatalogFolder;
};
