/*
 * Builds an application configuration as XML and stores it with a key file derived from its bytes.
 * A test takes the full attribute map, changes some entries, turns the map into XML and hands that
 * to writePair, which writes the XML, hashes the same bytes and puts the digest into the key. No
 * state is kept in memory; the files in the program folder are the only result, and a second call
 * for the same language overwrites them.
 */
#include "ConfigFixture.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Relocation.h"

namespace ConfigFixture {

// Returned by value, so a test can change its own copy. BRAND_KIND "Studio" and APPS_KEYWORD
// "Converter" together give the default per-user folder data/Studio/Converter.
Attributes fullAttributes() {
    return {
        {"APPS_PRODUCT_NAME", "Studio Video Converter"},
        {"VERSION", "2.3.4"},
        {"SDK_VERSION", "9.8"},
        {"BUILD_DATETIME", "2024-01-02 03:04:05"},
        {"product_tag", "tag-one"},
        {"PERMIT_FORMATS", "*.mp4 *.mkv"},
        {"FORBIT_FORMATS", "*.exe"},
        {"PERMIT_IMPORT_BD_TAIL_DIR_FORMATS", "BDMV"},
        {"PERMIT_IMPORT_DVD_TAIL_DIR_FORMATS", "VIDEO_TS|AUDIO_TS"},
        {"PERMIT_IMPORT_DVD_FILE_FORMATS", "ISO"},
        {"PERMIT_IMPORT_BD_FILE_FORMATS", "ISO|IMG"},
        {"LIMIT_FULLDISCCOPY_BDDVD_FILE_FORMATS", "IMG"},
        {"APPS_KEYWORD", "Converter"},
        {"APP_GUID", "{11111111-2222-3333-4444-555555555555}"},
        {"APPS_UPDATE_URL", "update-address"},
        {"APPS_EMAIL_URL", "help@studio.test"},
        {"APPS_HELP_URL", "help-address"},
        {"APPS_HOME_PAGE_URL", "home-address"},
        {"info_copyright", "Notice text"},
        {"APPS_EVALUATE_PAGE_URL", "evaluate-address"},
        {"APPS_INFO_WINDOW_PAGE_URL", "info-address"},
        {"PRODUCT_KIND", "Video"},
        {"BRAND_KIND", "Studio"},
        {"PRODUCT_UPDATE_MODE", "UpdateFromWeb"},
    };
}

// Values are inserted unescaped, so they must not contain quotes, ampersands or angle brackets.
// Attributes come out sorted by name, the order of the map.
QByteArray configXml(const Attributes& attributes) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n    <AppConfig";
    for (const auto& item : attributes) {
        xml += "\n        " + QByteArray::fromStdString(item.first) + "=\"" +
               QByteArray::fromStdString(item.second) + "\"";
    }
    xml += " />\n</Root>\n";
    return xml;
}

QString digestOf(const QByteArray& data) {
    // The MD5 runs over the 20 raw SHA-1 bytes, not over their hex text.
    const QByteArray sha1 = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    return QString::fromLatin1(QCryptographicHash::hash(sha1, QCryptographicHash::Md5).toHex());
}

void writeFile(const QString& path, const QByteArray& data) {
    // QFile::open does not create missing folders, so the parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(data);
}

// Makes no folders: the target folder must exist already, which writePair ensures by writing the
// XML first.
void writeKey(const QString& path, const QString& third) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QDataStream stream(&file);
    // Pins the stream format, so the bytes do not depend on the default of the Qt version in use.
    stream.setVersion(12);
    stream << QStringLiteral("one") << QStringLiteral("two") << third << QStringLiteral("four")
           << QStringLiteral("five");
}

void writePair(const QString& language, const QByteArray& xml) {
    // An empty language gives appconfig.xml, while "de" would give appconfig.de.xml.
    const QString base = Relocation::appDir() + QStringLiteral("/appconfig") +
                         (language.isEmpty() ? QString() : QLatin1Char('.') + language);
    writeFile(base + QStringLiteral(".xml"), xml);
    writeKey(base + QStringLiteral(".key"), digestOf(xml));
}

}  // namespace ConfigFixture
