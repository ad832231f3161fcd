// appconfig_key <configuration.xml> <output.key>
//
// Writes the key file that the program checks its configuration against: a
// QDataStream (version 12) of five strings, the third being the lower-case
// hex MD5 of the raw SHA-1 digest of the configuration file's bytes.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: appconfig_key <configuration.xml> <output.key>\n";
        return 2;
    }
    QFile xml(args[1]);
    if (!xml.open(QIODevice::ReadOnly)) {
        err << "appconfig_key: cannot read " << args[1] << ": " << xml.errorString() << "\n";
        return 1;
    }
    const QByteArray sha1 = QCryptographicHash::hash(xml.readAll(), QCryptographicHash::Sha1);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(sha1, QCryptographicHash::Md5).toHex());

    QSaveFile key(args[2]);
    if (!key.open(QIODevice::WriteOnly)) {
        err << "appconfig_key: cannot write " << args[2] << ": " << key.errorString() << "\n";
        return 1;
    }
    QDataStream stream(&key);
    stream.setVersion(12);
    stream << QStringLiteral("Tarvo configuration key") << QStringLiteral("1") << digest
           << QFileInfo(args[1]).fileName() << QStringLiteral("sha1+md5");
    if (stream.status() != QDataStream::Ok || !key.commit()) {
        err << "appconfig_key: cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
