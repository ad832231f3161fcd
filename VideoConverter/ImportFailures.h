// ImportFailures: the files one import could not take, by reason, and the
// one text that names them all for the closing error box.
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
    // The details of the error box: one block per non-empty list, in the
    // order unreadable, protected, unrecognised. The wording of the
    // unrecognised block depends on the product kind (4 asks for the disc
    // options); every kind names the files.
    QString text(int productKind) const;
};
