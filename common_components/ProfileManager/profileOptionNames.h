// OptionNameTable: the names under which the profile editors show the
// special values of a profile's choice lists: "original" (0, keep the
// source's value) and "auto" (-1), the channel counts, the video bitrate's
// quality codes and the 3D modes.
//
// One process-wide table (optionNameTable()). The names are the same in
// every interface language; a text names a value when it equals the name
// ignoring case. Any thread (the table is made once and never changed).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class OptionNameMap {
public:
    OptionNameMap() = default;
    explicit OptionNameMap(const QMap<int, QString>& names) : m_names(names) {}

    // Every item read as a decimal integer (0 when it does not read) and
    // replaced by its name when that integer is a key; other items stay.
    QStringList translate(const QStringList& items) const;
    // The first key, in ascending order, whose name is text ignoring case;
    // INT_MAX when there is none.
    int valueOf(const QString& text) const;
    // The key's name; "" for no such key.
    QString nameOf(int key) const;
    bool contains(int key) const { return m_names.contains(key); }

private:
    QMap<int, QString> m_names;
};

class OptionNameTable {
public:
    OptionNameTable();

    QString originalText() const;
    QString autoText() const;
    // Whether text names "original" or "auto" (ignoring case).
    bool isOriginalText(const QString& text) const;
    bool isAutoText(const QString& text) const;

    OptionNameMap channelNames;    // 1, 2, 6, 8
    OptionNameMap bitrateNames;    // -1, 0, 1 to 3
    OptionNameMap frameRateNames;  // -1, 0
    OptionNameMap mode3DNames;     // 1 to 4
};

const OptionNameTable& optionNameTable();
