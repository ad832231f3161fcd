/*
 * Collects property values reported by system queries and dumps them as a flat XML file.
 * AddProperty fills the multimap, tagging each value with its query's class number, and
 * writeXMLFile walks the map and turns that number into an element name. Writing leaves the map as
 * it is, so a second report repeats the earlier entries.
 */
#include "MyWMIQueryData.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamWriter>

MyWMIQueryData::MyWMIQueryData(QObject* parent) : QObject(parent) {}

void MyWMIQueryData::BeginObject(const int*, const int*) {}

void MyWMIQueryData::AddProperty(const int*, const std::wstring& name, const std::wstring& value,
                                 const int* context) {
    const QString key = QString::fromStdWString(name);
    // Inserted before its equals, so the newest value of a name comes first.
    m_values.emplace_hint(m_values.lower_bound(key), key,
                          Entry{QString::fromStdWString(value), context ? *context : 0});
}

QString MyWMIQueryData::className(int classNumber) {
    switch (classNumber) {
        case 1:
            return QStringLiteral("Win32_OperatingSystem");
        case 2:
            return QStringLiteral("Win32_PhysicalMemory");
        case 3:
            return QStringLiteral("Win32_Processor");
        case 4:
            return QStringLiteral("Win32_VideoController");
        case 5:
            return QStringLiteral("Win32_DiskDrive");
        default:
            return QString();
    }
}

void MyWMIQueryData::writeXML(QString dir) {
    // The result is dropped here; a caller that needs to know whether the file was created must
    // use writeXMLFile.
    writeXMLFile(dir);
}

bool MyWMIQueryData::writeXMLFile(QString dir) {
    qDebug() << Q_FUNC_INFO << "path = " << dir;
    QFile file(dir + QStringLiteral("/baseInfo.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << Q_FUNC_INFO << "create xml file failed!!!";
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("SystemInfo"));
    for (const auto& item : m_values) {
        // The property name only sets the order and is not written: a value stored with class
        // number 3 becomes a Win32_Processor element.
        const QString element = className(item.second.classNumber);
        // Skips numbers outside 1 to 5, including the 0 kept for a null context.
        if (!element.isEmpty()) {
            writer.writeTextElement(element, item.second.value);
        }
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    file.close();
    return true;
}
