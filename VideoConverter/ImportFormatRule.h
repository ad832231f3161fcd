// ImportFormatRule: which files the import takes by their suffix, from the
// configuration's permitted and forbidden format texts ("*.mp4 *.mkv ...").
//
// Every test looks for a text inside another, without regard to case. A
// suffix s is tested as "*." + s: the file is permitted when the forbidden
// text does not contain it and the permitted text contains "*.*" or it. So
// "mp" passes where "*.mp4" is listed, and a file without a suffix tests
// "*.", which any listed pattern contains and any forbidden pattern refuses.
//
// The folder scans collect a file when the permitted text contains its
// suffix alone (files without a suffix always); with "*.*" in the permitted
// text they collect every file the import permits.
//
// A plain value; any thread.
#pragma once

#include <QString>

class ImportFormatRule {
public:
    ImportFormatRule(const QString& permitted, const QString& forbidden);
    // The texts of the application configuration as they are now.
    static ImportFormatRule fromAppSettings();

    // Whether a file with this suffix (the text after the last dot of its
    // name, without the dot) may be imported.
    bool permits(const QString& suffix) const;
    // The same for a file name or path.
    bool permitsFile(const QString& fileName) const;
    // Whether a folder scan takes a file with this suffix.
    bool scanCollects(const QString& suffix) const;

    // The import's special cases: the suffix contains "exe", "iso" or "mxf",
    // ignoring case.
    static bool isProgramSuffix(const QString& suffix);
    static bool isDiscImageSuffix(const QString& suffix);
    static bool isMxfSuffix(const QString& suffix);

private:
    QString m_permitted;
    QString m_forbidden;
};
