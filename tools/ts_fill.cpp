// ts_fill <input.ts> <output.ts> <comments|sources>
//
// Every message of the program carries its Chinese text as its comment
// (tr("English", "中文")). "comments" makes each message without a
// translation take its comment as translation; "sources" makes it take its
// own source text (the English catalog). Messages that already have a
// translation (authored by hand, e.g. for form texts, which carry no
// comment) keep it; a translation lupdate guessed (unfinished) does not
// count. Filled translations are marked finished.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

struct Message {
    QString source;
    QString comment;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4 || (args[3] != "comments" && args[3] != "sources")) {
        err << "usage: ts_fill <input.ts> <output.ts> <comments|sources>\n";
        return 2;
    }
    const bool fromComments = args[3] == "comments";
    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        err << "ts_fill: cannot read " << args[1] << "\n";
        return 1;
    }
    QSaveFile output(args[2]);
    if (!output.open(QIODevice::WriteOnly)) {
        err << "ts_fill: cannot write " << args[2] << "\n";
        return 1;
    }

    QXmlStreamReader reader(&input);
    QXmlStreamWriter writer(&output);
    writer.setAutoFormatting(true);
    Message message;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
            case QXmlStreamReader::StartDocument:
                writer.writeStartDocument();
                break;
            case QXmlStreamReader::DTD:
                writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
                break;
            case QXmlStreamReader::StartElement: {
                const QString name = reader.name().toString();
                if (name == QLatin1String("message")) {
                    message = Message();
                } else if (name == QLatin1String("source") || name == QLatin1String("comment")) {
                    writer.writeStartElement(name);
                    writer.writeAttributes(reader.attributes());
                    const QString text = reader.readElementText();
                    (name == QLatin1String("source") ? message.source : message.comment) = text;
                    writer.writeCharacters(text);
                    writer.writeEndElement();
                    continue;
                } else if (name == QLatin1String("translation")) {
                    QXmlStreamAttributes attributes = reader.attributes();
                    // lupdate guesses translations from messages of the same
                    // text in other contexts and leaves them unfinished;
                    // lrelease would drop them, so they count as missing.
                    const bool guessed =
                        attributes.value(QLatin1String("type")) == QLatin1String("unfinished");
                    const QString existing = guessed ? QString() : reader.readElementText();
                    if (guessed) {
                        reader.readElementText();
                    }
                    QString text = existing;
                    if (text.isEmpty()) {
                        text = fromComments ? message.comment : message.source;
                    }
                    writer.writeStartElement(name);
                    if (existing.isEmpty() == text.isEmpty()) {
                        for (const QXmlStreamAttribute& attribute : attributes) {
                            writer.writeAttribute(attribute);
                        }
                    }
                    writer.writeCharacters(text);
                    writer.writeEndElement();
                    continue;
                }
                writer.writeStartElement(reader.namespaceUri().toString(), name);
                writer.writeAttributes(reader.attributes());
                break;
            }
            case QXmlStreamReader::EndElement:
                writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (!reader.isWhitespace()) {
                    writer.writeCharacters(reader.text().toString());
                }
                break;
            default:
                break;
        }
    }
    if (reader.hasError()) {
        err << "ts_fill: " << args[1] << ": " << reader.errorString() << "\n";
        return 1;
    }
    writer.writeEndDocument();
    if (!output.commit()) {
        err << "ts_fill: cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
