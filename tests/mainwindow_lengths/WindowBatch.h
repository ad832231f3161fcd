// A batch run from the main window as a user runs it: files added with the
// Add button's dialog, an installed profile picked, an output folder chosen,
// Convert pressed and the conversion window waited for to the batch's end.
#pragma once

#include <QString>
#include <QStringList>

class BoxAnswerer;
class MyMainWindow;

namespace WindowBatch {

// Clears the window's list, adds files, converts them with profile into
// the folder out (made when missing) and waits four minutes at most for
// the batch to complete. "" when it did, each file a task; else what went
// wrong, with the texts of the boxes answered.
QString convertToTheEnd(MyMainWindow& window, const BoxAnswerer& boxes, const QStringList& files,
                        int profile, const QString& out);

}  // namespace WindowBatch
