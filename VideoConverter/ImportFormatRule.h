// ImportFormatRule: which files the import takes by their suffix, from the
// configuration's permitted and forbidden format lists ("*.mp4 *.mkv ...",
// patterns separated by blanks or semicolons).
//
// Patterns are compared whole and without regard to case: "*.mp4" permits
// the suffix "mp4" only, never "mp" or "mp4x". A permitted list holding "*.*"
// or "*" permits every file, including files without a suffix; the forbidden
// list refuses a suffix it names even then. A file without a suffix is
// otherwise permitted only by a pattern "*." of its own.
//
// A plain value; any thread.
#pragma once

#include <QString>
#include <QStringList>

class ImportFormatRule {
public:
    ImportFormatRule(const QString& permitted, const QString& forbidden);
    // The lists of the application configuration as they are now.
    static ImportFormatRule fromAppSettings();

    // Whether a file with this suffix (the text after the last dot of its
    // name, without the dot) may be imported.
    bool permits(const QString& suffix) const;
    // The same for a file name or path.
    bool permitsFile(const QString& fileName) const;

    // Suffix tests of the import's special cases, whole and ignoring case.
    static bool isProgramSuffix(const QString& suffix);
    static bool isDiscImageSuffix(const QString& suffix);
    static bool isMxfSuffix(const QString& suffix);

private:
    // "*." + suffix in lower case.
    static QString patternOf(const QString& suffix);

    QStringList m_permitted;
    QStringList m_forbidden;
    bool m_permitsAll = false;
};
