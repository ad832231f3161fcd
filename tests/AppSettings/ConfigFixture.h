// Writes application configuration pairs (".xml" and ".key") beside the
// relocated test program.
#pragma once

#include <map>
#include <string>

#include <QByteArray>
#include <QString>

namespace ConfigFixture {

using Attributes = std::map<std::string, std::string>;

// A complete set of attributes with distinct values.
Attributes fullAttributes();
// "<Root><AppConfig .../></Root>" with the given attributes.
QByteArray configXml(const Attributes& attributes);
// The lower-case hex MD5 of the raw SHA-1 of data.
QString digestOf(const QByteArray& data);
// Writes a key file whose five strings carry third in the third place.
void writeKey(const QString& path, const QString& third);
// Writes appconfig[.<language>].xml with xml and its matching key.
void writePair(const QString& language, const QByteArray& xml);
void writeFile(const QString& path, const QByteArray& data);

}  // namespace ConfigFixture
