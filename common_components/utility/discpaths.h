// Whether a path the user chose or dropped is a Blu-ray or DVD folder, or a
// Blu-ray or DVD image or IFO file, by the folder names and file suffixes of
// the application configuration. A check that holds describes the disc on
// target (when not null) through dynamic properties: "Type" and "Path", and
// for folders "IsBD" or "IsDVD"; the disc import reads them afterwards.
//
// Folder names compare case-sensitively, suffixes ignoring case. The checks
// never fail: every problem answers false and writes nothing. GUI thread
// (they read the configuration object).
#pragma once

#include <QObject>
#include <QString>

namespace Tarvo {
namespace Utililty_Qt {

// A folder named after an entry of the list (default "BDMV|BDAV" /
// "VIDEO_TS"), or one that holds such a folder directly (the first in name
// order; links and hidden folders not counted), which then becomes "Path"
// (absolute, native separators). "Type" is "Blu-ray" or "DVD".
bool validateBDPath(const QString& path, QObject* target);
bool validateDVDPath(const QString& path, QObject* target);

// An existing file whose suffix is an entry of the list (DVD default
// "ISO|IFO", Blu-ray "ISO"; the full-disc-copy limit "ISO"). "Type" is the
// entry as the list spells it, "Path" the absolute file path with native
// separators.
bool validateDVDFileFormat(const QString& path, QObject* target);
bool validateBDFileFormat(const QString& path, QObject* target);
bool checkInLimitBDDVDFileFormat(const QString& path, QObject* target);

}  // namespace Utililty_Qt
}  // namespace Tarvo
