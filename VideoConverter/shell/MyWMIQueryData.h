// MyWMIQueryData: the crash reporter's sink for the system queries. It keeps
// every reported property value with the class number of its query and
// writes them as "baseInfo.xml". GUI thread.
#pragma once

#include <map>

#include <QObject>
#include <QString>

#include "IWMIQuery.h"

class MyWMIQueryData : public QObject, public IWMIQueryData {
    Q_OBJECT
public:
    struct Entry {
        QString value;
        int classNumber;
    };

    explicit MyWMIQueryData(QObject* parent = nullptr);

    // Does nothing: objects are not told apart in the report.
    void BeginObject(const int* index, const int* context) override;
    // Stores value under name with the class number context points to (0
    // when null); among equal names the newest entry comes first.
    void AddProperty(const int* index, const std::wstring& name, const std::wstring& value,
                     const int* context) override;

    // Writes dir + "/baseInfo.xml": root "SystemInfo", one element per
    // entry, named after its class, holding the value; entries in ascending
    // name order. False (and a log line) when the file cannot be created.
    bool writeXMLFile(QString dir);

    // The element name of a class number ("Win32_OperatingSystem" for 1 ...
    // "Win32_DiskDrive" for 5); "" for any other number.
    static QString className(int classNumber);

public slots:
    void writeXML(QString dir);

private:
    std::multimap<QString, Entry> m_values;
};
