#include "Translator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QTranslator>

Translator::Translator() : m_pTranslator(new QTranslator), m_pQtTranslator(new QTranslator) {
    QCoreApplication::installTranslator(m_pTranslator);
    QCoreApplication::installTranslator(m_pQtTranslator);
}

Translator::~Translator() {
    delete m_pTranslator;
    delete m_pQtTranslator;
}

bool Translator::loadCatalog(QTranslator& translator, QString name, QString locale,
                             QString folder) {
    const QString file = name + QLatin1Char('_') + locale;
    qDebug() << Q_FUNC_INFO << file;
    const bool loaded = translator.load(file, folder);
    if (loaded) {
        qDebug("Translator::loadCatalog: successfully loaded %s from %s", qUtf8Printable(file),
               qUtf8Printable(folder));
    } else {
        qDebug("Translator::loadCatalog: can't load %s from %s", qUtf8Printable(file),
               qUtf8Printable(folder));
    }
    return loaded;
}

void Translator::setCatalogName(const QString& name) {
    m_strCatalogName = name.isEmpty() ? QStringLiteral("Language") : name;
}

void Translator::setCatalogFolder(const QString& folder) {
    m_strCatalogFolder = folder;
}

void Translator::setQtCatalogFolder(const QString& folder) {
    m_strQtCatalogFolder = folder;
}

void Translator::setLanguage(QString locale) {
    if (locale.isEmpty()) {
        locale = QLocale::system().name();
    }
    loadCatalog(*m_pQtTranslator, QStringLiteral("qt"), locale, m_strQtCatalogFolder);
    const QString catalog =
        m_strCatalogName.isEmpty() ? QStringLiteral("Language") : m_strCatalogName;
    loadCatalog(*m_pTranslator, catalog, locale, m_strCatalogFolder);
}
