// File and folder copies. None of them replaces an existing file except the
// folder copy with mode 1. They answer false on the first failed step; a
// folder copy that fails midway leaves what it had copied. Any thread.
#pragma once

#include <QDir>
#include <QString>

namespace Tarvo {
namespace Utililty_Qt {

// Copies srcfile to desfile (UTF-8 paths); false when desfile exists.
bool copyFile(const char* srcfile, const char* desfile);
// Copies srcfile to desfile, then removes srcfile. False, with the source
// left in place, when desfile exists or the copy fails; otherwise whether
// the source could be removed.
bool moveFile(const char* srcfile, const char* desfile);

}  // namespace Utililty_Qt
}  // namespace Tarvo

// copyDirRecursive(QDir(source), QDir(target), mode).
bool copyDirectory(QString source, QString target, int mode);
// Copies the visible files and folders of source into target, creating
// target as needed. Mode 1 replaces existing files of the same name; any
// other mode copies only the subfolders (in which files are replaced) and
// skips the files directly inside source. A target inside source is refused.
bool copyDirRecursive(QDir source, QDir target, int mode);
