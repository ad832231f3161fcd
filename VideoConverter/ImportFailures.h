// ImportFailures: the files one import could not take, by reason, and the
// detailed text of the closing error box that names them.
//
// Names are file names with their extension, without the folder, in the
// order they failed. A plain value; the GUI thread builds the text (tr).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class ImportFailures {
    Q_DECLARE_TR_FUNCTIONS(MyMainWindow)
public:
    // No importer could be made, or the file is a program.
    QStringList unreadable;
    // The media is encrypted.
    QStringList protectedFiles;
    // The configured formats do not permit its suffix.
    QStringList unrecognised;

    bool isEmpty() const;
    // The detailed text of the error box: the block of each non-empty list,
    // in the order unreadable, protected, unrecognised. The unrecognised
    // files have a block only in the video and the ultimate product (each
    // with its own words); in the others the text may be empty although
    // files failed.
    QString text(int productKind) const;
};
