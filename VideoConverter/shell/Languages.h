// Languages: three fixed tables from codes to translated display names,
// translated in the context "Languages" with whatever translator is
// installed when they are called. Never instantiated. GUI thread.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class Languages : public QObject {
    Q_OBJECT
public:
    // The interface languages the program offers (35 locale codes).
    static QMap<QString, QString> uiLanguageNames();
    // ISO 639-1 two-letter codes (185).
    static QMap<QString, QString> isoLanguageNames();
    // Text codec names (24).
    static QMap<QString, QString> textCodecNames();

private:
    Languages() = delete;
};
