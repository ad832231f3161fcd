// Where the parts of an output file split by number or by time go, and how
// one part's stretch is written in a task's split list.
//
// Pure text operations; nothing is asked of the file system. Any thread.
#pragma once

#include <QString>

namespace SplitOutput {

// The folder that holds the parts of outputPath: outputPath without its
// final extension (only the last ".<suffix>" of the file name goes, so dots
// elsewhere in the path stay).
QString partFolder(const QString& outputPath);

// The path of part number (from 1) of outputPath, before it is made free:
// "<partFolder>/<name>_Part<number>.<suffix>", name being the file name
// without its final extension; no dot is added for a file without one.
QString partPath(const QString& outputPath, int number);

// The file name of partPath without its extension: the name the free path
// is made from.
QString partName(const QString& outputPath, int number);

// A stretch "<start>-<end>" in milliseconds (the split dialog writes them in
// the general number format). Both numbers are truncated toward zero.
// False, outputs untouched, when the text is not two numbers joined by "-".
bool parseSegment(const QString& text, int* startMs, int* endMs);

}  // namespace SplitOutput
